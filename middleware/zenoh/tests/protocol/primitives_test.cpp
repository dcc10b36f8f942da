// Varints, bounded fields and extension chains: the building blocks every message relies on.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "describe.hpp"
#include "protocol/extensions.hpp"
#include "protocol/primitives.hpp"

namespace zenoh::proto {
namespace {

using test::hex;
using test::unhex;

struct VarintCase {
  std::uint64_t value;
  const char* wire;
};

// Values from the protocol notes plus the 8/9-byte boundary where the last byte keeps 8 bits.
const VarintCase kVarints[] = {
    {0, "00"},
    {127, "7f"},
    {128, "8001"},
    {3000, "b817"},
    {10000, "904e"},
    {0xFFFFFFFFull, "ffffffff0f"},
    {(1ull << 56) - 1, "ffffffffffffff7f"},
    {1ull << 56,
     "8080808080808080"
     "01"},
    {0x6b22182e208e25c9ull, "c9cbb884e28586916b"},  // captured timestamp
    {0xFFFFFFFFFFFFFFFFull, "ffffffffffffffffff"},
};

TEST(Varint, EncodesMinimallyAndDecodesBack) {
  for (const auto& c : kVarints) {
    SCOPED_TRACE(c.wire);
    Bytes out;
    put_zint(out, c.value);
    EXPECT_EQ(hex(out), c.wire);
    EXPECT_EQ(zint_size(c.value), out.size());

    Reader r(out);
    auto v = r.zint("v");
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(*v, c.value);
    EXPECT_TRUE(r.empty());
  }
}

TEST(Varint, NinthByteCarriesEightBitsAndEndsTheValue) {
  // A high bit in the ninth byte is data, not a continuation: the tenth byte is left unread.
  const Bytes wire = unhex("80808080808080808001");
  Reader r(wire);
  auto v = r.zint("v");
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(*v, 0x80ull << 56);
  EXPECT_EQ(r.remaining(), 1u);
}

TEST(Varint, EveryTruncationIsReported) {
  for (const auto& c : kVarints) {
    const Bytes wire = unhex(c.wire);
    for (std::size_t len = 0; len < wire.size(); ++len) {
      Reader r(ByteView(wire).first(len));
      auto v = r.zint("field");
      ASSERT_FALSE(v.ok()) << c.wire << " cut to " << len;
      EXPECT_EQ(v.error().kind, ErrorKind::Truncated);
    }
  }
}

TEST(Varint, NonMinimalFormsAreAccepted) {
  const Bytes wire = unhex(
      "8000"
      "ff00");
  Reader r(wire);
  EXPECT_EQ(*r.zint("a"), 0u);
  EXPECT_EQ(*r.zint("b"), 127u);
}

TEST(Varint, BoundedFieldsRejectValuesAboveTheirType) {
  const Bytes u16_over = unhex("808004");  // 65536
  const Bytes u16_max = unhex("ffff03");   // 65535
  const Bytes u32_over = unhex("8080808010");
  Reader a(u16_over), b(u16_max), c(u32_over);
  auto va = a.zint_as<std::uint16_t>("scope");
  ASSERT_FALSE(va.ok());
  EXPECT_EQ(va.error().kind, ErrorKind::Overflow);
  EXPECT_EQ(va.error().offset, 0u);
  EXPECT_EQ(*b.zint_as<std::uint16_t>("scope"), 65535u);
  EXPECT_EQ(c.zint_as<std::uint32_t>("id").error().kind, ErrorKind::Overflow);
}

TEST(Slice, LengthIsCheckedAgainstWhatRemainsAndTheFieldBound) {
  // Length 2^40 with only 2 bytes behind it: refused before anything is allocated.
  const Bytes huge = unhex("8080808080200102");
  Reader r1(huge);
  EXPECT_EQ(r1.zslice("payload", kMaxU64).error().kind, ErrorKind::Truncated);

  const Bytes over_bound = unhex(
      "8002"
      "00");  // 256 > u8 bound
  Reader r2(over_bound);
  EXPECT_EQ(r2.zslice("schema", kMaxU8).error().kind, ErrorKind::Overflow);

  const Bytes exact = unhex("03616263");
  Reader r3(exact);
  auto s = r3.zslice("s", kMaxU16);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(to_string(*s), "abc");
  EXPECT_TRUE(r3.empty());
}

TEST(ZenohIdText, IsTheWireBytesReversed) {
  const Bytes wire = unhex("ddb407339d892d0a25b4cf8bf1e62059");
  auto id = ZenohId::from_wire(wire);
  ASSERT_TRUE(id);
  EXPECT_EQ(id->to_string(), "5920e6f18bcfb4250a2d899d3307b4dd");
  EXPECT_EQ(ZenohId::from_wire(unhex("01"))->to_string(), "01");
  EXPECT_FALSE(ZenohId::from_wire({}));
  EXPECT_FALSE(ZenohId::from_wire(Bytes(17, 1)));
}

// Collects which extensions a handler saw, treating `known_id` as understood.
struct ExtRun {
  Status status;
  std::vector<std::uint8_t> seen;
  std::size_t left;
};

ExtRun run_extensions(const char* wire, std::uint8_t known_id) {
  const Bytes bytes = unhex(wire);
  Reader r(bytes);
  ExtRun run;
  run.status = read_extensions(r, true, "test", [&](const Extension& e) -> Result<bool> {
    run.seen.push_back(e.full_id());
    return e.full_id() == known_id;
  });
  run.left = r.remaining();
  return run;
}

TEST(Extensions, UnknownOptionalOnesAreSkippedWhateverTheirEncoding) {
  // unit 0x0a, z64 0x2b = 300, zbuf 0x4c [3 bytes], then the known one 0x21 ending the chain.
  ExtRun run = run_extensions(
      "8a"
      "abac02"
      "cc03010203"
      "2105"
      "ee",
      0x21);
  ASSERT_TRUE(run.status.ok()) << run.status.error().message();
  EXPECT_EQ(run.seen, (std::vector<std::uint8_t>{0x0a, 0x2b, 0x4c, 0x21}));
  EXPECT_EQ(run.left, 1u);  // the byte after the chain is not touched
}

TEST(Extensions, FailuresAreReportedWithTheirKind) {
  struct Case {
    const char* wire;
    ErrorKind kind;
    std::size_t offset;
  };
  const Case cases[] = {
      {"8a"
       "3b01",
       ErrorKind::UnknownMandatoryExtension, 1},        // PUSH-style unknown mandatory z64
      {"1f", ErrorKind::UnknownMandatoryExtension, 0},  // mandatory unit
      {"6a00", ErrorKind::InvalidValue, 0},             // reserved encoding 0b11
      {"4a05aabb", ErrorKind::Truncated, 1},            // zbuf longer than what remains
      {"2aff", ErrorKind::Truncated, 1},                // z64 cut short
      {"8a", ErrorKind::Truncated, 1},                  // Z bit set, nothing follows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wire);
    ExtRun run = run_extensions(c.wire, 0x21);
    ASSERT_FALSE(run.status.ok());
    EXPECT_EQ(run.status.error().kind, c.kind);
    EXPECT_EQ(run.status.error().offset, c.offset);
  }
}

TEST(Extensions, WriterChainsWithTheMoreBitOnAllButTheLast) {
  Bytes out{0x1d};
  ExtWriter w(out);
  w.z64(0x21, 0x0d);
  ASSERT_TRUE(w.zbuf_with(0x42, [](Bytes& b) -> Status {
                 b.insert(b.end(), 200, 0xaa);  // a two-byte length must be inserted
                 return {};
               }).ok());
  w.unit(0x05);
  finish_extensions(out, 0, w);
  ASSERT_EQ(out.size(), 1u + 2u + 3u + 200u + 1u);
  EXPECT_EQ(hex(ByteView(out).first(6)), "9da10dc2c801");
  EXPECT_EQ(out.back(), 0x05);
}

TEST(ErrorText, NamesKindFieldAndOffset) {
  const Error e{ErrorKind::Truncated, "PUT payload", 17};
  EXPECT_EQ(e.message(), "truncated input in PUT payload at byte 17");
}

}  // namespace
}  // namespace zenoh::proto
