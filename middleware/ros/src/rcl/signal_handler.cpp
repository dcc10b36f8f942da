/*
 * Installs process-wide SIGINT/SIGTERM handlers that defer their work to a dedicated thread,
 * through a function-local singleton. The handler chains to an earlier custom handler, records the
 * signal in atomics and posts a semaphore. The thread then wakes, logs the signal, and shuts down
 * each live context whose init options ask for shutdown on signal. install and uninstall serialize
 * on a mutex: a second install returns false, and uninstall restores the saved actions and joins
 * the thread.
 */
#include "signal_handler.hpp"

#include <pthread.h>
#include <semaphore.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "console_log.hpp"
#include "context_registry.hpp"
#include "distro.hpp"

namespace qz_rcl
{

namespace
{

class SignalHandler
{
public:
  // on_signal reaches the object through here too; by then it already exists, since handlers are
  // only set inside install.
  static SignalHandler & instance()
  {
    static SignalHandler handler;
    return handler;
  }

  // At static destruction, uninstall restores handlers and joins the thread before the semaphore
  // it waits on is destroyed.
  ~SignalHandler()
  {
    uninstall();
    ::sem_destroy(&semaphore_);
  }

  bool install(rclcpp::SignalHandlerOptions options)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (installed_.load()) {
      return false;
    }
    options_ = options;
    // None counts as installed, with no thread or handlers; a later uninstall finds nothing to
    // restore and no joinable thread.
    if (options == rclcpp::SignalHandlerOptions::None) {
      installed_.store(true);
      return true;
    }
    const bool want_sigint = options == rclcpp::SignalHandlerOptions::All ||
                             options == rclcpp::SignalHandlerOptions::SigInt;
    const bool want_sigterm = options == rclcpp::SignalHandlerOptions::All ||
                              options == rclcpp::SignalHandlerOptions::SigTerm;
    // installed_ must be true before the thread starts, or its first check of the flag would end
    // the loop at once.
    installed_.store(true);
    start_thread_with_signals_blocked();
    try {
      if (want_sigint) {
        set_handler(SIGINT, &old_sigint_);
        sigint_installed_ = true;
      }
      if (want_sigterm) {
        set_handler(SIGTERM, &old_sigterm_);
        sigterm_installed_ = true;
      }
    } catch (...) {
      restore_handlers();
      stop_thread();
      throw;
    }
    return true;
  }

  bool uninstall()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!installed_.load()) {
      return false;
    }
    restore_handlers();
    stop_thread();
    return true;
  }

  bool installed() const
  {
    return installed_.load();
  }

  rclcpp::SignalHandlerOptions options() const
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Reports None whenever nothing is installed, whatever options were last given.
    return installed_.load() ? options_ : rclcpp::SignalHandlerOptions::None;
  }

private:
  SignalHandler()
  {
    // What the handler thread uses must outlive this object at exit, so it
    // is constructed first.
    live_contexts();
    logger_effective_level("rclcpp");
    ::sem_init(&semaphore_, 0, 0);
  }

  static void on_signal(int signum, siginfo_t * info, void * context)
  {
    SignalHandler & self = instance();
    // Chain to a handler that was there before us; SIG_DFL and SIG_IGN are
    // not called, so the process keeps running until its executor returns.
    const struct sigaction & old = signum == SIGINT ? self.old_sigint_ : self.old_sigterm_;
    // SA_SIGINFO in the old action decides whether its three-argument or one-argument handler
    // field is the one in use.
    if (old.sa_flags & SA_SIGINFO) {
      if (old.sa_sigaction != nullptr) {
        old.sa_sigaction(signum, info, context);
      }
    } else if (
      old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN && old.sa_handler != nullptr) {
      old.sa_handler(signum);
    }
    // Only async-signal-safe work here: record and wake the handler thread.
    self.last_signal_.store(signum);
    // The pending flag is set before the post, so the woken thread always sees it.
    self.signal_pending_.store(true);
    ::sem_post(&self.semaphore_);
  }

  void set_handler(int signum, struct sigaction * old)
  {
    struct sigaction action
    {
    };
    action.sa_sigaction = &SignalHandler::on_signal;
    // The previous action is saved into `old` for chaining and later restoring; the empty mask
    // adds no further signals to block while on_signal runs.
    action.sa_flags = SA_SIGINFO;
    ::sigemptyset(&action.sa_mask);
    if (::sigaction(signum, &action, old) != 0) {
      // errno is saved at once, before building the message can change it.
      const int error = errno;
      throw std::runtime_error(
        "Failed to set signal handler (" + std::to_string(error) + "): " + std::strerror(error));
    }
  }

  // The handler thread never takes SIGINT/SIGTERM itself: it may be parked
  // in sem_wait, where some runtimes (sanitizers) hold a signal back until
  // the call returns, which it then never would.
  void start_thread_with_signals_blocked()
  {
    sigset_t blocked;
    ::sigemptyset(&blocked);
    ::sigaddset(&blocked, SIGINT);
    ::sigaddset(&blocked, SIGTERM);
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    // The new thread inherits the blocked mask set just above; the caller's own mask is restored
    // right after.
    thread_ = std::thread([this] { run_deferred_handler(); });
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }

  void restore_handlers()
  {
    if (sigint_installed_) {
      ::sigaction(SIGINT, &old_sigint_, nullptr);
      sigint_installed_ = false;
    }
    if (sigterm_installed_) {
      ::sigaction(SIGTERM, &old_sigterm_, nullptr);
      sigterm_installed_ = false;
    }
  }

  void stop_thread()
  {
    // Clearing the flag and then posting wakes the thread; it handles any pending signal and then
    // sees the flag false and exits.
    installed_.store(false);
    ::sem_post(&semaphore_);
    if (thread_.joinable()) {
      thread_.join();
    }
  }

  void run_deferred_handler()
  {
    while (true) {
      // exchange reads and clears the flag in one step; several signals between wakes are handled
      // in one pass, and only the latest number is logged.
      if (signal_pending_.exchange(false)) {
        log_signal(last_signal_.load());
        for (const auto & context : live_contexts()) {
          if (context->get_init_options().shutdown_on_signal) {
            context->shutdown("signal handler");
          }
        }
      }
      if (!installed_.load()) {
        break;
      }
      // An interrupted wait is retried; any other failure returns to the outer loop.
      while (::sem_wait(&semaphore_) != 0 && errno == EINTR) {
      }
    }
  }

  static void log_signal(int signum)
  {
    // Lyrical names the signal number; current Jazzy releases cannot.
    const std::string message = kDistroIsLyrical
                                  ? "signal_handler(signum=" + std::to_string(signum) + ")"
                                  : std::string("signal_handler(SIGINT/SIGTERM)");
    const LogRecordLocation location{__func__, __FILE__, __LINE__};
    log_message(&location, LogSeverity::Info, "rclcpp", message);
  }

  mutable std::mutex mutex_;
  std::atomic<bool> installed_{false};
  std::atomic<bool> signal_pending_{false};
  std::atomic<int> last_signal_{0};
  rclcpp::SignalHandlerOptions options_ = rclcpp::SignalHandlerOptions::None;
  struct sigaction old_sigint_
  {
  };
  struct sigaction old_sigterm_
  {
  };
  // Track which signals were actually replaced, so restore_handlers puts back only those.
  bool sigint_installed_ = false;
  bool sigterm_installed_ = false;
  sem_t semaphore_{};
  std::thread thread_;
};

}  // namespace

// The options of the first successful install stay in effect until uninstall.
bool install_signal_handlers(rclcpp::SignalHandlerOptions options)
{
  return SignalHandler::instance().install(options);
}

bool uninstall_signal_handlers()
{
  return SignalHandler::instance().uninstall();
}

bool signal_handlers_installed()
{
  return SignalHandler::instance().installed();
}

rclcpp::SignalHandlerOptions current_signal_handler_options()
{
  return SignalHandler::instance().options();
}

}  // namespace qz_rcl
