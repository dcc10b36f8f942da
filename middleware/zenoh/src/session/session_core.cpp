/*
 * Runs a session's network side. open binds listeners, starts one accept thread per listener,
 * connects once to each configured endpoint, then starts a timer thread and, when there are
 * endpoints, a connector thread that reconnects dead ones. Accepted and outgoing sockets both
 * finish their handshake and pass through attach, which enforces the session limit and hands the
 * link to the router. mutex_ guards the link, handshake and target state these threads share, and
 * close stops them in a fixed order before shutting the router down.
 */
#include "session/session_core.hpp"

#include <sys/socket.h>

#include <algorithm>
#include <random>

#include "transport/log.hpp"

namespace zenoh::detail {
namespace {

using transport::log_line;
using transport::refusal_log;
using Clock = std::chrono::steady_clock;

constexpr auto kTick = std::chrono::milliseconds(50);
constexpr auto kReconnectPeriod = std::chrono::milliseconds(1000);
// Bounds each outgoing TCP connect, so one unreachable endpoint stalls a connector pass for at
// most this long.
constexpr auto kConnectTimeout = std::chrono::milliseconds(3000);

// Two 64-bit draws fill the 16 bytes, each written low byte first.
proto::ZenohId random_zid() {
  std::random_device rd;
  std::mt19937_64 rng(rd());
  proto::ZenohId zid;
  zid.size = 16;
  for (std::size_t i = 0; i < 16; i += 8) {
    const auto r = rng();
    for (std::size_t j = 0; j < 8; ++j) zid.bytes[i + j] = static_cast<std::uint8_t>(r >> (8 * j));
  }
  if (zid.bytes[15] == 0) zid.bytes[15] = 1;  // keep all 16 bytes significant
  return zid;
}

// close can run on one of the session's own threads from a callback; joining a thread from itself
// throws, so that one is detached instead.
void join_unless_self(std::thread& t) {
  if (!t.joinable()) return;
  if (t.get_id() == std::this_thread::get_id())
    t.detach();
  else
    t.join();
}

}  // namespace

SessionCore::SessionCore(proto::ZenohId zid, Mode mode)
    : router_(zid, mode == Mode::Client ? Mode::Client : Mode::Peer) {
  identity_.zid = zid;
  identity_.whatami = mode == Mode::Client ? proto::WhatAmI::Client : proto::WhatAmI::Peer;
}

std::shared_ptr<SessionCore> SessionCore::open(const ConfigModel& config, std::string& error,
                                               const AdmissionLimits& limits) {
  auto core = std::make_shared<SessionCore>(random_zid(), config.mode);
  core->limits_ = limits;
  core->identity_.init_timeout = limits.init_timeout;
  core->identity_.batch_size = config.batch_size;
  // Multicast scouting is never done: this layer only talks to configured endpoints.
  for (const auto& ep : config.listen) {
    auto listener = transport::Listener::bind(ep, error);
    // bind fills error; listeners already bound are released when the core is destroyed.
    if (!listener.valid()) return nullptr;
    core->listeners_.push_back(std::move(listener));
  }
  for (const auto& ep : config.connect) core->targets_.push_back(ConnectTarget{ep, 0});
  for (std::size_t i = 0; i < core->listeners_.size(); ++i)
    core->accept_threads_.emplace_back([c = core.get(), i] { c->accept_loop(i); });

  bool any_connected = false;
  std::string last_error;
  for (auto& t : core->targets_) {
    t.link_id = core->connect_once(t.endpoint, last_error);
    if (t.link_id != 0)
      any_connected = true;
    else
      log_line(last_error);
  }
  // Only a client fails when nothing answers; a peer keeps running and the connector keeps trying.
  if (config.mode == Mode::Client && !core->targets_.empty() && !any_connected) {
    error = "client could not connect to any endpoint: " + last_error;
    core->close();
    return nullptr;
  }
  core->timer_thread_ = std::thread([c = core.get()] { c->timer_loop(); });
  if (!core->targets_.empty()) core->connector_thread_ = std::thread([c = core.get()] { c->connector_loop(); });
  return core;
}

SessionCore::~SessionCore() { close(); }

std::vector<std::uint16_t> SessionCore::listen_ports() const {
  std::vector<std::uint16_t> ports;
  for (const auto& l : listeners_) ports.push_back(l.port());
  return ports;
}

// ---- links ------------------------------------------------------------------------------

std::uint64_t SessionCore::attach(transport::Socket socket, proto::BatchReader reader,
                                  const transport::LinkParams& params) {
  if (params.remote_zid == identity_.zid) {
    refusal_log().line("refusing a session with ourselves (" + socket.peer_text() + ")");
    return 0;
  }
  bool full = false;
  {
    // Handshakes admitted together may pass the limit between them: the exact count is here.
    std::lock_guard lock(mutex_);
    if (stopping_) return 0;
    // attaching_ counts links admitted but not yet in links_, so the check sees them too. Example:
    // with max_sessions 1000, 998 links and 2 attaching, the next caller is full.
    full = links_.size() + attaching_ >= limits_.max_sessions;
    if (!full) ++attaching_;
  }
  if (full) {
    log_session_limit(socket.peer_text());
    proto::Close refusal;
    refusal.reason = proto::Close::kMaxTransports;
    refusal.session = true;
    transport::send_transport_message(socket, refusal);
    return 0;
  }
  // The counter starts at 1, so 0 can mean no link.
  const std::uint64_t id = next_link_id_.fetch_add(1);
  auto link = std::make_shared<transport::Link>(id, std::move(socket), std::move(reader), params, identity_.lease_ms,
                                                transport::LinkLimits{});
  {
    std::lock_guard lock(mutex_);
    --attaching_;
    // close may have begun between the two locks; the link is then dropped unstarted.
    if (stopping_) return 0;
    links_[id] = link;
  }
  router_.add_face(link);  // our declarations are queued before anything else
  link->start(shared_from_this());
  return id;
}

void SessionCore::on_message(const std::shared_ptr<transport::Link>& link, proto::NetworkMessage&& msg) {
  router_.handle(link, std::move(msg));
}

void SessionCore::on_closed(const std::shared_ptr<transport::Link>& link) {
  // The router forgets the face before the link leaves links_.
  router_.remove_face(link->id());
  std::lock_guard lock(mutex_);
  auto it = links_.find(link->id());
  if (it != links_.end()) {
    // The link is not joined here; reap or close joins it later.
    dead_links_.push_back(std::move(it->second));
    links_.erase(it);
  }
  wake_.notify_all();  // lets the connector retry at once
}

bool SessionCore::link_alive(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  auto it = links_.find(id);
  return it != links_.end() && !it->second->closed();
}

// ---- accepting ---------------------------------------------------------------------------

void SessionCore::accept_loop(std::size_t index) {
  for (;;) {
    auto socket = listeners_[index].accept();
    if (!socket.valid()) return;  // shut down
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    // Handshakes that are done or already evicted no longer count toward the limit.
    const auto pending =
        std::count_if(handshakes_.begin(), handshakes_.end(), [](const Handshake& h) { return !h.done && !h.evicted; });
    if (pending >= static_cast<std::ptrdiff_t>(limits_.max_pending_handshakes)) evict_oldest_handshake();
    // A std::list keeps each slot at a fixed address, so the thread can hold a pointer to it while
    // other slots are added or spliced away.
    auto& slot = handshakes_.emplace_back();
    slot.fd = socket.fd();
    slot.peer = socket.peer_text();
    slot.thread = std::thread([this, s = std::move(socket), p = &slot]() mutable { run_accepted(std::move(s), p); });
  }
}

void SessionCore::evict_oldest_handshake() {
  // A crowd of sockets that never finish their handshake must neither cost a
  // thread each nor keep a real peer out: the newcomer takes the oldest's place.
  // A real peer sends its INIT at once: the silent go first.
  Handshake* oldest = nullptr;
  Handshake* oldest_silent = nullptr;
  // The list is in accept order, so the first live entry is the oldest and the first silent one is
  // the oldest silent.
  for (auto& h : handshakes_) {
    // An fd of -1 means the socket now belongs to a link and must not be shut.
    if (h.done || h.evicted || h.fd < 0) continue;
    if (oldest == nullptr) oldest = &h;
    if (!h.spoke.load()) {
      oldest_silent = &h;
      break;
    }
  }
  Handshake* victim = oldest_silent != nullptr ? oldest_silent : oldest;
  if (victim == nullptr) return;
  victim->evicted = true;
  ::shutdown(victim->fd, SHUT_RDWR);  // its thread wakes and ends
  refusal_log().line("too many handshakes in progress; dropping " + victim->peer);
}

// Checked during the handshake as a hint; attach repeats the exact check under a single lock.
bool SessionCore::below_session_limit() const {
  std::lock_guard lock(mutex_);
  return links_.size() + attaching_ < limits_.max_sessions;
}

void SessionCore::log_session_limit(const std::string& peer) const {
  refusal_log().line("session limit of " + std::to_string(limits_.max_sessions) + " reached; refusing " + peer);
}

void SessionCore::run_accepted(transport::Socket socket, Handshake* slot) {
  proto::BatchReader reader;
  transport::LinkParams params;
  std::string error;
  const std::string peer = socket.peer_text();
  bool at_limit = false;
  // Run by the handshake once the INIT arrives: it marks the slot as spoken, which moves it behind
  // silent slots for eviction, and records whether the limit refused it so the right reason is
  // logged.
  const auto admit = [&] {
    slot->spoke.store(true);
    return !(at_limit = !below_session_limit());
  };
  if (transport::accept_handshake(socket, reader, identity_, params, error, admit)) {
    {
      std::lock_guard lock(mutex_);
      slot->fd = -1;  // the link owns the socket from here
    }
    attach(std::move(socket), std::move(reader), params);
  } else if (!closed_.load()) {
    if (at_limit)
      log_session_limit(peer);
    else
      refusal_log().line("handshake with " + peer + " failed: " + error);
  }
  std::lock_guard lock(mutex_);
  slot->fd = -1;
  // done lets reap join this thread and free its slot.
  slot->done.store(true);
}

// ---- connecting --------------------------------------------------------------------------

std::uint64_t SessionCore::connect_once(const Endpoint& endpoint, std::string& error) {
  auto socket = transport::connect_tcp(endpoint, kConnectTimeout, error);
  if (!socket.valid()) return 0;
  proto::BatchReader reader;
  transport::LinkParams params;
  if (!transport::initiate_handshake(socket, reader, identity_, params, error)) {
    error = "handshake with " + endpoint.locator() + " failed: " + error;
    return 0;
  }
  return attach(std::move(socket), std::move(reader), params);
}

void SessionCore::connector_loop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // on_closed notifies wake_, so a lost link is retried at once rather than after the full
    // period.
    wake_.wait_for(lock, kReconnectPeriod);
    if (stopping_) break;
    for (std::size_t i = 0; i < targets_.size() && !stopping_; ++i) {
      const auto id = targets_[i].link_id;
      // The lock is dropped for the check and the connect: link_alive takes mutex_ itself, and a
      // connect may block for kConnectTimeout.
      lock.unlock();
      const bool alive = id != 0 && link_alive(id);
      std::uint64_t fresh = id;
      if (!alive) {
        std::string error;
        fresh = connect_once(targets_[i].endpoint, error);
      }
      lock.lock();
      // targets_ is filled only in open, so index i stays valid while the lock was released.
      targets_[i].link_id = fresh;
    }
  }
}

// ---- timer -------------------------------------------------------------------------------

void SessionCore::timer_loop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, kTick);
    if (stopping_) break;
    // Links are copied out so tick, expiry and reaping run without mutex_, which reap takes
    // itself.
    std::vector<std::shared_ptr<transport::Link>> links;
    for (auto& [id, l] : links_) links.push_back(l);
    lock.unlock();
    const auto now = Clock::now();
    for (auto& l : links) l->tick(now);
    router_.expire_gets(now);
    reap();
    lock.lock();
  }
}

void SessionCore::reap() {
  std::vector<std::shared_ptr<transport::Link>> dead;
  std::list<Handshake> finished;
  {
    std::lock_guard lock(mutex_);
    dead.swap(dead_links_);
    for (auto it = handshakes_.begin(); it != handshakes_.end();) {
      auto next = std::next(it);
      // splice moves the node itself; Handshake holds a thread and atomics and cannot be copied.
      if (it->done.load()) finished.splice(finished.end(), handshakes_, it);
      it = next;
    }
  }
  // Joins run outside the lock, since a finishing handshake thread takes mutex_ before it ends.
  for (auto& l : dead) l->join();
  for (auto& h : finished) join_unless_self(h.thread);
}

// ---- close -------------------------------------------------------------------------------

void SessionCore::close() {
  // Only the first call proceeds; later and concurrent calls return at once.
  if (closed_.exchange(true)) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
  }
  // Timer and connector stop first so nothing reconnects or reaps during the rest of the teardown.
  join_unless_self(timer_thread_);
  join_unless_self(connector_thread_);
  // Shutting listeners makes accept return an invalid socket, ending the accept threads so no new
  // handshakes appear.
  for (auto& l : listeners_) l.shutdown();
  for (auto& t : accept_threads_) join_unless_self(t);
  {
    std::lock_guard lock(mutex_);
    // Pending handshakes are woken by shutting their sockets; slots with fd -1 already belong to
    // links.
    for (auto& h : handshakes_)
      if (h.fd >= 0) ::shutdown(h.fd, SHUT_RDWR);
  }
  std::list<Handshake> handshakes;
  {
    std::lock_guard lock(mutex_);
    // Swapped out so the joins below run without mutex_, which those threads take as they finish.
    handshakes.swap(handshakes_);
  }
  for (auto& h : handshakes) join_unless_self(h.thread);

  std::vector<std::shared_ptr<transport::Link>> links;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, l] : links_) links.push_back(l);
    for (auto& l : dead_links_) links.push_back(l);
    dead_links_.clear();
  }
  for (auto& l : links) l->close(proto::Close::kGeneric);
  for (auto& l : links) l->join();  // waits for callbacks running on their readers

  // The exchange skips entities already undeclared, so each gate closes only once even if a handle
  // is undeclared at the same time.
  for (auto& e : router_.shutdown()) {
    if (!e->undeclared.exchange(true)) e->gate.close();
  }
  std::lock_guard lock(mutex_);
  links_.clear();
  dead_links_.clear();
}

}  // namespace zenoh::detail
