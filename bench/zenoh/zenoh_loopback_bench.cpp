// Throughput and query latency between two sessions of our Zenoh layer over
// loopback, and through a third that routes between two clients, printed
// beside plain TCP doing the same on this machine.
//   zenoh_loopback_bench [seconds-per-row] [payload-size: only that zenoh row, for profiling]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "zenoh.hxx"

namespace {

using Clock = std::chrono::steady_clock;
// First of a run of consecutive loopback ports. Each measurement takes the next one, so no two
// runs bind the same port.
constexpr int kBasePort = 18447;

// Messages per second, and payload bytes per second, which leave out framing such as TCP's 4-byte
// length prefix.
struct Rate {
  double msgs_per_s;
  double bytes_per_s;
};

// Round-trip percentiles in microseconds, as picked by summarize.
struct Latency {
  double p50_us;
  double p99_us;
};

// ---- plain TCP ---------------------------------------------------------------------------

int tcp_listen(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // SO_REUSEADDR lets bind succeed on a port whose earlier socket is still in TIME_WAIT.
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A backlog of one is enough, since each caller accepts exactly one connection. A bind or listen
  // failure ends the process.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0) {
    std::perror("bind");
    std::exit(1);
  }
  return fd;
}

int tcp_connect(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    std::perror("connect");
    std::exit(1);
  }
  // TCP_NODELAY turns off Nagle's algorithm, so each small write goes out at once instead of
  // waiting to be coalesced.
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// Loops over short reads until `n` bytes are in. Returns false at end of stream (read returns 0)
// or on error, which is how the receiving threads notice the peer's shutdown.
bool read_exact(int fd, char* p, size_t n) {
  while (n > 0) {
    const ssize_t r = ::read(fd, p, n);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// The same loop for writes: after a partial write, the pointer advances and the rest is retried.
bool write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t r = ::write(fd, p, n);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// One write per message, length-prefixed, like a naive stream protocol would do.
Rate tcp_stream(int port, size_t size, double seconds) {
  // The socket is listening before the receiver thread accepts and before tcp_connect runs, so the
  // connect cannot come before the bind.
  const int lfd = tcp_listen(port);
  std::atomic<uint64_t> received{0};
  std::thread rx([&] {
    const int fd = ::accept(lfd, nullptr, nullptr);
    // The receiver reads fixed frames of size + 4 bytes and never looks at the prefix; it only
    // counts complete frames.
    std::vector<char> buf(size + 4);
    while (read_exact(fd, buf.data(), size + 4)) received++;
    ::close(fd);
  });
  const int fd = tcp_connect(port);
  std::vector<char> msg(size + 4, 'x');
  uint32_t len = static_cast<uint32_t>(size);
  // The length is stored in host byte order. Only the frame size matters, since the reader ignores
  // the prefix.
  std::memcpy(msg.data(), &len, 4);
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  // The clock is read once per 64 writes to keep its cost out of the loop. The last batch can run
  // past `end`.
  while (Clock::now() < end)
    for (int i = 0; i < 64; ++i) write_all(fd, msg.data(), msg.size());
  ::shutdown(fd, SHUT_WR);
  // After shutdown(SHUT_WR), the reader drains what is in flight, then read returns 0 and the
  // thread ends. Joining first makes `elapsed` and `received` cover every delivered frame.
  rx.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  ::close(fd);
  ::close(lfd);
  const double n = static_cast<double>(received.load());
  return {n / elapsed, n * static_cast<double>(size) / elapsed};
}

// Sorts in place and picks by index. For 5000 samples, p50 is element 2500 and p99 is element 4950
// (5000*99/100).
Latency summarize(std::vector<double>& us) {
  std::sort(us.begin(), us.end());
  return {us[us.size() / 2], us[us.size() * 99 / 100]};
}

Latency tcp_ping_pong(int port, int rounds) {
  const int lfd = tcp_listen(port);
  // The echo side sends each 64-byte frame back as it arrives. It sets TCP_NODELAY itself, because
  // tcp_connect only sets it on the connecting socket.
  std::thread echo([&] {
    const int fd = ::accept(lfd, nullptr, nullptr);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    char buf[64];
    while (read_exact(fd, buf, sizeof buf)) write_all(fd, buf, sizeof buf);
    ::close(fd);
  });
  const int fd = tcp_connect(port);
  char buf[64] = {};
  std::vector<double> us;
  // Each round is one full write and one blocking read, so the time spans both directions. The
  // echoed buffer is reused as the next ping.
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = Clock::now();
    write_all(fd, buf, sizeof buf);
    read_exact(fd, buf, sizeof buf);
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  ::shutdown(fd, SHUT_WR);
  // Shutting down the write side ends the echo loop, so the join returns.
  echo.join();
  ::close(fd);
  ::close(lfd);
  return summarize(us);
}

// ---- our Zenoh layer ---------------------------------------------------------------------

std::string listen_cfg(int port) {
  // A peer listening on the loopback port. Multicast scouting is off, so sessions find each other
  // only through the given endpoint.
  return R"({"mode":"peer","listen":{"endpoints":["tcp/127.0.0.1:)" + std::to_string(port) +
         R"("]},"scouting":{"multicast":{"enabled":false}}})";
}
std::string connect_cfg(int port) {
  // The counterpart: a client session that connects to that port.
  return R"({"mode":"client","connect":{"endpoints":["tcp/127.0.0.1:)" + std::to_string(port) +
         R"("]},"scouting":{"multicast":{"enabled":false}}})";
}

// `sent` is what the publisher put during the measured span, and `delivered` is what the
// subscriber received of it. They differ only if the drain wait runs out.
struct Counted {
  Rate rate;
  uint64_t sent;
  uint64_t delivered;
};

// Declared here because zenoh_puts uses it before its definition in the routing section.
Counted stream_between(zenoh::Session& pub_side, zenoh::Session& sub_side, size_t size, double seconds);

Rate zenoh_puts(int port, size_t size, double seconds) {
  // The listening side is opened first, so the client's connect has a listener to reach.
  auto sub_side = zenoh::Session::open(zenoh::Config::from_str(listen_cfg(port)));
  auto pub_side = zenoh::Session::open(zenoh::Config::from_str(connect_cfg(port)));
  return stream_between(pub_side, sub_side, size, seconds).rate;
}

Latency zenoh_query_rtt(int port, int rounds) {
  auto server = zenoh::Session::open(zenoh::Config::from_str(listen_cfg(port)));
  // Answers every query on bench/q with the one-byte reply "r". The queryable is held in `q` for
  // the whole loop.
  auto q = server.declare_queryable(
      zenoh::KeyExpr("bench/q"), [](const zenoh::Query& query) { query.reply(zenoh::KeyExpr("bench/q"), zenoh::Bytes("r")); },
      [] {});
  auto client = zenoh::Session::open(zenoh::Config::from_str(connect_cfg(port)));
  std::mutex m;
  std::condition_variable cv;
  std::vector<double> us;
  // The first 100 rounds warm the path and are not recorded, so 5000 rounds give at most 5000
  // samples.
  for (int i = 0; i < rounds + 100; ++i) {
    bool done = false;
    bool got = false;
    const auto t0 = Clock::now();
    // The first callback notes whether the reply was ok. The second sets `done`, and the wait
    // below blocks until it has run, so each query ends before the next starts.
    client.get(zenoh::KeyExpr("bench/q"), "", [&](const zenoh::Reply& r) { got = r.is_ok(); },
               [&] {
                 std::lock_guard lock(m);
                 done = true;
                 cv.notify_one();
               });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return done; });
    // Rounds with no ok reply are left out of the samples.
    if (i >= 100 && got) us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  return summarize(us);
}

// Scales by powers of a thousand with two decimals: 2345678 gives "2.35 M" followed by the unit.
// Values under 1000 print as whole numbers. The local buffer is copied into the returned string.
std::string human(double v, const char* unit) {
  char buf[64];
  if (v >= 1e9) std::snprintf(buf, sizeof buf, "%.2f G%s", v / 1e9, unit);
  else if (v >= 1e6) std::snprintf(buf, sizeof buf, "%.2f M%s", v / 1e6, unit);
  else if (v >= 1e3) std::snprintf(buf, sizeof buf, "%.2f k%s", v / 1e3, unit);
  else std::snprintf(buf, sizeof buf, "%.0f %s", v, unit);
  return buf;
}

// ---- through a routing session ----------------------------------------------------------
// Two client sessions that meet only through a listening peer session, which
// passes their data on; beside the same two talking directly (one listens).


/// Puts of `size` bytes from `pub_side` to a subscriber on `sub_side`, blocking
/// congestion control: every message sent must arrive.
Counted stream_between(zenoh::Session& pub_side, zenoh::Session& sub_side, size_t size,
                       double seconds) {
  // Atomic because the subscriber callback increments it while this thread reads it in the loops
  // below.
  std::atomic<uint64_t> received{0};
  auto sub = sub_side.declare_subscriber(
      zenoh::KeyExpr("bench/routed"), [&](const zenoh::Sample&) { received++; }, [] {});
  zenoh::Session::PublisherOptions opts;
  // Blocking congestion control makes put wait rather than drop when the transport is backed up,
  // so `delivered` should equal `sent`.
  opts.congestion_control = Z_CONGESTION_CONTROL_BLOCK;
  auto pub = pub_side.declare_publisher(zenoh::KeyExpr("bench/routed"), std::move(opts));
  const std::string payload(size, 'x');
  // Puts one message per millisecond until one arrives, which shows the route from publisher to
  // subscriber is in place.
  while (received.load() == 0) {
    pub.put(zenoh::Bytes(payload));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The pause lets warm-up messages still in flight land before `base` is taken, so they are not
  // counted in the run.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const uint64_t base = received.load();
  uint64_t sent = 0;
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  // The clock is checked once per 64 puts, so `sent` grows in steps of 64.
  while (Clock::now() < end) {
    for (int i = 0; i < 64; ++i) pub.put(zenoh::Bytes(payload));
    sent += 64;
  }
  // Waits up to ten more seconds for everything sent to arrive. The elapsed time below includes
  // this drain.
  const auto drain_end = Clock::now() + std::chrono::seconds(10);
  while (received.load() - base < sent && Clock::now() < drain_end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const uint64_t got = received.load() - base;
  const double n = static_cast<double>(got);
  // Example: 640000 delivered over 2.0 s of sending plus draining gives 320000 msgs/s, and at 16 B
  // that is 5.12 MB/s.
  return {{n / elapsed, n * static_cast<double>(size) / elapsed}, sent, got};
}

/// Put "ping" from `a`, answered by a put "pong" from `b`'s subscriber.
Latency ping_pong_between(zenoh::Session& a, zenoh::Session& b, int rounds) {
  // b answers each ping by putting a copy of its payload on bench/pong.
  auto pong_pub = b.declare_publisher(zenoh::KeyExpr("bench/pong"));
  auto echo = b.declare_subscriber(
      zenoh::KeyExpr("bench/ping"),
      [&](const zenoh::Sample& s) { pong_pub.put(s.get_payload().clone()); }, [] {});
  std::mutex m;
  std::condition_variable cv;
  uint64_t pongs = 0;
  // a's pong subscriber counts under the mutex and wakes the waiting loop.
  auto back = a.declare_subscriber(
      zenoh::KeyExpr("bench/pong"),
      [&](const zenoh::Sample&) {
        std::lock_guard lock(m);
        ++pongs;
        cv.notify_one();
      },
      [] {});
  auto ping_pub = a.declare_publisher(zenoh::KeyExpr("bench/ping"));
  const std::string payload(16, 'p');
  // Until both ways are declared end to end.
  for (;;) {
    ping_pub.put(zenoh::Bytes(payload));
    std::unique_lock lock(m);
    // A ping with no pong within 20 ms is put again, since pings sent before both subscriptions
    // are matched get no answer.
    if (cv.wait_for(lock, std::chrono::milliseconds(20), [&] { return pongs > 0; })) break;
  }
  // Lets extra pongs from the repeated warm-up pings arrive before measuring starts.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::vector<double> us;
  for (int i = 0; i < rounds; ++i) {
    uint64_t before;
    {
      std::lock_guard lock(m);
      // The count is read under the lock before the ping goes out, so a pong that arrives between
      // the put and the wait still ends the wait.
      before = pongs;
    }
    const auto t0 = Clock::now();
    ping_pub.put(zenoh::Bytes(payload));
    std::unique_lock lock(m);
    // A round with no pong within one second is skipped and gives no sample.
    if (!cv.wait_for(lock, std::chrono::seconds(1), [&] { return pongs > before; }))
      continue;  // lost: not counted
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  // Keeps summarize away from an empty vector when every round was lost.
  if (us.empty()) return {0, 0};
  return summarize(us);
}

// Runs three ping-pong rows and one 16-byte stream row, each on a fresh port taken from `port`.
// The caller sees `port` advanced.
void routing_table(int& port, double seconds) {
  std::printf("\n%-34s | %-10s %-10s | %s\n", "ping-pong 16 B (both ways)", "p50 us", "p99 us",
              "answered");
  // Each case opens its sessions in its own block, so they are closed before the next case opens.
  Latency direct{}, routed{};
  {
    auto b = zenoh::Session::open(zenoh::Config::from_str(listen_cfg(port)));
    // Direct case: b is a peer listening on the port and a is a client connected to it. The
    // post-increment moves later rows to the next port.
    auto a = zenoh::Session::open(zenoh::Config::from_str(connect_cfg(port++)));
    direct = ping_pong_between(a, b, 5000);
  }
  {
    // Routed case: a and b are both clients of the listening session, so every ping and every pong
    // passes through it.
    auto router = zenoh::Session::open(zenoh::Config::from_str(listen_cfg(port)));
    auto a = zenoh::Session::open(zenoh::Config::from_str(connect_cfg(port)));
    auto b = zenoh::Session::open(zenoh::Config::from_str(connect_cfg(port++)));
    routed = ping_pong_between(a, b, 5000);
  }
  const Latency tcp = tcp_ping_pong(port++, 5000);
  std::printf("%-34s | %-10.1f %-10.1f |\n", "client -> peer, direct", direct.p50_us,
              direct.p99_us);
  std::printf("%-34s | %-10.1f %-10.1f |\n", "client -> routing peer -> client", routed.p50_us,
              routed.p99_us);
  std::printf("%-34s | %-10.1f %-10.1f |\n", "tcp ping-pong (64 B)", tcp.p50_us, tcp.p99_us);
  // Each round trip crosses the routing session twice (ping and pong), hence the halving. Routed
  // 120 us and direct 80 us give +20.0 us.
  std::printf("routing hop: %+.1f us per pass at p50 (routed minus direct, over the two passes)\n",
              (routed.p50_us - direct.p50_us) / 2);

  std::printf("\n%-34s | %-12s | %-21s | %s\n", "16 B stream", "msgs/s", "delivered/sent",
              "vs tcp");
  Counted via{};
  {
    auto router = zenoh::Session::open(zenoh::Config::from_str(listen_cfg(port)));
    auto a = zenoh::Session::open(zenoh::Config::from_str(connect_cfg(port)));
    auto b = zenoh::Session::open(zenoh::Config::from_str(connect_cfg(port++)));
    // A 16-byte stream from client a to client b through the routing session.
    via = stream_between(a, b, 16, seconds);
  }
  // TCP baseline at the same payload size; it is the denominator of the ratio column.
  const Rate tcp_rate = tcp_stream(port++, 16, seconds);
  std::printf("%-34s | %-12s | %9llu/%-11llu | %.2f\n", "client -> routing peer -> client",
              human(via.rate.msgs_per_s, "").c_str(),
              static_cast<unsigned long long>(via.delivered),
              static_cast<unsigned long long>(via.sent), via.rate.msgs_per_s / tcp_rate.msgs_per_s);
  std::printf("%-34s | %-12s | %-21s | 1.00\n", "tcp, one write per message",
              human(tcp_rate.msgs_per_s, "").c_str(), "");
  // With blocking congestion control every message should arrive, so any gap is printed as a
  // failure.
  if (via.delivered != via.sent)
    std::printf("FAILED: %llu messages lost through the routing session\n",
                static_cast<unsigned long long>(via.sent - via.delivered));
}

}  // namespace

int main(int argc, char** argv) {
  // Seconds per row, 1 s by default. A second argument runs only one zenoh row at that payload
  // size, then returns.
  const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
  int port = kBasePort;
  if (argc > 2) {
    const size_t size = static_cast<size_t>(std::atol(argv[2]));
    const Rate z = zenoh_puts(port, size, seconds);
    std::printf("%zu B: %s msgs/s, %s/s\n", size, human(z.msgs_per_s, "").c_str(), human(z.bytes_per_s, "B").c_str());
    return 0;
  }
  std::printf("%-10s | %-16s %-14s | %-16s %-14s | %s\n", "payload", "zenoh msgs/s", "zenoh bytes/s", "tcp msgs/s",
              "tcp bytes/s", "zenoh/tcp bytes");
  // Each payload size takes two ports, zenoh then TCP, run back to back.
  for (size_t size : {size_t{16}, size_t{1024}, size_t{65536}}) {
    const Rate z = zenoh_puts(port++, size, seconds);
    const Rate t = tcp_stream(port++, size, seconds);
    std::printf("%-10zu | %-16s %-14s | %-16s %-14s | %.2f\n", size, human(z.msgs_per_s, "").c_str(),
                human(z.bytes_per_s, "B").c_str(), human(t.msgs_per_s, "").c_str(), human(t.bytes_per_s, "B").c_str(),
                z.bytes_per_s / t.bytes_per_s);
  }
  // Query round trip, set beside a 64-byte TCP ping-pong. The routing table then continues from
  // the next free port.
  const Latency zq = zenoh_query_rtt(port++, 5000);
  const Latency tp = tcp_ping_pong(port++, 5000);
  std::printf("\n%-24s | %-10s %-10s\n", "round trip", "p50 us", "p99 us");
  std::printf("%-24s | %-10.1f %-10.1f\n", "zenoh get -> reply", zq.p50_us, zq.p99_us);
  std::printf("%-24s | %-10.1f %-10.1f\n", "tcp ping-pong (64 B)", tp.p50_us, tp.p99_us);
  routing_table(port, seconds);
  return 0;
}
