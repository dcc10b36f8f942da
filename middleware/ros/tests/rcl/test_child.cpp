// A small program the tests run as a child process, for what needs a
// process of its own: signals, the console streams, process exit.
//
//   test_child wait-for-signal [ros args...]
//       init, print "ready", wait until the context is shut down, print
//       "loop returned", wait for a line on stdin, call rclcpp::shutdown(),
//       print "shutdown=<result>", wait for another line, exit 3.
//   test_child ignore-signal [ros args...]
//       init with shutdown_on_signal = false, print "ready", wait for a line
//       on stdin, print "ok=<rclcpp::ok()>", exit 0.
//   test_child log
//       one record per severity on logger "child.logger", then exit 0.
//   test_child log-threads <threads> <lines>
//       that many threads logging that many lines each at once.
//   test_child init [ros args...]
//       init; on an exception print "Exception: <what>" to stderr, exit 1.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "rclcpp/contexts/default_context.hpp"
#include "rclcpp/logging.hpp"
#include "rclcpp/utilities.hpp"

namespace
{

std::vector<const char *> ros_argv(int argc, char ** argv)
{
  // argv[0] stays; the mode word is dropped.
  std::vector<const char *> args{argv[0]};
  for (int i = 2; i < argc; ++i) {
    args.push_back(argv[i]);
  }
  return args;
}

void say(const std::string & line)
{
  std::cout << line << std::endl;
}

// The main thread keeps SIGINT, SIGTERM and SIGUSR1 blocked and takes them
// only inside sigsuspend(), so a signal sent at any moment is handled at a
// point every runtime (sanitizers too) delivers it at, and never lost.
// Other threads wake the main thread with SIGUSR1.
pthread_t g_main_thread;
std::atomic<int> g_lines_read{0};
std::atomic<bool> g_stdin_closed{false};

void on_wakeup(int) {}

void block_test_signals()
{
  g_main_thread = ::pthread_self();
  struct sigaction action
  {
  };
  action.sa_handler = &on_wakeup;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(SIGUSR1, &action, nullptr);
  sigset_t blocked;
  ::sigemptyset(&blocked);
  ::sigaddset(&blocked, SIGINT);
  ::sigaddset(&blocked, SIGTERM);
  ::sigaddset(&blocked, SIGUSR1);
  ::pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
}

void wake_main_thread()
{
  ::pthread_kill(g_main_thread, SIGUSR1);
}

template <typename Predicate>
void wait_until(Predicate done)
{
  sigset_t none;
  ::sigemptyset(&none);
  while (!done()) {
    ::sigsuspend(&none);
  }
}

// Counts lines on stdin from a thread of its own (it inherits the blocked
// signals); never joined, it may still be reading at exit.
void start_stdin_reader()
{
  std::thread([] {
    char c = 0;
    while (true) {
      const ssize_t n = ::read(STDIN_FILENO, &c, 1);
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        g_stdin_closed = true;
        wake_main_thread();
        return;
      }
      if (c == '\n') {
        ++g_lines_read;
        wake_main_thread();
      }
    }
  }).detach();
}

void wait_for_line()
{
  static int consumed = 0;
  ++consumed;
  wait_until([] { return g_lines_read.load() >= consumed || g_stdin_closed.load(); });
}

int wait_for_signal(int argc, char ** argv)
{
  const auto args = ros_argv(argc, argv);
  rclcpp::init(static_cast<int>(args.size()), args.data());
  std::atomic<bool> done{false};
  rclcpp::contexts::get_global_default_context()->add_on_shutdown_callback([&done] {
    done = true;
    wake_main_thread();
  });
  say("ready");
  wait_until([&done] { return done.load(); });
  say("loop returned ok=" + std::to_string(rclcpp::ok()));
  wait_for_line();
  say("shutdown=" + std::to_string(rclcpp::shutdown()));
  wait_for_line();
  return 3;
}

int ignore_signal(int argc, char ** argv)
{
  const auto args = ros_argv(argc, argv);
  rclcpp::InitOptions options;
  options.shutdown_on_signal = false;
  rclcpp::init(static_cast<int>(args.size()), args.data(), options);
  say("ready");
  wait_for_line();
  say("ok=" + std::to_string(rclcpp::ok()));
  rclcpp::shutdown();
  return 0;
}

int log_each_severity()
{
  const auto logger = rclcpp::get_logger("child.logger");
  RCLCPP_DEBUG(logger, "debug %d", 1);
  RCLCPP_INFO(logger, "info %d", 2);
  RCLCPP_WARN(logger, "warn %d", 3);
  RCLCPP_ERROR(logger, "error %d", 4);
  RCLCPP_FATAL(logger, "fatal %d", 5);
  return 0;
}

int log_from_threads(int threads, int lines)
{
  const auto logger = rclcpp::get_logger("child.threads");
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&logger, t, lines] {
      for (int i = 0; i < lines; ++i) {
        RCLCPP_INFO(logger, "thread %d line %d %s", t, i, "padding-padding-padding-padding");
      }
    });
  }
  for (auto & worker : workers) {
    worker.join();
  }
  return 0;
}

int init_only(int argc, char ** argv)
{
  try {
    const auto args = ros_argv(argc, argv);
    rclcpp::init(static_cast<int>(args.size()), args.data());
  } catch (const std::exception & e) {
    std::cerr << "Exception: " << e.what() << std::endl;
    return 1;
  }
  rclcpp::shutdown();
  return 0;
}

}  // namespace

int main(int argc, char ** argv)
{
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "wait-for-signal" || mode == "ignore-signal") {
    block_test_signals();
    start_stdin_reader();
  }
  if (mode == "wait-for-signal") {
    return wait_for_signal(argc, argv);
  }
  if (mode == "ignore-signal") {
    return ignore_signal(argc, argv);
  }
  if (mode == "log") {
    return log_each_severity();
  }
  if (mode == "log-threads" && argc == 4) {
    return log_from_threads(std::atoi(argv[2]), std::atoi(argv[3]));
  }
  if (mode == "init") {
    return init_only(argc, argv);
  }
  std::cerr << "unknown mode\n";
  return 64;
}
