/*
 * Starts the child with posix_spawn on three pipes: the test writes its stdin, and a reader thread
 * per stream drains stdout and stderr into a Stream. The readers append under mutex_ and notify
 * changed_, and wait_for sleeps on that until the text has appeared often enough or the stream has
 * closed. The exit status is taken once by waitpid, through exited() or wait_exit(), and kept in
 * status_. wait_exit then joins both readers, so the destructor, which first kills a running
 * child, waits for the readers to end.
 */
#include "qz_test_support/child_process.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace qz_test_support {

namespace {

// Keeps each of our variables whose name has no override, then adds each override that has a
// value; a nullopt override is dropped from both, which removes that variable.
std::vector<std::string> merged_environment(
    const std::map<std::string, std::optional<std::string>>& overrides) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const std::string name = text.substr(0, text.find('='));
    if (overrides.count(name) == 0) result.push_back(text);
  }
  for (const auto& [name, value] : overrides) {
    if (value) result.push_back(name + "=" + *value);
  }
  return result;
}

// The pointers point into `strings`, which must outlive them and must not be resized; the trailing
// null ends the array as posix_spawn requires.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// Counts non-overlapping matches, because the search resumes after each whole match: "aa" occurs
// twice in "aaaa", not three times.
std::size_t occurrences(const std::string& haystack, const std::string& needle) {
  std::size_t count = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::optional<std::string>>& env) {
  // A child that died early must fail the test, not kill it with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  int in_pipe[2];
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) {
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  // After the dup2s the child closes all six originals and keeps only 0, 1 and 2; its own copy of
  // the stdin write end would otherwise keep its stdin from ever reaching end of file.
  for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
    ::posix_spawn_file_actions_addclose(&actions, fd);
  }
  // The child starts with default signal dispositions, whatever ours are.
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t defaults;
  ::sigemptyset(&defaults);
  ::sigaddset(&defaults, SIGINT);
  ::sigaddset(&defaults, SIGTERM);
  ::sigaddset(&defaults, SIGPIPE);
  sigset_t unblocked;
  ::sigemptyset(&unblocked);
  ::posix_spawnattr_setsigdefault(&attributes, &defaults);
  ::posix_spawnattr_setsigmask(&attributes, &unblocked);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> argv_strings{program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<std::string> env_strings = merged_environment(env);
  std::vector<char*> argv_pointers = pointers(argv_strings);
  std::vector<char*> env_pointers = pointers(env_strings);
  const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, &attributes,
                                    argv_pointers.data(), env_pointers.data());
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // The child's ends were closed above whatever the outcome, because a write end we hold would
  // keep the readers from ever seeing end of file. On failure our ends go too, and no thread has
  // started yet.
  if (spawned != 0) {
    ::close(in_pipe[1]);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    throw std::runtime_error("posix_spawn " + program + ": " + std::strerror(spawned));
  }
  // Each reader thread owns its descriptor and closes it when its stream ends.
  stdin_fd_ = in_pipe[1];
  out_reader_ = std::thread([this, fd = out_pipe[0]] { read_into(fd, out_); });
  err_reader_ = std::thread([this, fd = err_pipe[0]] { read_into(fd, err_); });
}

ChildProcess::~ChildProcess() {
  if (!exited()) ::kill(pid_, SIGKILL);
  wait_exit();
}

void ChildProcess::read_into(int fd, Stream& stream) {
  char buffer[4096];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof(buffer));
    // A read interrupted by a signal is retried. End of file or any other error marks the stream
    // closed and wakes the waiters.
    if (n < 0 && errno == EINTR) continue;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (n <= 0) {
      stream.closed = true;
      changed_.notify_all();
      break;
    }
    stream.text.append(buffer, static_cast<std::size_t>(n));
    changed_.notify_all();
  }
  ::close(fd);
}

bool ChildProcess::wait_for(const Stream& stream, const std::string& text, std::size_t count) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate is checked under the lock before sleeping and at each wake-up, so text already
  // read, or a stream already closed, returns at once.
  changed_.wait(lock, [&] { return occurrences(stream.text, text) >= count || stream.closed; });
  return occurrences(stream.text, text) >= count;
}

bool ChildProcess::wait_stdout(const std::string& text) { return wait_for(out_, text, 1); }
bool ChildProcess::wait_stderr(const std::string& text) { return wait_for(err_, text, 1); }
bool ChildProcess::wait_stderr_count(const std::string& text, std::size_t count) {
  return wait_for(err_, text, count);
}

void ChildProcess::write_line(const std::string& line) {
  const std::string text = line + "\n";
  if (::write(stdin_fd_, text.data(), text.size()) < 0) {
    throw std::runtime_error(std::string("write to child: ") + std::strerror(errno));
  }
}

void ChildProcess::close_stdin() {
  if (stdin_fd_ >= 0) {
    ::close(stdin_fd_);
    stdin_fd_ = -1;
  }
}

void ChildProcess::send_signal(int signum) {
  // Once the exit is recorded the pid has been reaped, so no signal is sent.
  if (!status_) ::kill(pid_, signum);
}

void ChildProcess::record(int raw_status) {
  ExitStatus status;
  status.exited = WIFEXITED(raw_status);
  status.code = status.exited ? WEXITSTATUS(raw_status) : -1;
  status.signaled = WIFSIGNALED(raw_status);
  status.signal = status.signaled ? WTERMSIG(raw_status) : 0;
  status_ = status;
}

bool ChildProcess::exited() {
  if (status_) return true;
  int raw = 0;
  // With WNOHANG, waitpid returns 0 while the child runs, so only a reaped child's status is
  // recorded; status_ then short-circuits later calls.
  if (::waitpid(pid_, &raw, WNOHANG) == pid_) record(raw);
  return status_.has_value();
}

ExitStatus ChildProcess::wait_exit(bool close_input) {
  if (close_input) close_stdin();
  if (!status_) {
    int raw = 0;
    while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
    record(raw);
  }
  // Closed here as well when the caller kept input open; close_stdin does nothing the second time.
  close_stdin();
  if (out_reader_.joinable()) out_reader_.join();
  if (err_reader_.joinable()) err_reader_.join();
  return *status_;
}

std::string ChildProcess::out() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return out_.text;
}

std::string ChildProcess::err() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return err_.text;
}

}  // namespace qz_test_support
