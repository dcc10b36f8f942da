#pragma once
// The session's routing state: local entities, the faces of remote sessions
// with what they declared, and outstanding gets. It decides who receives each
// publication and query, local or remote, and sends declarations and
// interest answers. User callbacks always run after its lock is released.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "config/config_model.hpp"
#include "core/entity_core.hpp"
#include "core/get_state.hpp"
#include "protocol/messages.hpp"
#include "routing/face.hpp"
#include "routing/reply_sinks.hpp"
#include "transport/link.hpp"
#include "zenoh/session.hxx"

namespace zenoh::routing {

/// One publication, as the router needs it.
struct Publication {
  std::string key;
  Bytes payload;
  SampleKind kind = Z_SAMPLE_KIND_PUT;
  std::optional<Encoding> encoding;
  std::optional<Bytes> attachment;
  CongestionControl congestion_control = Z_CONGESTION_CONTROL_DEFAULT;
  Priority priority = Z_PRIORITY_DEFAULT;
  bool express = false;
  bool reliable = true;
  Locality destination = ZC_LOCALITY_ANY;
};

class Router {
 public:
  using Clock = std::chrono::steady_clock;

  Router(proto::ZenohId zid, detail::Mode mode) : zid_(zid), mode_(mode) {}

  const proto::ZenohId& zid() const { return zid_; }

  // --- faces (links to remote sessions) ---
  /// Registers an established link and queues our current declarations on it.
  void add_face(const std::shared_ptr<transport::Link>& link);
  /// Forgets a closed link; gets waiting for it stop waiting.
  void remove_face(std::uint64_t link_id);
  /// One network message from a link, on that link's reader thread.
  void handle(const std::shared_ptr<transport::Link>& link, proto::NetworkMessage&& msg);

  // --- local operations ---
  void declare(const std::shared_ptr<detail::EntityCore>& entity);
  /// Removes the entity from the tables and tells the remotes; callbacks may still be running.
  void undeclare(const detail::EntityCore& entity);
  /// Delivers to local and remote subscribers. False only when a remote send with
  /// blocking congestion control could not be queued.
  bool publish(Publication&& pub);
  void get(const KeyExpr& key, const std::string& parameters, Session::GetOptions&& options,
           std::shared_ptr<detail::GetState> state);

  /// Ends gets whose deadline passed.
  void expire_gets(Clock::time_point now);
  /// Ends every get and returns the local entities (for the session to undeclare).
  std::vector<std::shared_ptr<detail::EntityCore>> shutdown();

 private:
  struct PendingKey {
    std::uint64_t link_id;
    std::uint32_t rid;
    bool operator<(const PendingKey& o) const { return link_id != o.link_id ? link_id < o.link_id : rid < o.rid; }
  };

  /// A query passed on from one face to another: where its responses go back.
  struct Forwarded {
    std::shared_ptr<RemoteReplySink> origin;  // its end sends the querier's final
    Clock::time_point deadline;
  };

  /// Whether traffic from `from` is passed on to `to`: we stand between clients and the rest.
  static bool relays(const Face& from, const Face& to);
  void on_declare(Face& face, proto::Declare& decl);
  void on_interest(Face& face, const proto::Interest& interest);
  /// Declares another face's entity to `to`, under interest_id when answering an
  /// interest's current part; `track` records it so its undeclaration follows.
  void relay_declaration(Face& to, const RelayedDecl& entity, bool complete, std::optional<std::uint32_t> interest_id,
                         bool track);
  /// Passes a declaration `from` made after the handshake to the faces that asked for such.
  void relay_later_declaration(const Face& from, DeclKind kind, std::uint32_t remote_id, const std::string& key,
                               bool complete);
  /// Withdraws from every other face what was relayed of one entity of `from_link`,
  /// or of all its entities when `which` is empty.
  void relay_withdrawal(std::uint64_t from_link, std::optional<std::pair<DeclKind, std::uint32_t>> which);
  void on_push(const std::shared_ptr<transport::Link>& link, proto::Push&& push);
  void on_request(const std::shared_ptr<transport::Link>& link, proto::Request&& req);
  void on_response(const std::shared_ptr<transport::Link>& link, proto::Response&& resp);
  void on_response_final(const std::shared_ptr<transport::Link>& link, const proto::ResponseFinal& fin);

  /// Declaration message of a local entity; key overrides its own key.
  static proto::Declaration declaration_of(const detail::EntityCore& e, std::uint32_t id, const std::string& key);
  /// Whether data and queries go to this face whatever it declared.
  bool sends_everything_to(const Face& face) const;
  Face* find_face(std::uint64_t link_id);

  const proto::ZenohId zid_;
  const detail::Mode mode_;

  std::mutex mutex_;
  std::map<std::uint64_t, Face> faces_;
  std::map<std::uint32_t, std::shared_ptr<detail::EntityCore>> entities_;
  std::map<PendingKey, std::shared_ptr<detail::GetState>> pending_;
  std::map<PendingKey, Forwarded> forwarded_;
  std::vector<std::shared_ptr<detail::GetState>> gets_;
  std::uint32_t next_rid_ = 1;
  std::uint32_t next_decl_id_ = 0x40000000;  // ids for aggregated interest answers
  bool shut_down_ = false;
};

}  // namespace zenoh::routing
