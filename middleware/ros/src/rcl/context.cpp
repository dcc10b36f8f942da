/*
 * Implements rclcpp::Context on top of process-wide bookkeeping: a registry of weak pointers to
 * initialised contexts, a count of contexts that configured console logging, and an instance-id
 * counter. init validates argv the way rcl's init does, parses the global ROS arguments, reads
 * init options into a fresh RclContext, configures logging only for the first counting context,
 * and only after every check passes commits its fields, marks itself Valid and registers. shutdown
 * moves the state from Valid through ShuttingDown to ShutDown for exactly one caller, running
 * pre-shutdown callbacks, then on-shutdown callbacks, waking sleep_for waiters, unregistering and
 * releasing its logging count. Callbacks sit in shared_ptr lists under one mutex and are copied
 * out before they run, so none runs under a lock of this file.
 */
#include "rclcpp/context.hpp"

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>

#include "arguments.hpp"
#include "console_log.hpp"
#include "context_registry.hpp"
#include "init_environment.hpp"
#include "rcl_context.hpp"

#include "rclcpp/contexts/default_context.hpp"
#include "rclcpp/exceptions/exceptions.hpp"

namespace qz_rcl
{

namespace
{

// Holds weak pointers so registration does not keep a context alive; expired entries are swept out
// by unregister_context.
struct ContextRegistry
{
  std::mutex mutex;
  std::vector<std::weak_ptr<rclcpp::Context>> contexts;
};

ContextRegistry & registry()
{
  static ContextRegistry instance;
  return instance;
}

// Console logging is configured by the first context to init and counted,
// so that a second live context only warns.
struct LoggingUsers
{
  std::mutex mutex;
  // Number of initialised, not yet shut down contexts that asked for automatic logging setup; only
  // the first one applies its log arguments.
  std::size_t count = 0;
};

LoggingUsers & logging_users()
{
  static LoggingUsers instance;
  return instance;
}

std::uint64_t next_instance_id()
{
  static std::atomic<std::uint64_t> counter{0};
  // Pre-increment from 0, so the first id is 1 and 0 is never handed out.
  return ++counter;
}

}  // namespace

void register_context(const std::shared_ptr<rclcpp::Context> & context)
{
  ContextRegistry & r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.contexts.push_back(context);
}

void unregister_context(const rclcpp::Context * context)
{
  ContextRegistry & r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Also drops expired entries. When reached from ~Context the context's own weak pointer no
  // longer locks, so it is removed as expired rather than by address.
  std::erase_if(r.contexts, [context](const std::weak_ptr<rclcpp::Context> & weak) {
    const auto strong = weak.lock();
    return !strong || strong.get() == context;
  });
}

// Returns strong references; holding them keeps those contexts alive.
std::vector<std::shared_ptr<rclcpp::Context>> live_contexts()
{
  ContextRegistry & r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::vector<std::shared_ptr<rclcpp::Context>> result;
  for (const auto & weak : r.contexts) {
    if (auto strong = weak.lock()) {
      result.push_back(std::move(strong));
    }
  }
  return result;
}

}  // namespace qz_rcl

namespace rclcpp
{

Context::Context() = default;

Context::~Context()
{
  // A context destroyed while still valid is shut down with this fixed reason, which runs its
  // callbacks.
  if (is_valid()) {
    shutdown("context destructor was called while still not shutdown");
  }
}

void Context::init(int argc, char const * const * argv, const InitOptions & init_options)
{
  std::lock_guard<std::recursive_mutex> lock(init_mutex_);
  if (is_valid()) {
    throw ContextAlreadyInitialized();
  }
  // A failed init leaves no init data behind, even after an earlier run.
  rcl_context_.reset();
  // argc 0 with a null argv is accepted and yields an empty argument list.
  if (argc > 0 && argv == nullptr) {
    exceptions::throw_from_rcl_error(
      exceptions::RCL_RET_INVALID_ARGUMENT, "failed to initialize rcl",
      exceptions::RCLErrorBase(
        exceptions::RCL_RET_INVALID_ARGUMENT, "argv argument is null", "./src/rcl/init.c", 56));
  }
  if (argc <= 0 && argv != nullptr) {
    exceptions::throw_from_rcl_error(
      exceptions::RCL_RET_INVALID_ARGUMENT, "failed to initialize rcl",
      exceptions::RCLErrorBase(
        exceptions::RCL_RET_INVALID_ARGUMENT, "argc is <= 0, but argv is not NULL",
        "./src/rcl/init.c", 62));
  }
  std::vector<std::string> args;
  // Each entry is copied into a string; a null entry aborts init before anything is parsed.
  for (int i = 0; i < argc; ++i) {
    if (argv[i] == nullptr) {
      exceptions::throw_from_rcl_error(
        exceptions::RCL_RET_INVALID_ARGUMENT, "failed to initialize rcl",
        exceptions::RCLErrorBase(
          exceptions::RCL_RET_INVALID_ARGUMENT, "argv[i] argument is null", "./src/rcl/init.c",
          58));
    }
    args.emplace_back(argv[i]);
  }

  auto rcl_context = std::make_shared<qz_rcl::RclContext>();
  // Parsing errors propagate from here, leaving the context invalid with its rcl data already
  // cleared.
  rcl_context->global_arguments = qz_rcl::parse_global_arguments(args);
  rcl_context->instance_id = qz_rcl::next_instance_id();
  qz_rcl::read_init_environment(init_options, *rcl_context);

  bool counted_for_logging = false;
  // The first counting context applies its --log-level and --disable-stdout-logs settings; later
  // ones only warn and their log arguments are ignored.
  if (init_options.auto_initialize_logging()) {
    qz_rcl::LoggingUsers & users = qz_rcl::logging_users();
    std::lock_guard<std::mutex> logging_lock(users.mutex);
    if (users.count == 0) {
      qz_rcl::apply_log_arguments(rcl_context->global_arguments);
    } else {
      const qz_rcl::LogRecordLocation location{__func__, __FILE__, __LINE__};
      qz_rcl::log_message(
        &location, qz_rcl::LogSeverity::Warn, "rclcpp", "logging was initialized more than once");
    }
    ++users.count;
    counted_for_logging = true;
  }

  // Unknown ROS arguments are checked after the logging step, so on failure the count taken above
  // is given back before rethrowing.
  try {
    qz_rcl::check_unknown_ros_args(rcl_context->global_arguments);
  } catch (...) {
    if (counted_for_logging) {
      qz_rcl::LoggingUsers & users = qz_rcl::logging_users();
      std::lock_guard<std::mutex> logging_lock(users.mutex);
      --users.count;
    }
    throw;
  }

  // Fields are committed only after every check passed, and state becomes Valid before
  // registration so get_contexts never returns an invalid context it just added.
  rcl_context_ = std::move(rcl_context);
  init_options_ = init_options;
  shutdown_reason_.clear();
  logging_configured_ = counted_for_logging;
  state_.store(State::Valid);
  // shared_from_this requires the context to be owned by a std::shared_ptr when init is called.
  qz_rcl::register_context(shared_from_this());
}

bool Context::is_valid() const
{
  const State state = state_.load();
  // ShuttingDown still counts as valid, so pre-shutdown callbacks see a usable context.
  return state == State::Valid || state == State::ShuttingDown;
}

const InitOptions & Context::get_init_options() const
{
  // Returns a reference without locking, unlike the non-const overload, which copies under the
  // lock.
  return init_options_;
}

InitOptions Context::get_init_options()
{
  std::lock_guard<std::recursive_mutex> lock(init_mutex_);
  return init_options_;
}

std::size_t Context::get_domain_id() const
{
  std::lock_guard<std::recursive_mutex> lock(init_mutex_);
  // 0 when init has not run or failed.
  return rcl_context_ ? rcl_context_->domain_id : 0;
}

std::string Context::shutdown_reason() const
{
  std::lock_guard<std::recursive_mutex> lock(init_mutex_);
  return shutdown_reason_;
}

bool Context::shutdown(const std::string & reason)
{
  {
    // Only one caller gets to shut down; the others see false at once.
    State expected = State::Valid;
    // Compare-and-swap from Valid: a second caller, or one on an uninitialised or already shut
    // down context, gets false.
    if (!state_.compare_exchange_strong(expected, State::ShuttingDown)) {
      return false;
    }
  }
  // Callbacks run with no lock of ours held: they may use this context.
  for (const PreShutdownCallback & callback : get_pre_shutdown_callbacks()) {
    callback();
  }
  {
    std::lock_guard<std::recursive_mutex> lock(init_mutex_);
    shutdown_reason_ = reason;
    // Reason and final state are published together under init_mutex_, so shutdown_reason() never
    // reports a reason without the matching state.
    state_.store(State::ShutDown);
  }
  for (const OnShutdownCallback & callback : get_on_shutdown_callbacks()) {
    callback();
  }
  // Called after the state became ShutDown, so woken sleep_for calls return false.
  interrupt_all_sleep_for();
  qz_rcl::unregister_context(this);
  bool was_counted = false;
  {
    std::lock_guard<std::recursive_mutex> lock(init_mutex_);
    // Read and cleared under the lock so each init's logging count is given back exactly once.
    was_counted = logging_configured_;
    logging_configured_ = false;
  }
  if (was_counted) {
    qz_rcl::LoggingUsers & users = qz_rcl::logging_users();
    std::lock_guard<std::mutex> logging_lock(users.mutex);
    // The context whose shutdown brings the count to zero turns console output back on.
    if (users.count > 0 && --users.count == 0) {
      qz_rcl::restore_console_output();
    }
  }
  return true;
}

Context::OnShutdownCallback Context::on_shutdown(OnShutdownCallback callback)
{
  add_on_shutdown_callback(callback);
  // Returns the callback, not a handle, so a callback added this way cannot be removed later.
  return callback;
}

namespace
{

std::shared_ptr<std::function<void()>> add_callback(
  std::mutex & mutex, std::vector<std::shared_ptr<std::function<void()>>> & callbacks,
  std::function<void()> callback)
{
  // Each callback is boxed in its own shared_ptr; that pointer is the identity used for removal,
  // and handles keep only a weak reference to it.
  auto shared = std::make_shared<std::function<void()>>(std::move(callback));
  std::lock_guard<std::mutex> lock(mutex);
  callbacks.push_back(shared);
  return shared;
}

bool remove_callback(
  std::mutex & mutex, std::vector<std::shared_ptr<std::function<void()>>> & callbacks,
  const std::shared_ptr<std::function<void()>> & target)
{
  // A handle whose callback was already removed, or never set, no longer locks, so it yields
  // false.
  if (!target) {
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex);
  const auto it = std::find(callbacks.begin(), callbacks.end(), target);
  if (it == callbacks.end()) {
    return false;
  }
  callbacks.erase(it);
  return true;
}

std::vector<std::function<void()>> copy_callbacks(
  std::mutex & mutex, const std::vector<std::shared_ptr<std::function<void()>>> & callbacks)
{
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<std::function<void()>> copies;
  copies.reserve(callbacks.size());
  for (const auto & callback : callbacks) {
    // Copies the function objects so they can be invoked after the mutex is released.
    copies.push_back(*callback);
  }
  return copies;
}

}  // namespace

OnShutdownCallbackHandle Context::add_on_shutdown_callback(OnShutdownCallback callback)
{
  OnShutdownCallbackHandle handle;
  handle.callback = add_callback(callbacks_mutex_, on_shutdown_callbacks_, std::move(callback));
  return handle;
}

bool Context::remove_on_shutdown_callback(const OnShutdownCallbackHandle & callback_handle)
{
  return remove_callback(callbacks_mutex_, on_shutdown_callbacks_, callback_handle.callback.lock());
}

std::vector<Context::OnShutdownCallback> Context::get_on_shutdown_callbacks() const
{
  return copy_callbacks(callbacks_mutex_, on_shutdown_callbacks_);
}

PreShutdownCallbackHandle Context::add_pre_shutdown_callback(PreShutdownCallback callback)
{
  PreShutdownCallbackHandle handle;
  handle.callback = add_callback(callbacks_mutex_, pre_shutdown_callbacks_, std::move(callback));
  return handle;
}

bool Context::remove_pre_shutdown_callback(const PreShutdownCallbackHandle & callback_handle)
{
  return remove_callback(
    callbacks_mutex_, pre_shutdown_callbacks_, callback_handle.callback.lock());
}

std::vector<Context::PreShutdownCallback> Context::get_pre_shutdown_callbacks() const
{
  return copy_callbacks(callbacks_mutex_, pre_shutdown_callbacks_);
}

bool Context::sleep_for(const std::chrono::nanoseconds & nanoseconds)
{
  std::unique_lock<std::mutex> lock(sleep_mutex_);
  // Snapshot of the interrupt generation: the wait ends on timeout, on any later
  // interrupt_all_sleep_for, or when the context stops being valid.
  const std::size_t generation = sleep_interrupt_generation_;
  sleep_condition_.wait_for(lock, nanoseconds, [this, generation] {
    return generation != sleep_interrupt_generation_ || !is_valid();
  });
  // True after a full sleep or an interrupt while still valid; false once the context is shut down
  // or was never initialised.
  return is_valid();
}

void Context::interrupt_all_sleep_for()
{
  {
    std::lock_guard<std::mutex> lock(sleep_mutex_);
    // Incremented under the mutex before notifying, so a waiter cannot miss it between its
    // predicate check and starting to wait.
    ++sleep_interrupt_generation_;
  }
  sleep_condition_.notify_all();
}

std::shared_ptr<qz_rcl::RclContext> Context::get_rcl_context()
{
  std::lock_guard<std::recursive_mutex> lock(init_mutex_);
  // Returns shared ownership, so a caller's copy stays usable even after a later init resets
  // rcl_context_.
  return rcl_context_;
}

std::shared_ptr<const qz_rcl::RclContext> Context::get_rcl_context() const
{
  std::lock_guard<std::recursive_mutex> lock(init_mutex_);
  return rcl_context_;
}

std::vector<Context::SharedPtr> get_contexts()
{
  // Only contexts that are initialised, not yet shut down and still owned somewhere.
  return qz_rcl::live_contexts();
}

namespace contexts
{

DefaultContext::SharedPtr get_global_default_context()
{
  // Created once on the first call, with thread-safe initialisation, and kept for the life of the
  // process.
  static DefaultContext::SharedPtr default_context = std::make_shared<DefaultContext>();
  return default_context;
}

}  // namespace contexts
}  // namespace rclcpp
