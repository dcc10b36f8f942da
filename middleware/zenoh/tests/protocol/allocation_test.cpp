// Heap use of the codec, counted by the allocator replaced in this test binary:
// encoding into a buffer that has grown allocates nothing, and decoding never allocates
// for lengths the input does not back; a failed allocation comes back as an error value.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "counting_allocator.hpp"
#include "describe.hpp"
#include "protocol/codec.hpp"
#include "protocol/stream.hpp"

namespace zenoh::proto {
namespace {

// Snapshots the global counters at construction. The methods return how much was allocated since
// then, so each measurement needs a fresh instance right before the code under test.
struct AllocationCount {
  std::size_t allocations = test::allocation_count();
  std::size_t bytes = test::allocated_bytes();
  std::size_t new_allocations() const { return test::allocation_count() - allocations; }
  std::size_t new_bytes() const { return test::allocated_bytes() - bytes; }
};

TEST(Allocation, CounterSeesAllocations) {
  const AllocationCount before;
  const Bytes probe(16);
  // Constructing a 16-byte Bytes must count as exactly one 16-byte allocation, which shows the
  // replaced allocator is the one being counted.
  EXPECT_EQ(before.new_allocations(), 1u);
  EXPECT_EQ(before.new_bytes(), 16u);
}

TEST(Allocation, EncodingABatchIntoAGrownBufferAllocatesNothing) {
  const ZenohId zid = *ZenohId::from_wire(test::unhex("0102030405060708090a0b0c0d0e0f10"));
  Put put;
  put.encoding = Encoding{Encoding::kApplicationProtobuf, std::nullopt};
  put.attachment = Bytes{1, 2};
  put.source_info = SourceInfo{EntityGlobalId{zid, 1}, 7};
  put.payload = Bytes(1024, 0x42);
  // All four network messages are built before any counting starts, so their own allocations do
  // not appear in the measured rounds.
  const NetworkMessage push = Push{WireExpr{1, "/data/chatter", Mapping::Sender}, {}, put};
  Request req;
  req.id = 9;
  req.key = WireExpr{0, "qz/abc/control/info", Mapping::Receiver};
  req.ext.qos = QoS{0x0d};
  req.ext.timestamp = Timestamp{123456789, zid};
  req.timeout_ms = 10000;
  req.body.body = Value{Encoding{}, Bytes{8, 1}};
  const NetworkMessage request = req;
  const NetworkMessage response = Response{
      9, WireExpr{0, "qz/abc/control/info", Mapping::Receiver}, {}, EntityGlobalId{zid, 0}, Reply{std::nullopt, Put{}}};
  const NetworkMessage declare =
      Declare{3, {}, DeclareQueryable{4, WireExpr{0, "qz/**", Mapping::Receiver}, QueryableInfo{true, 0}}};

  Bytes out;
  // Capacity is reserved once and each round clears the buffer. Every round, the first included,
  // must then encode the whole batch without a single new allocation.
  out.reserve(8192);
  for (int round = 0; round < 3; ++round) {
    out.clear();
    const AllocationCount before;
    const std::size_t start = begin_batch(out);
    ASSERT_TRUE(encode_frame_header(true, 1000 + round, std::nullopt, out).ok());
    for (const NetworkMessage* m : {&push, &request, &response, &declare}) ASSERT_TRUE(encode(*m, out).ok());
    ASSERT_TRUE(encode(TransportMessage{KeepAlive{}}, out).ok());
    ASSERT_TRUE(finish_batch(out, start, 2048).ok());
    EXPECT_EQ(before.new_allocations(), 0u) << "round " << round;
  }
}

// Each input announces a length far larger than the bytes that follow it. Decoding must fail
// without allocating 1 KiB or more.
TEST(Allocation, AnnouncedLengthsWithoutBytesBehindThemAllocateNothingLarge) {
  const char* const inputs[] = {
      "2500"
      "1d00"
      "01ffffffff0f0801",  // PUT payload of 4 GiB - 1
      "2500"
      "1d00"
      "c1"
      "43ffffffffffffffff7f",  // attachment extension of 2^63 bytes
      "e10901aa0a0008ffff03",  // INIT ack cookie of 65535 bytes
      "2500"
      "1c0100"
      "c3ffff03",  // query parameters of 65535 bytes
  };
  for (const char* hex : inputs) {
    SCOPED_TRACE(hex);
    const Bytes batch = test::unhex(hex);
    std::vector<TransportMessage> msgs;
    // The vector is reserved before the snapshot, so its own growth is not mistaken for decoder
    // allocations.
    msgs.reserve(4);
    const AllocationCount before;
    EXPECT_FALSE(decode_batch(batch, msgs).ok());
    EXPECT_LT(before.new_bytes(), 1024u);
  }
}

TEST(Allocation, AFailedAllocationIsAnErrorValueNotAnException) {
  Push push{WireExpr{0, "k", Mapping::Receiver}, {}, Put{}};
  std::get<Put>(push.body).payload = Bytes(4096, 0x11);
  const NetworkMessage msg = push;
  Bytes batch;
  ASSERT_TRUE(encode_frame_header(true, 1, std::nullopt, batch).ok());
  ASSERT_TRUE(encode(msg, batch).ok());

  std::vector<TransportMessage> msgs;
  msgs.reserve(1);
  // From here, any request of 4096 bytes or more throws std::bad_alloc. The 4096-byte payload
  // makes both decoding and re-encoding need a block that large.
  test::fail_allocations_from(4096);
  const Status decoded = decode_batch(batch, msgs);
  Bytes small;
  const Status encoded = encode(msg, small);  // needs a 4 KiB buffer too
  // The limit is lifted before any assertion, so the test framework's own allocations cannot fail.
  test::fail_allocations_from(0);

  ASSERT_FALSE(decoded.ok());
  EXPECT_EQ(decoded.error().kind, ErrorKind::OutOfMemory);
  ASSERT_FALSE(encoded.ok());
  EXPECT_EQ(encoded.error().kind, ErrorKind::OutOfMemory);
  // A failed encode leaves the output buffer empty.
  EXPECT_TRUE(small.empty());
  msgs.clear();
  // With the limit gone, the same batch decodes, showing that the earlier failure came only from
  // the refused allocation.
  EXPECT_TRUE(decode_batch(batch, msgs).ok());
}

}  // namespace
}  // namespace zenoh::proto
