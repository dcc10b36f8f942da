// Runs a helper program with chosen arguments and environment, and lets a
// test wait for text on its output, write to its input, signal it and
// collect its exit status. Output is read by background threads, so a
// chatty child never blocks on a full pipe.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qz_test_support {

struct ExitStatus {
  bool exited = false;  // normal exit (code valid)
  int code = -1;
  bool signaled = false;
  int signal = 0;
};

class ChildProcess {
 public:
  // `env` entries replace (or, with nullopt, remove) variables of ours.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::optional<std::string>>& env = {});
  // Kills a child that is still running.
  ~ChildProcess();

  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Blocks until `text` has appeared on stdout / stderr (true) or the stream
  // ended without it (false).
  bool wait_stdout(const std::string& text);
  bool wait_stderr(const std::string& text);
  // Blocks until `text` appears `count` times on stderr.
  bool wait_stderr_count(const std::string& text, std::size_t count);

  void write_line(const std::string& line);
  void close_stdin();
  void send_signal(int signum);

  // Whether the child has ended, without waiting.
  bool exited();
  // Closes stdin (unless told not to: the child must then end by itself),
  // waits for the exit and for both streams to end.
  ExitStatus wait_exit(bool close_input = true);

  std::string out() const;
  std::string err() const;

 private:
  struct Stream {
    std::string text;
    bool closed = false;
  };

  void read_into(int fd, Stream& stream);
  bool wait_for(const Stream& stream, const std::string& text, std::size_t count);
  void record(int raw_status);

  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Stream out_;
  Stream err_;
  std::thread out_reader_;
  std::thread err_reader_;
  std::optional<ExitStatus> status_;
};

}  // namespace qz_test_support
