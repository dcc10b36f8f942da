// Runs a test helper program with its standard output on a pipe.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

// The process environment, read to build the child's environment list.
extern char ** environ;

namespace qz_test
{

class ChildProcess
{
public:
  // `extra_environment` entries ("NAME=value") are added to (and override)
  // this process's environment.
  explicit ChildProcess(
    const std::vector<std::string> & argv, const std::vector<std::string> & extra_environment = {})
  {
    // The read end fds[0] stays with this process; the write end fds[1] becomes the child's
    // standard output.
    int fds[2];
    if (pipe(fds) != 0) {
      throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // The child closes its copy of the read end, so standard output is its only handle on the
    // pipe.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char *> args;
    for (const auto & arg : argv) {
      // posix_spawn takes non-const pointers; they point into `argv`, which outlives the call.
      args.push_back(const_cast<char *>(arg.c_str()));
    }
    args.push_back(nullptr);
    // Extra entries come first, then every inherited entry whose name none of them uses: extra
    // "A=1" with inherited "A=2" and "B=3" gives "A=1", "B=3".
    std::vector<std::string> environment = extra_environment;
    for (char ** entry = environ; *entry != nullptr; ++entry) {
      const std::string text = *entry;
      const std::string name = text.substr(0, text.find('='));
      bool overridden = false;
      for (const auto & extra : extra_environment) {
        overridden = overridden || extra.substr(0, extra.find('=')) == name;
      }
      if (!overridden) {
        environment.push_back(text);
      }
    }
    std::vector<char *> envp;
    for (auto & entry : environment) {
      // data() gives writable pointers into `environment`, which lives until posix_spawn returns.
      envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    // posix_spawn does no PATH search, so argv[0] must be a path to the program.
    const int result = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // Closing the parent's write end lets fgets see end of file once the child's side of the pipe
    // is closed; otherwise reads would block forever.
    close(fds[1]);
    if (result != 0) {
      close(fds[0]);
      throw std::runtime_error("could not start " + argv[0]);
    }
    out_ = fdopen(fds[0], "r");
  }

  ~ChildProcess()
  {
    // pid_ is positive only while the child is unreaped; it is killed and reaped before the stream
    // closes.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      wait();
    }
    if (out_ != nullptr) {
      fclose(out_);
    }
  }

  ChildProcess(const ChildProcess &) = delete;
  ChildProcess & operator=(const ChildProcess &) = delete;

  // The next line of output without its newline; false at end of output.
  pid_t pid() const
  {
    return pid_;
  }

  // A line longer than the 4095 characters fgets can return at once comes back as several lines.
  bool read_line(std::string & line)
  {
    line.clear();
    char buffer[4096];
    if (fgets(buffer, sizeof buffer, out_) == nullptr) {
      return false;
    }
    line = buffer;
    // Strips both '\n' and '\r', so output with CRLF endings compares like plain lines.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
      line.pop_back();
    }
    return true;
  }

  // Every remaining line, then the exit status (-1 when killed by a signal).
  std::vector<std::string> read_all()
  {
    std::vector<std::string> lines;
    std::string line;
    // Blocks until end of file, which comes only once the child's end of the pipe is closed.
    while (read_line(line)) {
      lines.push_back(line);
    }
    return lines;
  }

  // Reaps the child at most once; after that pid_ is -1 and later calls, the destructor included,
  // return the stored status, -1 if the child did not exit normally.
  int wait()
  {
    int status = 0;
    if (pid_ > 0) {
      waitpid(pid_, &status, 0);
      pid_ = -1;
      exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return exit_status_;
  }

private:
  // -1 means there is no unreaped child.
  pid_t pid_ = -1;
  FILE * out_ = nullptr;
  int exit_status_ = -1;
};

}  // namespace qz_test
