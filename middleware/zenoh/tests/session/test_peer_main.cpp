// A second process for the two-process tests, using only the public API.
//   qz_zenoh_test_peer serve <port>           listen (peer) and serve
//   qz_zenoh_test_peer client-serve <port>    connect as client and serve
//   qz_zenoh_test_peer crash-on-query <port>  connect as client; die on the first query
//   qz_zenoh_test_peer get <port> <key>       connect as client, print each reply, exit
// Serving: queryable "proc/echo" answers "echo:" + payload; samples on
// "proc/in/<rest>" are put again on "proc/out/<rest>". Prints "ready" once
// declared, ends when standard input closes.
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>

#include "zenoh.hxx"

namespace {

std::string config(const std::string& mode, int port) {
  const std::string ep = "tcp/127.0.0.1:" + std::to_string(port);
  if (mode == "serve")
    return R"({"mode":"peer","listen":{"endpoints":[")" + ep + R"("]},"scouting":{"multicast":{"enabled":false}}})";
  return R"({"mode":"client","connect":{"endpoints":[")" + ep + R"("]},"scouting":{"multicast":{"enabled":false}}})";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (argc != (mode == "get" ? 4 : 3)) {
    std::cerr << "usage: qz_zenoh_test_peer serve|client-serve|crash-on-query <port> | get <port> <key>\n";
    return 2;
  }
  try {
    auto session = zenoh::Session::open(zenoh::Config::from_str(config(mode, std::stoi(argv[2]))));
    if (mode == "get") {
      std::mutex m;
      std::condition_variable cv;
      bool done = false;
      session.get(
          zenoh::KeyExpr(argv[3]), "",
          [](const zenoh::Reply& r) {
            if (r.is_ok())
              std::cout << "reply " << r.get_ok().get_keyexpr().as_string_view() << " "
                        << r.get_ok().get_payload().as_string() << std::endl;
            else
              std::cout << "error " << r.get_err().get_payload().as_string() << std::endl;
          },
          [&] {
            std::lock_guard lock(m);
            done = true;
            cv.notify_all();
          });
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return done; });
      return 0;
    }
    if (mode == "crash-on-query") {
      auto q = session.declare_queryable(
          zenoh::KeyExpr("proc/crash"), [](const zenoh::Query&) { ::_exit(3); }, [] {});
      std::cout << "ready" << std::endl;
      std::string line;
      while (std::getline(std::cin, line)) {
      }
      return 0;
    }
    auto echo = session.declare_queryable(
        zenoh::KeyExpr("proc/echo"),
        [](const zenoh::Query& q) {
          const auto payload = q.get_payload();
          q.reply(zenoh::KeyExpr("proc/echo"), zenoh::Bytes("echo:" + (payload ? payload->get().as_string() : "")));
        },
        [] {});
    auto relay = session.declare_subscriber(
        zenoh::KeyExpr("proc/in/**"),
        [&session](const zenoh::Sample& s) {
          const std::string key(s.get_keyexpr().as_string_view());
          session.put(zenoh::KeyExpr("proc/out/" + key.substr(std::string("proc/in/").size())),
                      zenoh::Bytes(s.get_payload().as_string()));
        },
        [] {});
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
  } catch (const std::exception& e) {
    std::cerr << "qz_zenoh_test_peer: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
