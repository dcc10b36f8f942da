#pragma once
// The running session: listeners, outgoing connections (retried while the
// session lives), the established links, a timer thread for keep-alives,
// leases and query timeouts, and the router they all feed.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "config/config_model.hpp"
#include "routing/router.hpp"
#include "transport/handshake.hpp"
#include "transport/link.hpp"
#include "transport/tcp_socket.hpp"

namespace zenoh::detail {

/// What a listening session lets in. Built in, not configured.
struct AdmissionLimits {
  /// Established sessions at once: the reference's default. Each costs two
  /// threads and a socket; beyond it a newcomer gets CLOSE (MAX_TRANSPORTS).
  std::size_t max_sessions = 1000;
  /// Handshakes in progress at once, a thread each. A newcomer beyond it
  /// takes the place of the oldest that has not even sent its INIT, or else
  /// of the oldest: idle sockets cannot keep real peers out.
  std::size_t max_pending_handshakes = 256;
  /// A fresh connection that sends no INIT within this is closed.
  std::chrono::milliseconds init_timeout{2'000};
};

class SessionCore final : public transport::LinkHandler, public std::enable_shared_from_this<SessionCore> {
 public:
  /// Listens and connects as the configuration says; null and a reason on failure.
  static std::shared_ptr<SessionCore> open(const ConfigModel& config, std::string& error,
                                           const AdmissionLimits& limits = {});
  ~SessionCore() override;

  /// Stops all traffic and threads, ends pending gets and undeclares every entity.
  /// Safe from inside a callback of this session.
  void close();
  bool closed() const { return closed_.load(); }

  routing::Router& router() { return router_; }
  const proto::ZenohId& zid() const { return router_.zid(); }
  std::uint32_t next_entity_id() { return next_entity_id_.fetch_add(1); }
  /// Ports actually bound, in listen order (useful with port 0).
  std::vector<std::uint16_t> listen_ports() const;

  void on_message(const std::shared_ptr<transport::Link>& link, proto::NetworkMessage&& msg) override;
  void on_closed(const std::shared_ptr<transport::Link>& link) override;

  SessionCore(proto::ZenohId zid, Mode mode);

 private:
  struct Handshake {
    std::thread thread;
    int fd = -1;  // -1 once the link owns the socket
    std::string peer;
    bool evicted = false;
    std::atomic<bool> spoke{false};  // its INIT arrived
    std::atomic<bool> done{false};
  };
  struct ConnectTarget {
    Endpoint endpoint;
    std::uint64_t link_id = 0;  // 0: not connected
  };

  void accept_loop(std::size_t index);
  void run_accepted(transport::Socket socket, Handshake* slot);
  /// Connects and handshakes; the new link's id, or 0.
  std::uint64_t connect_once(const Endpoint& endpoint, std::string& error);
  std::uint64_t attach(transport::Socket socket, proto::BatchReader reader, const transport::LinkParams& params);
  void connector_loop();
  void timer_loop();
  void reap();
  bool link_alive(std::uint64_t id);

  /// Under mutex_: makes room for one more handshake by cutting the oldest pending one.
  void evict_oldest_handshake();
  bool below_session_limit() const;
  void log_session_limit(const std::string& peer) const;

  transport::LocalIdentity identity_;
  AdmissionLimits limits_;
  routing::Router router_;
  std::atomic<bool> closed_{false};
  std::atomic<std::uint32_t> next_entity_id_{1};
  std::atomic<std::uint64_t> next_link_id_{1};

  std::vector<transport::Listener> listeners_;
  std::vector<std::thread> accept_threads_;
  std::vector<ConnectTarget> targets_;  // guarded by mutex_

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::list<Handshake> handshakes_;
  std::map<std::uint64_t, std::shared_ptr<transport::Link>> links_;
  std::size_t attaching_ = 0;  // admitted links not in links_ yet
  std::vector<std::shared_ptr<transport::Link>> dead_links_;
  bool stopping_ = false;

  std::thread timer_thread_;
  std::thread connector_thread_;
};

}  // namespace zenoh::detail
