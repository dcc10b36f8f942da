// Context lifecycle: init and re-init, shutdown from several threads,
// callbacks, interruptible sleep, and the environment init reads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "rcl/rcl.hpp"
#include "rclcpp/utilities.hpp"

namespace
{

// Builds a new context and initialises it with argc 1 and an argv holding only the program name,
// so no ROS arguments are parsed. Options default to a plain InitOptions. The caller must shut the
// returned context down.
std::shared_ptr<rclcpp::Context> initialised_context(
  const rclcpp::InitOptions & options = rclcpp::InitOptions())
{
  auto context = std::make_shared<rclcpp::Context>();
  const char * argv[] = {"prog"};
  context->init(1, argv, options);
  return context;
}

// Sets environment variables for one test and restores them afterwards.
class ScopedEnv
{
public:
  // Saves the current value, if there is one, before changing the variable, so the destructor can
  // put it back. A nullopt value unsets the variable instead of setting it to an empty string.
  ScopedEnv(const std::string & name, const std::optional<std::string> & value) : name_(name)
  {
    // getenv returns null when the variable is unset. In that case old_ stays nullopt, which tells
    // the destructor to unset the variable rather than restore a value.
    if (const char * old = std::getenv(name.c_str())) {
      old_ = old;
    }
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  // Undoes the constructor. It restores the saved value if the variable existed and removes the
  // variable otherwise, so a variable that was set but empty is kept distinct from one that was
  // unset.
  ~ScopedEnv()
  {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }

private:
  std::string name_;
  // nullopt means the variable was unset before this object changed it.
  std::optional<std::string> old_;
};

// Takes the global context through a full cycle. Before init, ok is false and shutdown returns
// false. Init takes one remap rule, and a second init is rejected. Shutdown records its reason
// only once. The context can then be initialised a second time.
TEST(GlobalContext, InitShutdownAndReinit)
{
  const char * argv[] = {"prog", "--ros-args", "-r", "__ns:=/global"};
  EXPECT_FALSE(rclcpp::ok());
  // Shutdown before any init reports false and leaves the context uninitialised.
  EXPECT_FALSE(rclcpp::shutdown());  // never initialised
  // After "--ros-args", the pair "-r __ns:=/global" yields exactly one remap rule, which is
  // checked below.
  rclcpp::init(4, argv, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::None);
  EXPECT_TRUE(rclcpp::ok());
  EXPECT_TRUE(rclcpp::signal_handlers_installed());
  // A second init on a live context must throw ContextAlreadyInitialized. Reaching FAIL means the
  // second init was accepted.
  try {
    rclcpp::init(4, argv);
    FAIL() << "second init accepted";
  } catch (const rclcpp::ContextAlreadyInitialized & e) {
    EXPECT_STREQ(e.what(), "context is already initialized");
  }
  // The same global context object survives shutdown and re-init, so this pointer is still used
  // for checks after both.
  const auto context = rclcpp::contexts::get_global_default_context();
  ASSERT_EQ(context->get_rcl_context()->global_arguments.remap_rules.size(), 1u);

  EXPECT_TRUE(rclcpp::shutdown());
  EXPECT_FALSE(rclcpp::ok());
  EXPECT_FALSE(rclcpp::signal_handlers_installed());
  // The reason is the fixed text that rclcpp::shutdown() passes. Later calls return false and do
  // not overwrite it, even when they give an explicit reason.
  EXPECT_EQ(context->shutdown_reason(), "user called rclcpp::shutdown()");
  EXPECT_FALSE(rclcpp::shutdown());
  EXPECT_FALSE(rclcpp::shutdown(nullptr, "again"));
  EXPECT_EQ(context->shutdown_reason(), "user called rclcpp::shutdown()");

  // A context can be initialised again after a shutdown, with new arguments.
  const char * plain[] = {"prog"};
  // Re-init replaces the previous global arguments, so the remap rule from the first init is gone.
  rclcpp::init(1, plain, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::None);
  EXPECT_TRUE(rclcpp::ok());
  EXPECT_TRUE(context->get_rcl_context()->global_arguments.remap_rules.empty());
  EXPECT_TRUE(rclcpp::shutdown());
}

// argc and argv must agree: a positive argc needs a non-null argv, and zero goes with null.
TEST(GlobalContext, BadArgcArgvCombinations)
{
  auto context = std::make_shared<rclcpp::Context>();
  const char * argv[] = {"prog"};
  try {
    // argc 0 with a non-null argv is rejected. The message includes the source location of the
    // check.
    context->init(0, argv);
    FAIL();
  } catch (const rclcpp::exceptions::RCLInvalidArgument & e) {
    EXPECT_STREQ(
      e.what(),
      "failed to initialize rcl: argc is <= 0, but argv is not NULL, at "
      "./src/rcl/init.c:62");
  }
  const char * with_null[] = {"prog", nullptr};
  // A null entry inside argv, within the count given by argc, is also rejected.
  EXPECT_THROW(context->init(2, with_null), rclcpp::exceptions::RCLInvalidArgument);
  // The consistent empty pair, zero and null, succeeds and leaves the context initialised, hence
  // the shutdown that follows.
  EXPECT_NO_THROW(context->init(0, nullptr));
  context->shutdown("test done");
}

// Pre-shutdown callbacks run while the context is still valid, and on-shutdown callbacks run after
// it is invalid. A removed callback never runs. A nested shutdown from inside a callback returns
// false without deadlocking and keeps the first reason.
TEST(Shutdown, CallbacksRunOnceInOrderWithoutLocksHeld)
{
  auto context = initialised_context();
  std::vector<std::string> events;
  context->add_pre_shutdown_callback(
    [&] { events.push_back(std::string("pre valid=") + (context->is_valid() ? "1" : "0")); });
  context->add_on_shutdown_callback([&] {
    events.push_back(std::string("on valid=") + (context->is_valid() ? "1" : "0"));
    // Re-entering the context from a callback must not deadlock.
    events.push_back(std::string("nested shutdown=") + (context->shutdown("nested") ? "1" : "0"));
    events.push_back("reason=" + context->shutdown_reason());
  });
  // add returns a handle. Removal with that handle succeeds once, and a second removal with the
  // same handle reports false.
  const auto removed = context->add_on_shutdown_callback([&] { events.push_back("removed"); });
  EXPECT_TRUE(context->remove_on_shutdown_callback(removed));
  EXPECT_FALSE(context->remove_on_shutdown_callback(removed));

  // Only the first shutdown returns true. The second leaves events unchanged, because callbacks
  // run only once.
  EXPECT_TRUE(context->shutdown("first"));
  EXPECT_FALSE(context->shutdown("second"));
  // Exactly four entries: "removed" never appears, and the reason is still "first" after the
  // nested call.
  EXPECT_EQ(
    events,
    (std::vector<std::string>{"pre valid=1", "on valid=0", "nested shutdown=0", "reason=first"}));
}

// Eight threads race to shut down the same context. Exactly one call returns true, the on-shutdown
// callback runs exactly once, and the context ends up invalid.
TEST(Shutdown, ExactlyOneOfManyConcurrentCallersWins)
{
  auto context = initialised_context();
  std::atomic<int> callbacks{0};
  context->add_on_shutdown_callback([&] { ++callbacks; });
  std::atomic<int> winners{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    // Each thread adds 1 to winners only when its own shutdown call returned true.
    threads.emplace_back([&] { winners += context->shutdown("race") ? 1 : 0; });
  }
  for (auto & t : threads) {
    t.join();
  }
  EXPECT_EQ(winners.load(), 1);
  EXPECT_EQ(callbacks.load(), 1);
  EXPECT_FALSE(context->is_valid());
}

TEST(SleepFor, ShutdownFromAnotherThreadWakesASleeper)
{
  auto context = initialised_context();
  // entered is set just before sleep_for is called, so the main thread may shut down either before
  // or after the sleeper starts waiting. Both orders must end the sleep with false.
  std::atomic<bool> entered{false};
  // The sleeper writes result, and the main thread reads it only after join, which orders the two
  // accesses.
  std::optional<bool> result;
  std::thread sleeper([&] {
    entered = true;
    result = context->sleep_for(std::chrono::hours(1));
  });
  while (!entered) {
    std::this_thread::yield();
  }
  // Whether the sleeper is already waiting or not, shutdown ends its sleep.
  context->shutdown("wake up");
  sleeper.join();
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(*result);
  // Sleeping on a context already shut down returns at once.
  EXPECT_FALSE(context->sleep_for(std::chrono::hours(1)));
}

// An uninterrupted sleep returns true. One nanosecond keeps the test quick.
TEST(SleepFor, CompletesWhenNotInterrupted)
{
  auto context = initialised_context();
  EXPECT_TRUE(context->sleep_for(std::chrono::nanoseconds(1)));
  context->shutdown("test done");
}

// Each case sets ROS_DOMAIN_ID for one init. Unset and empty values both give 0, and decimal and
// "0x" hex forms parse. Trailing text after a number is dropped. Non-numeric text and values
// beyond the range make init throw, and what holds the expected message.
TEST(InitEnvironment, DomainId)
{
  struct Case
  {
    std::optional<std::string> value;
    std::optional<std::size_t> domain;  // nullopt: init fails
    std::string what;
  };
  for (const Case & c :
       {Case{std::nullopt, 0, ""}, Case{"", 0, ""}, Case{"42", 42, ""}, Case{"0x10", 16, ""},
        Case{"5abc", 5, ""},  // trailing text after a number is ignored
        Case{
          "abc", std::nullopt,
          "failed to initialize rcl: ROS_DOMAIN_ID is not an integral "
          "number, at ./src/rcl/domain_id.c:49"},
        Case{
          "99999999999999999999999", std::nullopt,
          "failed to initialize rcl: ROS_DOMAIN_ID is "
          "out of range, at ./src/rcl/domain_id.c:53"}}) {
    // env restores ROS_DOMAIN_ID at the end of each iteration, so one case's value never reaches
    // the next case.
    ScopedEnv env("ROS_DOMAIN_ID", c.value);
    if (c.domain) {
      auto context = initialised_context();
      EXPECT_EQ(context->get_domain_id(), *c.domain) << c.value.value_or("<unset>");
      context->shutdown("test done");
    } else {
      try {
        // The returned context is discarded. Reaching FAIL means the invalid value was accepted.
        initialised_context();
        FAIL() << *c.value;
      } catch (const rclcpp::exceptions::RCLError & e) {
        EXPECT_EQ(std::string(e.what()), c.what);
      }
    }
  }
  // A domain id set in InitOptions takes precedence over the environment: the variable says 7, the
  // options say 3, and 3 is reported.
  ScopedEnv env("ROS_DOMAIN_ID", "7");
  rclcpp::InitOptions options;
  options.set_domain_id(3);
  EXPECT_EQ(initialised_context(options)->get_domain_id(), 3u);
}

TEST(InitEnvironment, DiscoveryRangeAndStaticPeers)
{
  // Kept unset for the whole test, so that only ROS_AUTOMATIC_DISCOVERY_RANGE decides the range.
  ScopedEnv localhost("ROS_LOCALHOST_ONLY", std::nullopt);
  struct Case
  {
    std::optional<std::string> range;
    qz_rcl::DiscoveryRange expected;
    std::vector<std::string> peers;
  };
  // The empty segment between the two semicolons is dropped, so every case that reads peers
  // expects exactly two.
  ScopedEnv peers("ROS_STATIC_PEERS", "127.0.0.2;;127.0.0.3");
  for (const Case & c :
       {Case{std::nullopt, qz_rcl::DiscoveryRange::Subnet, {"127.0.0.2", "127.0.0.3"}},
        Case{"LOCALHOST", qz_rcl::DiscoveryRange::Localhost, {"127.0.0.2", "127.0.0.3"}},
        Case{"SYSTEM_DEFAULT", qz_rcl::DiscoveryRange::SystemDefault, {"127.0.0.2", "127.0.0.3"}},
        Case{"OFF", qz_rcl::DiscoveryRange::Off, {}},  // peers not read when off
        Case{"localhost", qz_rcl::DiscoveryRange::Localhost, {"127.0.0.2", "127.0.0.3"}}}) {
    // stderr is captured around init because an invalid range value is reported there.
    ScopedEnv range("ROS_AUTOMATIC_DISCOVERY_RANGE", c.range);
    ::testing::internal::CaptureStderr();
    auto context = initialised_context();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(context->get_rcl_context()->discovery_range, c.expected)
      << c.range.value_or("<unset>");
    EXPECT_EQ(context->get_rcl_context()->static_peers, c.peers);
    // Lowercase "localhost" does not match the valid value. It still yields Localhost, and the
    // warning says so.
    if (c.range == "localhost") {  // values are case-sensitive
      EXPECT_NE(
        err.find("] [rcl]: Invalid value 'localhost' specified for "
                 "'ROS_AUTOMATIC_DISCOVERY_RANGE', assuming localhost only\n"),
        std::string::npos)
        << err;
    }
    context->shutdown("test done");
  }
}

// An absolute enclave given with "-e" is stored exactly as given. A relative name, a name with a
// trailing slash and an empty name each make init throw with the validator's message and index.
TEST(InitEnvironment, Enclave)
{
  const char * good[] = {"prog", "--ros-args", "-e", "/secure/robot"};
  auto context = std::make_shared<rclcpp::Context>();
  context->init(4, good);
  EXPECT_EQ(context->get_rcl_context()->enclave, "/secure/robot");
  context->shutdown("test done");

  struct Case
  {
    const char * enclave;
    std::string what;
  };
  for (const Case & c :
       {Case{
          "relative",
          "Enclave name is not valid: 'context name must be absolute, it must lead "
          "with a '/''. Invalid index: 0"},
        Case{
          "/bad/",
          "Enclave name is not valid: 'context name must not end with a '/', unless "
          "only a '/''. Invalid index: 4"},
        Case{
          "", "Enclave name is not valid: 'context name must not be empty'. Invalid index: 0"}}) {
    // "--enclave" is used here in place of "-e". argc 4 matches the array.
    const char * argv[] = {"prog", "--ros-args", "--enclave", c.enclave};
    try {
      std::make_shared<rclcpp::Context>()->init(4, argv);
      FAIL() << c.enclave;
    } catch (const rclcpp::exceptions::RCLError & e) {
      // The index is the position where validation failed: 0 for a missing leading slash or an
      // empty name, and 4 for the final slash of "/bad/".
      EXPECT_EQ(
        std::string(e.what()), "failed to initialize rcl: " + c.what + ", at ./src/rcl/init.c:286");
    }
  }
}

// A second live context only warns that logging was initialised again. Once every context is shut
// down, the next init configures logging again without a warning.
TEST(InitLogging, ASecondLiveContextOnlyWarns)
{
  auto first = initialised_context();
  ::testing::internal::CaptureStderr();
  auto second = initialised_context();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("] [rclcpp]: logging was initialized more than once\n"), std::string::npos);
  second->shutdown("test done");
  first->shutdown("test done");
  // With both gone, the next init configures logging again, silently.
  ::testing::internal::CaptureStderr();
  auto third = initialised_context();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  third->shutdown("test done");
}

TEST(InitLogging, LogLevelArgumentsApplyToTheConsole)
{
  // "name:=level" sets the level of that logger, and its child "initlog.quiet.child" inherits the
  // level through the dotted hierarchy.
  const char * argv[] = {"prog", "--ros-args", "--log-level", "initlog.quiet:=error"};
  auto context = std::make_shared<rclcpp::Context>();
  context->init(4, argv);
  EXPECT_EQ(qz_rcl::logger_effective_level("initlog.quiet.child"), qz_rcl::LogSeverity::Error);
  context->shutdown("test done");
}

// While the context lives, "--disable-stdout-logs" suppresses console output even for errors.
// After shutdown, the same call prints on stderr again.
TEST(InitLogging, DisabledConsoleComesBackAfterShutdown)
{
  const char * argv[] = {"prog", "--ros-args", "--disable-stdout-logs"};
  auto context = std::make_shared<rclcpp::Context>();
  context->init(3, argv);
  // An empty location is enough, because the checks look only at the name and the message.
  const qz_rcl::LogRecordLocation location{"", "", 0};
  ::testing::internal::CaptureStderr();
  qz_rcl::log_message(&location, qz_rcl::LogSeverity::Error, "quiet", "hidden");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  context->shutdown("test done");
  ::testing::internal::CaptureStderr();
  qz_rcl::log_message(&location, qz_rcl::LogSeverity::Error, "quiet", "shown");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("] [quiet]: shown\n"), std::string::npos);
}

}  // namespace
