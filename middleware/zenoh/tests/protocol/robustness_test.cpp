// Malformed input from an untrusted peer: every failure is an error value of the right kind,
// nothing is read past a length, and damaged captured batches never crash the decoder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "describe.hpp"
#include "protocol/codec.hpp"
#include "trace_data.hpp"

namespace zenoh::proto {
namespace {

using test::hex;
using test::unhex;

struct BadBatch {
  const char* what;
  const char* wire;
  ErrorKind kind;
};

const BadBatch kBadBatches[] = {
    {"unknown transport id", "08", ErrorKind::UnknownMessage},
    {"JOIN (multicast only)", "070901", ErrorKind::Unsupported},
    {"frame followed by a non-message byte",
     "2500"
     "10",
     ErrorKind::UnknownMessage},
    {"push carrying a QUERY",
     "2500"
     "1d00"
     "03",
     ErrorKind::UnknownMessage},
    {"unknown declaration",
     "2500"
     "1e1b",
     ErrorKind::UnknownMessage},
    {"suffix longer than the batch",
     "2500"
     "7d000e64",
     ErrorKind::Truncated},
    {"payload of 2^32-1 bytes announced",
     "2500"
     "1d00"
     "01ffffffff0f0801",
     ErrorKind::Truncated},
    {"payload length above u32",
     "2500"
     "1d00"
     "01808080801008",
     ErrorKind::Overflow},
    {"request id above u32",
     "2500"
     "1c8080808010"
     "0003",
     ErrorKind::Overflow},
    {"scope above u16",
     "2500"
     "1d808004"
     "0100",
     ErrorKind::Overflow},
    {"node id above u16",
     "2500"
     "9d00"
     "33808004"
     "0100",
     ErrorKind::Overflow},
    {"query target out of range",
     "2500"
     "9c0100"
     "3403"
     "03",
     ErrorKind::InvalidValue},
    {"timestamp id of 17 bytes",
     "2500"
     "1d00"
     "210111",
     ErrorKind::Overflow},
    {"timestamp id of 0 bytes",
     "2500"
     "1d00"
     "21010000",
     ErrorKind::InvalidValue},
    {"network oam with reserved body encoding",
     "2500"
     "7f01",
     ErrorKind::InvalidValue},
    {"empty undeclare key extension",
     "2500"
     "1e"
     "8301"
     "5f00",
     ErrorKind::Truncated},
    {"query body with a cut encoding",
     "2500"
     "1c0100"
     "83"
     "430180",
     ErrorKind::Truncated},
    // The responder id claims 16 id bytes; its extension holds 1. The bytes after the
    // extension must not be taken for the rest of the id.
    {"responder id longer than its extension",
     "2500"
     "9b0100"
     "4302f0aa"
     "0400000000000000000000000000000000",
     ErrorKind::Truncated},
    {"INIT whatami 0b11", "010903aa", ErrorKind::InvalidValue},
    {"INIT zid cut short", "0109f1aabb", ErrorKind::Truncated},
    {"INIT size params cut short", "410901aa0a00", ErrorKind::Truncated},
    {"INIT ack cookie longer than the batch", "210901aa05aa", ErrorKind::Truncated},
    {"OPEN lease in seconds overflowing u64 ms", "42ffffffffffffffffff0000", ErrorKind::Overflow},
    {"CLOSE without reason", "23", ErrorKind::Truncated},
    {"unknown mandatory INIT extension",
     "810901aa"
     "1f",
     ErrorKind::UnknownMandatoryExtension},
    {"unknown mandatory FRAME extension",
     "a500"
     "3201",
     ErrorKind::UnknownMandatoryExtension},
    {"unknown mandatory declaration extension",
     "2500"
     "1e"
     "820100"
     "1e",
     ErrorKind::UnknownMandatoryExtension},
    {"unknown mandatory QUERY extension",
     "2500"
     "1c0100"
     "83"
     "17",
     ErrorKind::UnknownMandatoryExtension},
    {"SHM payload marker on PUT",
     "2500"
     "1d00"
     "81"
     "12"
     "0100",
     ErrorKind::UnknownMandatoryExtension},
    {"reserved extension encoding", "8461", ErrorKind::InvalidValue},
};

// Only the error kind is compared, not the offset; the message text is printed on a mismatch, and
// the trace carries the label and the hex so a failing row can be found in the table.
TEST(MalformedBatch, FailsWithTheExpectedKind) {
  for (const BadBatch& c : kBadBatches) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.wire);
    std::vector<TransportMessage> msgs;
    const Status st = decode_batch(unhex(c.wire), msgs);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().kind, c.kind) << st.error().message();
  }
}

// The two one-byte keep-alives at bytes 0 and 1 decode; the unknown id at byte 2 stops the batch.
// So decode_batch keeps the messages it has already appended to msgs when it fails, and the error
// offset counts from the start of the batch.
TEST(MalformedBatch, MessagesBeforeTheFailureAreKeptAndTheOffsetPointsAtIt) {
  std::vector<TransportMessage> msgs;
  const Status st = decode_batch(unhex("04"
                                       "04"
                                       "08"),
                                 msgs);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().offset, 2u);
  EXPECT_EQ(msgs.size(), 2u);
  EXPECT_EQ(st.error().message(), "unknown message id in transport message at byte 2");
}

// decode_network_message treats its whole input as one message. Two messages leave bytes over,
// giving TrailingBytes. An empty input gives Truncated. A single message succeeds.
TEST(MalformedBatch, ReassembledFragmentMustBeExactlyOneMessage) {
  EXPECT_EQ(decode_network_message(unhex("1a01"
                                         "1a02"))
                .error()
                .kind,
            ErrorKind::TrailingBytes);
  EXPECT_EQ(decode_network_message({}).error().kind, ErrorKind::Truncated);
  EXPECT_TRUE(decode_network_message(unhex("1a01")).ok());
}

// Every prefix of every captured batch either fails or decodes to messages that encode back
// to exactly that prefix: a cut batch is never read as different data.
TEST(DamagedCaptures, TruncatedBatchesNeverDecodeIntoSomethingElse) {
  // Counts the prefixes that fail. The final check needs more than 1000 across all scenarios,
  // which shows the loop really cut batches at places the decoder must refuse.
  std::size_t rejected = 0;
  for (const char* scenario : test::kScenarios) {
    for (const test::Batch& batch : test::load_trace(scenario)) {
      // Only batches that decode in full are cut, so any failure on a prefix comes from the cut
      // alone.
      if (!batch.decodes()) continue;
      // len runs from 0 to size-1: the empty prefix is tried and the full batch is not.
      for (std::size_t len = 0; len < batch.bytes.size(); ++len) {
        const ByteView prefix = ByteView(batch.bytes).first(len);
        std::vector<TransportMessage> msgs;
        if (!decode_batch(prefix, msgs).ok()) {
          ++rejected;
          continue;
        }
        // Re-encoding and comparing bytes, not values, catches a prefix that happens to parse as
        // shorter but different messages. Only byte-for-byte identity passes.
        Bytes again;
        for (const auto& m : msgs) ASSERT_TRUE(encode(m, again).ok());
        ASSERT_EQ(hex(again), hex(prefix)) << scenario << " " << batch.where << " cut to " << len;
      }
    }
  }
  EXPECT_GT(rejected, 1000u);
}

// Each bit of each captured batch flipped in turn: decoding succeeds or fails cleanly, and
// whatever it yields is stable through another encode/decode round.
TEST(DamagedCaptures, BitFlippedBatchesDecodeToStableValuesOrFail) {
  // Flips one bit at a time, for each bit of each byte: 8 × size trials per batch.
  for (const char* scenario : test::kScenarios) {
    for (const test::Batch& batch : test::load_trace(scenario)) {
      for (std::size_t i = 0; i < batch.bytes.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
          // A fresh copy each time, so only one bit differs from the capture in any trial.
          Bytes damaged = batch.bytes;
          damaged[i] = static_cast<std::uint8_t>(damaged[i] ^ (1u << bit));
          std::vector<TransportMessage> first;
          // A flip that makes decoding fail is accepted. Only flips that still decode are checked
          // further.
          if (!decode_batch(damaged, first).ok()) continue;
          Bytes again;
          for (const auto& m : first) ASSERT_TRUE(encode(m, again).ok()) << scenario << " byte " << i;
          std::vector<TransportMessage> second;
          ASSERT_TRUE(decode_batch(again, second).ok()) << scenario << " byte " << i << " bit " << bit;
          // The second decode is compared with the first decode, not with the damaged bytes. The
          // decoder accepts non-minimal varints, so the re-encoded bytes may differ while the
          // values must not.
          ASSERT_EQ(second, first) << scenario << " byte " << i << " bit " << bit;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zenoh::proto
