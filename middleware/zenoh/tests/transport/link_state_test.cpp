// Per-link receive state without sockets: which sequence numbers advance a
// stream (with wrap-around), and how fragment chunks are joined or discarded.
#include <gtest/gtest.h>

#include "transport/fragment_assembler.hpp"
#include "transport/sequence.hpp"

namespace {

using zenoh::transport::FragmentAssembler;
using zenoh::transport::SnWindow;

// One sequence-number scenario: bits sets the resolution, initial is the number the window starts
// out expecting, and accepted[i] is the expected answer for offered[i].
struct SnCase {
  const char* name;
  unsigned bits;
  std::uint64_t initial;
  std::vector<std::uint64_t> offered;
  std::vector<bool> accepted;
};

class SnWindowCases : public ::testing::TestWithParam<SnCase> {};

// The numbers go to one window in order, so each answer depends on those accepted before it; the
// whole answer vector is compared at once.
TEST_P(SnWindowCases, AcceptsOnlyForwardSteps) {
  const auto& c = GetParam();
  SnWindow w(c.bits, c.initial);
  std::vector<bool> got;
  for (auto sn : c.offered) got.push_back(w.accept(sn));
  EXPECT_EQ(got, c.accepted);
}

// Trace of HalfRangeAheadIsStale: with 8 bits, 200 is 200 ahead of 0 but only 56 behind it modulo
// 256, so it counts as stale and 1 is still accepted next; likewise 0xFFFFFFFF is one behind an
// initial 0 modulo 2^32, so it is refused and 0 is then taken.
INSTANTIATE_TEST_SUITE_P(
    Table, SnWindowCases,
    ::testing::Values(SnCase{"InOrderFromInitial", 32, 0x1234, {0x1234, 0x1235, 0x1236}, {true, true, true}},
                      SnCase{"DuplicateAndStaleDropped", 32, 10, {10, 10, 9, 11}, {true, false, false, true}},
                      SnCase{"ForwardGapTolerated", 32, 0, {0, 5, 6}, {true, true, true}},
                      SnCase{"WrapsAround8Bit", 8, 254, {254, 255, 0, 1}, {true, true, true, true}},
                      SnCase{"HalfRangeAheadIsStale", 8, 0, {0, 200, 1}, {true, false, true}},
                      SnCase{"InitialZeroWrapsFromMax", 32, 0, {0xFFFFFFFF, 0}, {false, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// in_range admits 0 to 2^bits − 1, so 255 and 0xFFFFFFFF are the largest values the 8- and 32-bit
// windows take.
TEST(SnWindow, RangeFollowsTheResolution) {
  SnWindow w8(8, 0), w32(32, 0);
  EXPECT_TRUE(w8.in_range(255));
  EXPECT_FALSE(w8.in_range(256));
  EXPECT_TRUE(w32.in_range(0xFFFFFFFFull));
  EXPECT_FALSE(w32.in_range(0x100000000ull));
}

// One piece as handed to add: more says further pieces of the same message come after it, and
// follows false models a piece that does not directly follow the previous one, as after a loss.
struct Chunk {
  std::string bytes;
  bool more;
  bool follows;
};

// limit caps the assembled size in bytes; outcomes holds one expected result per chunk, in chunk
// order.
struct AssemblyCase {
  const char* name;
  std::size_t limit;
  std::vector<Chunk> chunks;
  std::vector<FragmentAssembler::Outcome> outcomes;
  std::vector<std::string> messages;  // completed messages, in order
};

class Assembly : public ::testing::TestWithParam<AssemblyCase> {};

// take is called only after Complete, so messages collects exactly the finished messages in the
// order they completed.
TEST_P(Assembly, JoinsOrDiscards) {
  const auto& c = GetParam();
  FragmentAssembler a(c.limit);
  std::vector<FragmentAssembler::Outcome> outcomes;
  std::vector<std::string> messages;
  for (const auto& ch : c.chunks) {
    const auto o = a.add(zenoh::proto::Bytes(ch.bytes.begin(), ch.bytes.end()), ch.more, ch.follows);
    outcomes.push_back(o);
    if (o == FragmentAssembler::Outcome::Complete) {
      auto m = a.take();
      messages.emplace_back(m.begin(), m.end());
    }
  }
  EXPECT_EQ(outcomes, c.outcomes);
  EXPECT_EQ(messages, c.messages);
}

using O = FragmentAssembler::Outcome;
// In TooLargeDroppedThenRecovers the limit is 4: "abc" holds 3 bytes and is pending, adding "de"
// would make 5, so that message is dropped and its last piece "f" is discarded; "ok" then starts a
// new message and completes.
INSTANTIATE_TEST_SUITE_P(
    Table, Assembly,
    ::testing::Values(AssemblyCase{"ThreePieces",
                                   100,
                                   {{"ab", true, true}, {"cd", true, true}, {"e", false, true}},
                                   {O::Pending, O::Pending, O::Complete},
                                   {"abcde"}},
                      AssemblyCase{"SingleUnfragmentedPiece", 100, {{"xyz", false, true}}, {O::Complete}, {"xyz"}},
                      // A lost piece spoils its whole message; the next message is fine.
                      AssemblyCase{"GapDiscardsRestOfMessage",
                                   100,
                                   {{"ab", true, true}, {"ef", true, false}, {"g", false, true}, {"new", false, true}},
                                   {O::Pending, O::Discarded, O::Discarded, O::Complete},
                                   {"new"}},
                      AssemblyCase{"TooLargeDroppedThenRecovers",
                                   4,
                                   {{"abc", true, true}, {"de", true, true}, {"f", false, true}, {"ok", false, true}},
                                   {O::Pending, O::TooLarge, O::Discarded, O::Complete},
                                   {"ok"}}),
    [](const auto& info) { return std::string(info.param.name); });

// After restart the partial "old" is gone, so the completed message holds only the pieces added
// afterwards.
TEST(Assembly, RestartDropsThePartialMessage) {
  FragmentAssembler a(100);
  EXPECT_EQ(a.add(zenoh::proto::Bytes{'o', 'l', 'd'}, true, true), O::Pending);
  a.restart();
  EXPECT_EQ(a.add(zenoh::proto::Bytes{'n'}, true, true), O::Pending);
  EXPECT_EQ(a.add(zenoh::proto::Bytes{'w'}, false, true), O::Complete);
  EXPECT_EQ(a.take(), (zenoh::proto::Bytes{'n', 'w'}));
}

}  // namespace
