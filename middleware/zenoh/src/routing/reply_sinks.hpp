#pragma once
// Where replies of a query go: back over a link to a remote querier, or to a
// local get. Destroying a sink tells the querier this source is done.
#include <memory>

#include "core/get_state.hpp"
#include "core/query_core.hpp"
#include "protocol/core.hpp"
#include "transport/link.hpp"

namespace zenoh::routing {

class RemoteReplySink final : public detail::ReplySink {
 public:
  RemoteReplySink(std::weak_ptr<transport::Link> link, std::uint32_t rid, proto::ZenohId zid)
      : link_(std::move(link)), rid_(rid), zid_(zid) {}
  ~RemoteReplySink() override;  // sends RESPONSE_FINAL

  bool send_sample(const std::string& key, Bytes payload, SampleKind kind, const Encoding& encoding,
                   std::optional<Bytes> attachment) override;
  bool send_error(Bytes payload, const Encoding& encoding) override;
  /// Passes on a response that another session gave to a forwarded copy of this query.
  bool forward(proto::Response&& resp);

 private:
  bool send(proto::NetworkMessage&& msg);
  std::weak_ptr<transport::Link> link_;
  std::uint32_t rid_;
  proto::ZenohId zid_;
};

class LocalReplySink final : public detail::ReplySink {
 public:
  LocalReplySink(std::shared_ptr<detail::GetState> get, const proto::ZenohId& zid);
  ~LocalReplySink() override { get_->finish_source(); }

  bool send_sample(const std::string& key, Bytes payload, SampleKind kind, const Encoding& encoding,
                   std::optional<Bytes> attachment) override;
  bool send_error(Bytes payload, const Encoding& encoding) override;

 private:
  std::shared_ptr<detail::GetState> get_;
  Id replier_;
};

/// Conversions between the API's and the wire's encodings and ids.
proto::Encoding to_wire(const Encoding& e);
Encoding from_wire(const proto::Encoding& e);
Id to_id(const proto::ZenohId& zid);
proto::Bytes to_wire_bytes(const Bytes& b);
/// PUT or DEL body of a sample about to be sent.
proto::PushBody to_wire_body(SampleKind kind, const Bytes& payload, const std::optional<Encoding>& encoding,
                             const std::optional<Bytes>& attachment);
/// The sample a received PUT or DEL body stands for (payloads are moved, not copied).
Sample sample_from_wire(KeyExpr key, proto::PushBody&& body);

}  // namespace zenoh::routing
