#pragma once
// A query as delivered to one local queryable, and where its replies go.
#include <memory>
#include <optional>
#include <string>

#include "zenoh/bytes.hxx"
#include "zenoh/encoding.hxx"
#include "zenoh/keyexpr.hxx"
#include "zenoh/sample.hxx"

namespace zenoh::detail {

/// Destination of the replies of one query. The querier is told that no more
/// replies follow when the sink is destroyed (all Query handles are gone).
class ReplySink {
 public:
  virtual ~ReplySink() = default;
  /// False if the reply could not be sent (link gone, queue stuck).
  virtual bool send_sample(const std::string& key, Bytes payload, SampleKind kind, const Encoding& encoding,
                           std::optional<Bytes> attachment) = 0;
  virtual bool send_error(Bytes payload, const Encoding& encoding) = 0;
};

class QueryCore {
 public:
  QueryCore(KeyExpr key, std::string parameters, std::optional<Bytes> payload, std::optional<Encoding> encoding,
            std::optional<Bytes> attachment, std::shared_ptr<ReplySink> sink)
      : key(std::move(key)),
        parameters(std::move(parameters)),
        payload(std::move(payload)),
        encoding(std::move(encoding)),
        attachment(std::move(attachment)),
        sink(std::move(sink)) {}

  const KeyExpr key;
  const std::string parameters;
  const std::optional<Bytes> payload;
  const std::optional<Encoding> encoding;
  const std::optional<Bytes> attachment;
  const std::shared_ptr<ReplySink> sink;
};

}  // namespace zenoh::detail
