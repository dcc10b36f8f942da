// The protobuf runtime's complaint about ill-formed UTF-8, which a peer can
// cause once per message: written as the runtime writes it, a few a second,
// then a summary.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "ProtobufLog.hpp"
#include "qz_bounded_log/bounded_log.hpp"
#include "qz_test_support/flood.hpp"
#include "qz_zenoh_shared/data_messages.pb.h"

namespace {

using namespace std::chrono_literals;

void ParseIllFormedString() {
  qz_zenoh::String message;
  (void)message.ParseFromString(std::string("\x0A\x02\xC3\x28", 4));
}

TEST(ProtobufLog, FloodsOfIllFormedStringsWriteTheRuntimesLineBounded) {
  // The runtime's own handler first: its line is the line to keep.
  ::testing::internal::CaptureStderr();
  ParseIllFormedString();
  std::string runtime_line = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(runtime_line.find("invalid UTF-8"), std::string::npos) << runtime_line;
  runtime_line.pop_back();  // its '\n'

  BoundProtobufLog();
  const qz_test_support::Flood flood{
      .sent = 2000,
      .line = runtime_line,
      .summary = "[libprotobuf] {} more protobuf runtime messages in the last 10 s"};
  ::testing::internal::CaptureStderr();
  const auto lasted = qz_test_support::send_flood(flood, ParseIllFormedString);
  qz_bounded_log::flush_due(qz_bounded_log::Clock::now() + 10s);
  EXPECT_EQ(qz_test_support::check_flood(::testing::internal::GetCapturedStderr(), flood, lasted),
            "");
}

}  // namespace
