#pragma once
// A benchmark peer in a process of its own. Peers print "ready" once their
// endpoints exist and end with one line "result key=value ...", which this
// class reads back as numbers; the other lines are skipped.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace qz_bench {

class PeerProcess {
 public:
  explicit PeerProcess(const std::vector<std::string>& argv) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const int error = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (error != 0) {
      close(fds[0]);
      throw std::runtime_error("cannot start " + argv[0]);
    }
    out_ = fdopen(fds[0], "r");
    name_ = argv[0] + (argv.size() > 1 ? " " + argv[1] : std::string());
  }

  ~PeerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ != nullptr) fclose(out_);
  }

  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  // Blocks until the peer printed `expected` ("ready", "matched").
  void WaitFor(const std::string& expected) {
    std::string line;
    while (ReadLine(line)) {
      if (line == expected) return;
    }
    throw std::runtime_error(name_ + " ended before it printed " + expected);
  }

  // Blocks until the peer's result line and its exit.
  std::map<std::string, double> Result() {
    std::string line;
    std::map<std::string, double> values;
    while (ReadLine(line)) {
      if (line.rfind("result ", 0) != 0) continue;
      std::istringstream fields(line.substr(7));
      std::string field;
      while (fields >> field) {
        const auto eq = field.find('=');
        if (eq != std::string::npos) values[field.substr(0, eq)] = std::stod(field.substr(eq + 1));
      }
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    if (values.empty()) throw std::runtime_error(name_ + " ended without a result");
    return values;
  }

 private:
  bool ReadLine(std::string& line) {
    line.clear();
    char buffer[512];
    while (fgets(buffer, sizeof buffer, out_) != nullptr) {
      line += buffer;
      if (!line.empty() && line.back() == '\n') {
        line.pop_back();
        return true;
      }
    }
    return !line.empty();
  }

  pid_t pid_ = -1;
  FILE* out_ = nullptr;
  std::string name_;
};

}  // namespace qz_bench
