// Every batch of the captured scenarios (traces/*.trace, made from real zenoh-pico traffic and
// annotated by an independent decoder) decodes to exactly the annotated messages, and
// re-encoding what was decoded gives back the captured bytes.
//
// Byte-exact re-encoding holds for every decoded batch except those carrying an unknown
// optional extension: such extensions are skipped on decode, so they cannot come back.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "describe.hpp"
#include "protocol/codec.hpp"
#include "trace_data.hpp"

namespace zenoh::proto {
namespace {

using test::Batch;

const std::regex kUnknownOptionalExt{R"( unknown-optional ext\{[^}]*\}=\S+ \(hdr 0x[0-9a-f]{2}\))"};

class CapturedTrace : public ::testing::TestWithParam<const char*> {};

TEST_P(CapturedTrace, DecodesAsAnnotatedAndReencodesToTheSameBytes) {
  const std::vector<Batch> batches = test::load_trace(GetParam());
  ASSERT_FALSE(batches.empty());
  std::vector<TransportMessage> msgs;
  Bytes reencoded;
  for (const Batch& batch : batches) {
    SCOPED_TRACE(batch.where + " " + test::hex(batch.bytes));
    ASSERT_FALSE(batch.expected.empty());
    msgs.clear();
    const Status st = decode_batch(batch.bytes, msgs);

    if (!batch.decodes()) {
      ASSERT_FALSE(st.ok());
      EXPECT_NE(batch.expected.front().find("unknown MANDATORY extension"), std::string::npos);
      EXPECT_EQ(st.error().kind, ErrorKind::UnknownMandatoryExtension) << st.error().message();
      continue;
    }
    ASSERT_TRUE(st.ok()) << st.error().message();

    bool skipped_ext = false;
    std::vector<std::string> expected;
    for (const std::string& text : batch.expected) {
      const std::string stripped = std::regex_replace(text, kUnknownOptionalExt, "");
      skipped_ext |= stripped != text;
      expected.push_back(stripped);
    }
    std::vector<std::string> actual;
    for (const TransportMessage& m : msgs)
      for (std::string& text : test::describe(m)) actual.push_back(std::move(text));
    EXPECT_EQ(actual, expected);

    reencoded.clear();
    for (const TransportMessage& m : msgs) ASSERT_TRUE(encode(m, reencoded).ok());
    if (skipped_ext) {
      EXPECT_LT(reencoded.size(), batch.bytes.size());
    } else {
      EXPECT_EQ(test::hex(reencoded), test::hex(batch.bytes));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CapturedTrace, ::testing::ValuesIn(test::kScenarios),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace zenoh::proto
