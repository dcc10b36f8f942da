// Length-prefixed batches on the TCP stream: cutting, accumulation across reads, and writing.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "describe.hpp"
#include "protocol/stream.hpp"
#include "trace_data.hpp"

namespace zenoh::proto {
namespace {

using test::hex;
using test::unhex;

// The prefix is a 2-byte little-endian body length. "010004" has length 1, so the body is "04" and
// 3 bytes are consumed. "0108" reads as 0x0801 = 2049.
TEST(CutBatch, WaitsForWholeBatchesAndRejectsBadLengths) {
  struct Case {
    const char* stream;
    std::size_t max_batch;
    std::optional<const char*> batch;  // nullopt: need more bytes
    bool bad = false;
  };
  // "05" holds only half a prefix. "05000102" announces 5 body bytes but has 2. A zero length is
  // an error, not an empty batch.
  const Case cases[] = {
      {"", kMaxBatchSize, std::nullopt},
      {"05", kMaxBatchSize, std::nullopt},
      {"05000102", kMaxBatchSize, std::nullopt},
      {"010004", kMaxBatchSize, "04"},
      {"0200230004", kMaxBatchSize, "2300"},  // a second batch behind it is left alone
      {"0000", kMaxBatchSize, std::nullopt, true},
      {"0108", 2048, std::nullopt, true},     // 2049 > negotiated 2048, rejected before it arrives
      {"ffff", kMaxBatchSize, std::nullopt},  // 65535 is legal; just incomplete
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stream);
    const Bytes stream = unhex(c.stream);
    // An ok result with no value means "wait for more bytes". Only a bad length is an error.
    auto cut = cut_batch(stream, c.max_batch);
    if (c.bad) {
      ASSERT_FALSE(cut.ok());
      EXPECT_EQ(cut.error().kind, ErrorKind::BadBatchLength);
      continue;
    }
    ASSERT_TRUE(cut.ok());
    ASSERT_EQ(cut->has_value(), c.batch.has_value());
    if (c.batch) {
      EXPECT_EQ(hex((*cut)->batch), *c.batch);
      // For "0200230004" this gives 2 + 2 = 4, leaving "0004" for the next call.
      EXPECT_EQ((*cut)->consumed, 2 + (*cut)->batch.size());
    }
  }
}

// The captured batches are re-prefixed into one stream, then fed to a reader in fixed-size pieces.
// Feeding alternates between prepare/commit and append, so both input paths are covered.
TEST(BatchReader, ReassemblesACapturedStreamFedInAwkwardPieces) {
  const auto batches = test::load_trace("i_pico_clients_vs_notes_peer");
  Bytes stream;
  for (const auto& b : batches) {
    // begin_batch reserves the prefix and finish_batch fills it with the body length written
    // since.
    const std::size_t start = begin_batch(stream);
    stream.insert(stream.end(), b.bytes.begin(), b.bytes.end());
    ASSERT_TRUE(finish_batch(stream, start).ok());
  }
  // With 1-byte pieces every prefix is split across two feeds. With 5000-byte pieces one feed
  // holds several whole batches.
  for (std::size_t piece : {1u, 2u, 7u, 64u, 5000u}) {
    SCOPED_TRACE(piece);
    BatchReader reader;
    std::vector<Bytes> got;
    bool use_prepare = false;
    for (std::size_t pos = 0; pos < stream.size(); pos += piece) {
      const std::size_t n = std::min(piece, stream.size() - pos);
      if (use_prepare) {
        // Asking for 3 bytes more than are committed checks that uncommitted space never becomes
        // data.
        auto space = reader.prepare(n + 3);  // the socket read returns less than asked
        std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(pos), n, space.begin());
        reader.commit(n);
      } else {
        reader.append(ByteView(stream).subspan(pos, n));
      }
      use_prepare = !use_prepare;
      // Every complete batch is drained after each feed; an empty result means the rest is
      // incomplete.
      for (;;) {
        auto next = reader.next();
        ASSERT_TRUE(next.ok()) << next.error().message();
        if (!*next) break;
        got.emplace_back((*next)->begin(), (*next)->end());
      }
    }
    ASSERT_EQ(got.size(), batches.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], batches[i].bytes);
    // Once the last batch is taken, no leftover bytes remain buffered.
    EXPECT_EQ(reader.buffered(), 0u);
  }
}

// After "010004" is taken, "0000" sits at offset 3. Each later next() reports the same error at
// the same offset, so the good batch behind it is never returned.
TEST(BatchReader, ABadLengthStaysAnErrorAndIsNotSkipped) {
  BatchReader reader(2048);
  reader.append(
      unhex("010004"
            "0000"
            "010004"));
  auto first = reader.next();
  ASSERT_TRUE(first.ok() && *first);
  for (int i = 0; i < 2; ++i) {
    auto bad = reader.next();
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().kind, ErrorKind::BadBatchLength);
    EXPECT_EQ(bad.error().offset, 3u);
  }
}

TEST(FinishBatch, WritesTheLittleEndianLengthOrRefusesAndRestores) {
  Bytes out{0xaa};
  std::size_t start = begin_batch(out);
  out.insert(out.end(), 300, 0x04);
  ASSERT_TRUE(finish_batch(out, start).ok());
  // 300 = 0x012c, written low byte first after the existing 0xaa.
  EXPECT_EQ(hex(ByteView(out).first(3)), "aa2c01");

  Bytes empty{0xaa};
  start = begin_batch(empty);
  // An empty body is refused and the reserved prefix is removed again.
  EXPECT_EQ(finish_batch(empty, start).error().kind, ErrorKind::EncodeLimit);
  EXPECT_EQ(empty, Bytes{0xaa});

  Bytes oversize;
  start = begin_batch(oversize);
  oversize.insert(oversize.end(), 2049, 0x04);
  EXPECT_EQ(finish_batch(oversize, start, 2048).error().kind, ErrorKind::EncodeLimit);
  // 2049 bytes exceed the 2048 limit, so the buffer is cut back to where the batch began.
  EXPECT_TRUE(oversize.empty());

  Bytes too_long_for_u16;
  start = begin_batch(too_long_for_u16);
  too_long_for_u16.insert(too_long_for_u16.end(), 65536, 0x04);
  // Even with a 1 MiB limit, 65536 cannot be written in a 2-byte length.
  EXPECT_EQ(finish_batch(too_long_for_u16, start, 1u << 20).error().kind, ErrorKind::EncodeLimit);
}

// Writing is strict where reading is lenient: the prefix and the body together fit the
// agreed size, while a body of the whole size is still read.
TEST(FinishBatch, ThePrefixCountsInsideTheBatchSize) {
  struct Case {
    std::size_t batch_size;
    std::size_t body;
    bool written;
  };
  // 2 + 62 = 64 fits a 64-byte batch and 2 + 63 does not. A 65535-byte body fails both the sum and
  // nothing else.
  for (const Case& c : {Case{64, 62, true}, Case{64, 63, false}, Case{2048, 2046, true}, Case{2048, 2047, false},
                        Case{65535, 65533, true}, Case{65535, 65534, false}, Case{65535, 65535, false}}) {
    SCOPED_TRACE(std::to_string(c.batch_size) + " / " + std::to_string(c.body));
    Bytes out;
    const std::size_t start = begin_batch(out);
    out.insert(out.end(), c.body, 0x04);
    EXPECT_EQ(finish_batch(out, start, c.batch_size).ok(), c.written);
    if (!c.written) continue;
    auto cut = cut_batch(out, c.batch_size);
    ASSERT_TRUE(cut.ok() && cut->has_value());
    EXPECT_EQ((*cut)->batch.size(), c.body);
  }
  // 0x0800 = 2048: the reader takes a body equal to the batch size, which the writer would refuse.
  Bytes whole_size{0x00, 0x08};
  whole_size.insert(whole_size.end(), 2048, 0x04);
  auto cut = cut_batch(whole_size, 2048);
  ASSERT_TRUE(cut.ok() && cut->has_value());
  EXPECT_EQ((*cut)->batch.size(), 2048u);
}

}  // namespace
}  // namespace zenoh::proto
