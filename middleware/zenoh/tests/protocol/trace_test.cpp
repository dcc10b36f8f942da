// Every batch of the captured scenarios (traces/*.trace, made from real zenoh-pico traffic and
// annotated by an independent decoder) decodes to exactly the annotated messages, and
// re-encoding what was decoded gives back the captured bytes.
//
// Byte-exact re-encoding holds for every decoded batch except those carrying an unknown
// optional extension: such extensions are skipped on decode, so they cannot come back.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "describe.hpp"
#include "protocol/codec.hpp"

namespace zenoh::proto {
namespace {

struct Batch {
  std::string where;  // "<t> <stream> <dir>"
  Bytes bytes;
  std::vector<std::string> expected;
};

std::vector<Batch> load_trace(const std::string& name) {
  std::ifstream in(std::string(QZ_TRACE_DIR) + "/" + name + ".trace");
  if (!in) throw std::runtime_error("cannot open trace " + name);
  std::vector<Batch> batches;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("batch ", 0) == 0) {
      std::istringstream cols(line.substr(6));
      std::string t, stream, dir, hexdata;
      cols >> t >> stream >> dir >> hexdata;
      batches.push_back({t + " " + stream + " " + dir, test::unhex(hexdata), {}});
    } else if (line.rfind("  ", 0) == 0 && !batches.empty()) {
      batches.back().expected.push_back(line.substr(2));
    }
  }
  return batches;
}

const std::regex kUnknownOptionalExt{R"( unknown-optional ext\{[^}]*\}=\S+ \(hdr 0x[0-9a-f]{2}\))"};

class CapturedTrace : public ::testing::TestWithParam<const char*> {};

TEST_P(CapturedTrace, DecodesAsAnnotatedAndReencodesToTheSameBytes) {
  const std::vector<Batch> batches = load_trace(GetParam());
  ASSERT_FALSE(batches.empty());
  std::vector<TransportMessage> msgs;
  Bytes reencoded;
  for (const Batch& batch : batches) {
    SCOPED_TRACE(batch.where + " " + test::hex(batch.bytes));
    ASSERT_FALSE(batch.expected.empty());
    msgs.clear();
    const Status st = decode_batch(batch.bytes, msgs);

    if (batch.expected.front().rfind("DECODE ERROR", 0) == 0) {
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

INSTANTIATE_TEST_SUITE_P(
    Scenarios, CapturedTrace,
    ::testing::Values("a_handshake_close", "b1_client_sub_peer_put", "b2_peer_sub_client_put",
                      "c1_client_get_peer_queryable", "c2_peer_get_client_queryable_complete",
                      "d1_client_get_peer_reply_err", "e_keepalive_idle", "f_client_token_and_delete",
                      "g_client_delete", "h_peer_connects_to_peer", "i_pico_clients_vs_notes_peer",
                      "j_probe_pico_listener", "k_client_publisher_interest", "l_client_querier_interest",
                      "m_client_liveliness_sub_get", "n_pico_pub_querier_vs_notes_peer",
                      "o_client_put_with_timestamp"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace zenoh::proto
