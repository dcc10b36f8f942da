// The compile-time cut-off of the logging macros.
#define RCLCPP_LOG_MIN_SEVERITY RCLCPP_LOG_MIN_SEVERITY_WARN
#include "rclcpp/logging.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(LoggingMacros, BelowTheCompileTimeMinimumNothingIsEvaluated)
{
  const rclcpp::Logger logger = rclcpp::get_logger("min_severity");
  int evaluated = 0;
  ::testing::internal::CaptureStderr();
  RCLCPP_INFO(logger, "info %d", ++evaluated);
  RCLCPP_INFO_STREAM(logger, "stream " << ++evaluated);
  RCLCPP_WARN(logger, "warn %d", ++evaluated);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Only the WARN call evaluates its arguments. The two INFO calls fall below the compile-time
  // WARN minimum, so their increments never run, the count stays at 1, and the warn record prints
  // 1.
  EXPECT_EQ(evaluated, 1);
  EXPECT_EQ(err.find("info"), std::string::npos);
  EXPECT_NE(err.find("] [min_severity]: warn 1\n"), std::string::npos) << err;
}

}  // namespace
