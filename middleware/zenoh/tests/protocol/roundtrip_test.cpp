// Messages and fields the captures do not contain, built by hand: each encodes to the bytes
// the protocol notes give (where they give any) and decodes back to an equal value.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "describe.hpp"
#include "protocol/codec.hpp"

namespace zenoh::proto {
namespace {

using test::hex;
using test::unhex;

// The result of from_wire is dereferenced without a check, so callers must pass an id the decoder
// accepts. An empty id or one of 17 bytes is refused.
ZenohId zid_of(const char* wire_hex) { return *ZenohId::from_wire(unhex(wire_hex)); }

// A 16-byte id, reused by several network cases as timestamp, source and responder id.
const ZenohId kZid = zid_of("0102030405060708090a0b0c0d0e0f10");

// Uses EXPECT, not ASSERT, so a failed decode is reported and the test goes on. On an empty result
// it returns a KeepAlive, so the caller's equality check fails instead of front() being read on an
// empty vector.
TransportMessage decode_one_transport(const Bytes& bytes) {
  std::vector<TransportMessage> msgs;
  const Status st = decode_batch(bytes, msgs);
  EXPECT_TRUE(st.ok()) << st.error().message();
  EXPECT_EQ(msgs.size(), 1u);
  return msgs.empty() ? TransportMessage{KeepAlive{}} : msgs.front();
}

struct TransportCase {
  const char* name;
  TransportMessage msg;
  // A null wire means the case only checks that decode(encode(msg)) equals msg.
  const char* wire;  // nullptr: no bytes given, round trip only
};

// Transport messages that are not in the captures. Cases with a wire string check the exact bytes;
// the rest only round trip.
std::vector<TransportCase> transport_cases() {
  Init rust_syn;  // Rust client: S for its MTU-derived batch, QoS, Patch 1
  rust_syn.whatami = WhatAmI::Client;
  rust_syn.zid = zid_of("aabbccddeeff00112233445566778899");
  rust_syn.sizes = SizeParams{0x0a, 65480};
  rust_syn.qos = true;
  rust_syn.patch = 1;

  // Sets the ack flag and each optional Init extension at once. auth gets an empty buffer, so a
  // zero-length extension value must also survive the round trip.
  Init every_ext;
  every_ext.ack = true;
  every_ext.whatami = WhatAmI::Router;
  every_ext.zid = zid_of("07");  // one-byte id: length nibble 0
  every_ext.cookie = {1, 2, 3};
  every_ext.qos = true;
  every_ext.qos_link = 0x1234;
  every_ext.shm = Bytes{9};
  every_ext.auth = Bytes{};
  every_ext.multilink = Bytes{7, 7};
  every_ext.lowlatency = true;
  every_ext.compression = true;
  every_ext.patch = 0;

  // 2500 ms is not a whole number of seconds, so the lease has to go on the wire in milliseconds.
  Open ms_lease;  // not whole seconds: no T flag, lease in milliseconds
  ms_lease.lease_ms = 2500;
  ms_lease.initial_sn = 0x1234;
  ms_lease.cookie = {0xde, 0xad};

  // 0xFFFFFFFF is the largest value a u32 bound allows; the robustness table shows one step above
  // it is refused.
  Open ack_exts;
  ack_exts.ack = true;
  ack_exts.initial_sn = 0xFFFFFFFF;
  ack_exts.qos = true;
  ack_exts.shm = 5;
  ack_exts.auth = Bytes{1};
  ack_exts.multilink = Bytes{};

  // An sn of 300 is above 127, so it takes a two-byte varint; the frame also carries a QoS
  // extension and two network messages.
  Frame best_effort;
  best_effort.reliable = false;
  best_effort.sn = 300;
  best_effort.qos = QoS::make(Priority::RealTime, true);
  best_effort.messages.push_back(ResponseFinal{7, {}});
  best_effort.messages.push_back(Interest{9, InterestMode::Final, {}, std::nullopt, {}});

  Fragment first_chunk;
  first_chunk.more = true;
  first_chunk.sn = 5;
  first_chunk.first = true;
  first_chunk.chunk = {0x1d, 0x00};

  // more is left false here, while first_chunk sets it. drop and a QoS value cover the remaining
  // fragment fields.
  Fragment last_chunk;
  last_chunk.reliable = false;
  last_chunk.sn = 6;
  last_chunk.drop = true;
  last_chunk.qos = QoS{0x01};

  return {
      {"rust init syn", rust_syn,
       "c109f2aabbccddeeff00112233445566778899"
       "0ac8ff"
       "81"
       "2701"},
      {"init ack with every extension", every_ext, nullptr},
      {"open syn lease in ms", ms_lease, "02c413b42402dead"},
      {"open ack with extensions", ack_exts, nullptr},
      {"close link expired", Close{Close::kExpired, false}, "0305"},
      {"keep alive", KeepAlive{}, "04"},
      {"best-effort frame with qos", best_effort,
       "85ac02"
       "3109"
       "1a07"
       "1909"},
      {"first fragment", first_chunk,
       "e605"
       "02"
       "1d00"},
      {"last fragment, drop", last_chunk,
       "8606"
       "b101"
       "03"},
      {"transport oam z64", TransportOam{3, OamBody{OamBody::Kind::Z64, 77, {}}, std::nullopt}, "20034d"},
      {"transport oam with qos", TransportOam{1, OamBody{}, QoS{0x02}}, "80013102"},
  };
}

// Each encoder must append to out. The 0xee byte in front checks that nothing before the append
// point is changed, and it is sliced off before decoding.
TEST(TransportRoundTrip, EncodesToKnownBytesAndDecodesBack) {
  for (const TransportCase& c : transport_cases()) {
    SCOPED_TRACE(c.name);
    Bytes out{0xee};  // encoders append: the byte in front must survive
    ASSERT_TRUE(encode(c.msg, out).ok());
    ASSERT_EQ(out.front(), 0xee);
    const Bytes wire(out.begin() + 1, out.end());
    if (c.wire != nullptr) {
      EXPECT_EQ(hex(wire), c.wire);
    }
    EXPECT_EQ(decode_one_transport(wire), c.msg);
  }
}

// Without size parameters, effective_sizes() supplies a batch size of 65535 and 32-bit frame
// sequence numbers. The decoder leaves init.sizes empty and does not fill it in.
TEST(TransportRoundTrip, InitWithoutSizeParamsMeansTheDefaults) {
  // Rust with an MTU of exactly 65535: no S flag.
  auto msg =
      decode_one_transport(unhex("8109f2aabbccddeeff00112233445566778899"
                                 "812701"));
  const Init& init = std::get<Init>(msg);
  EXPECT_FALSE(init.sizes);
  EXPECT_EQ(init.effective_sizes().batch_size, 65535);
  EXPECT_EQ(init.effective_sizes().frame_sn_bits(), 32u);
  EXPECT_TRUE(init.qos);
  EXPECT_EQ(init.patch, 1u);
}

struct NetworkCase {
  const char* name;
  NetworkMessage msg;
  const char* wire;
};

// Network messages built by hand. Cases without wire bytes check that every optional field the
// struct holds survives encode and decode.
std::vector<NetworkCase> network_cases() {
  Declare rust_keyexpr;  // Rust DECLAREs carry QoS 0x08 (Control + Block)
  rust_keyexpr.ext.qos = QoS{0x08};
  rust_keyexpr.body = DeclareKeyExpr{1, WireExpr{0, "qz/abc", Mapping::Receiver}};

  // interest_id is set, and the key is a scope-2 expression with a suffix, so the undeclare
  // carries both the interest id and the key extension.
  Declare undeclare_token;  // with the mandatory undeclare key extension
  undeclare_token.interest_id = 4;
  undeclare_token.body = UndeclareToken{3, WireExpr{2, "/x", Mapping::Sender}};

  Declare undeclare_queryable;
  // An empty suffix with scope 0 still goes on the wire, so a key with no suffix is covered.
  undeclare_queryable.body = UndeclareQueryable{5, WireExpr{0, "", Mapping::Receiver}};

  Declare queryable_far;
  queryable_far.body = DeclareQueryable{2, WireExpr{0, "a/**", Mapping::Receiver}, QueryableInfo{false, 3}};

  // Sets each optional Put field at once. A 300-byte payload needs a two-byte length prefix.
  Put put;
  put.timestamp = Timestamp{0x6b22182e208e25c9ull, kZid};
  put.encoding = Encoding{Encoding::kCustom, std::string("my/type;v1")};
  put.source_info = SourceInfo{EntityGlobalId{kZid, 9}, 2};
  put.attachment = Bytes{0xca, 0xfe};
  put.payload = Bytes(300, 0x55);
  Push push_all;
  push_all.key = WireExpr{1, "", Mapping::Sender};
  push_all.ext.qos = QoS::make(Priority::DataHigh, false, true);
  push_all.ext.timestamp = Timestamp{42, zid_of("01")};
  push_all.ext.node_id = 3;
  push_all.body = put;

  Del del;
  del.timestamp = Timestamp{1, zid_of("02")};
  del.source_info = SourceInfo{EntityGlobalId{zid_of("03"), 1}, 1};
  del.attachment = Bytes{1};
  // Aggregate order is key, extensions, body; the Del fills the optional fields a delete carries.
  Push push_del{WireExpr{0, "k", Mapping::Receiver}, {}, del};

  Request request;
  // The highest id within the u32 bound, next to the budget, the timeout, an empty text/plain
  // value and the attachment.
  request.id = 0xFFFFFFFF;
  request.key = WireExpr{0, "demo/**", Mapping::Receiver};
  request.target = QueryTarget::AllComplete;
  request.budget = 10;
  request.timeout_ms = 10000;
  request.body.consolidation = static_cast<std::uint64_t>(Consolidation::Latest);
  request.body.source_info = SourceInfo{EntityGlobalId{kZid, 0}, 0};
  request.body.body = Value{Encoding{Encoding::kTextPlain, std::nullopt}, Bytes{}};
  request.body.attachment = Bytes{0xab};

  Response reply_del;
  reply_del.request_id = 2;
  reply_del.key = WireExpr{0, "demo/x", Mapping::Receiver};
  reply_del.body = Reply{static_cast<std::uint64_t>(Consolidation::None), Del{}};

  // No suffix and scope 0 with the sender mapping: the key is default-constructed except for its
  // mapping.
  Response error_reply;  // zenoh-c z_reply_err: scope 0, no suffix
  error_reply.request_id = 1;
  error_reply.key.mapping = Mapping::Sender;  // as zenoh-pico sends it
  error_reply.ext.qos = QoS{0x0d};
  error_reply.responder = EntityGlobalId{kZid, 0};
  error_reply.body = Err{Encoding{Encoding::kTextPlain, std::nullopt}, std::nullopt, Bytes{'n', 'o', 'p', 'e'}};

  // Only the flags in options are set; restriction stays empty, so no key is written.
  Interest unrestricted;  // not restricted: no key on the wire
  unrestricted.id = 1;
  unrestricted.mode = InterestMode::Future;
  unrestricted.options = InterestOptions{true, true, true, true, false};

  // Restricted to a scope id with an empty suffix, so only the id follows the options byte.
  Interest by_receiver_id;
  by_receiver_id.id = 2;
  by_receiver_id.mode = InterestMode::Current;
  by_receiver_id.options.queryables = true;
  by_receiver_id.restriction = WireExpr{5, "", Mapping::Receiver};

  return {
      {"rust declare keyexpr", rust_keyexpr,
       "9e210820010006717a"
       "2f616263"},
      {"undeclare token with key", undeclare_token,
       "3e04"
       "87"
       "03"
       "5f04"
       "03"
       "02"
       "2f78"},
      {"undeclare queryable, key without suffix", undeclare_queryable,
       "1e"
       "85"
       "05"
       "5f02"
       "0000"},
      {"incomplete queryable at distance 3", queryable_far,
       "1e"
       "a4"
       "02"
       "0004612f2a2a"
       "218006"},
      {"push with every extension", push_all, nullptr},
      {"push delete with extensions", push_del, nullptr},
      {"request with every extension", request, nullptr},
      {"reply carrying a delete", reply_del, nullptr},
      {"error reply", error_reply,
       "db0100"
       "a10d"
       "4312f00102030405060708090a0b0c0d0e0f1000"
       "4508046e6f7065"},
      {"interest without restriction", unrestricted,
       "5901"
       "0f"},
      {"interest on a receiver id", by_receiver_id,
       "3902"
       "14"
       "05"},
      {"network oam zbuf", NetworkOam{1, {}, OamBody{OamBody::Kind::ZBuf, 0, {1, 2}}}, "5f01020102"},
  };
}

// Encodes into an empty buffer and decodes with decode_network_message. That call needs the bytes
// to be exactly one message, so an encoder that writes extra bytes fails here.
TEST(NetworkRoundTrip, EncodesToKnownBytesAndDecodesBack) {
  for (const NetworkCase& c : network_cases()) {
    SCOPED_TRACE(c.name);
    Bytes wire;
    ASSERT_TRUE(encode(c.msg, wire).ok());
    if (c.wire != nullptr) {
      EXPECT_EQ(hex(wire), c.wire);
    }
    auto back = decode_network_message(wire);
    ASSERT_TRUE(back.ok()) << back.error().message();
    EXPECT_EQ(*back, c.msg);
  }
}

// Puts all network cases into one reliable frame, sn 0x1234, with no QoS, then a keep-alive.
// decode_batch must end the frame at the transport message id and return exactly two messages.
TEST(NetworkRoundTrip, ManyMessagesInOneFrameBatch) {
  std::vector<NetworkCase> cases = network_cases();
  Bytes batch;
  ASSERT_TRUE(encode_frame_header(true, 0x1234, std::nullopt, batch).ok());
  for (const NetworkCase& c : cases) ASSERT_TRUE(encode(c.msg, batch).ok());
  ASSERT_TRUE(encode(TransportMessage{KeepAlive{}}, batch).ok());  // a transport message after the frame

  std::vector<TransportMessage> msgs;
  ASSERT_TRUE(decode_batch(batch, msgs).ok());
  ASSERT_EQ(msgs.size(), 2u);
  const Frame& frame = std::get<Frame>(msgs[0]);
  EXPECT_EQ(frame.sn, 0x1234u);
  ASSERT_EQ(frame.messages.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(frame.messages[i], cases[i].msg) << cases[i].name;
  EXPECT_TRUE(std::holds_alternative<KeepAlive>(msgs[1]));

  std::vector<NetworkMessage> loose;
  // The frame header is three bytes and the keep-alive one, so the slice holds only the network
  // messages, which must decode to the same list the frame held.
  Bytes only_network(batch.begin() + 3, batch.end() - 1);  // without "25 b4 24" and the keep-alive
  ASSERT_TRUE(decode_network_messages(only_network, loose).ok());
  EXPECT_EQ(loose, frame.messages);
}

// Each case goes past an encoder bound. encode must fail with EncodeLimit and must leave the two
// existing bytes exactly as they were, even when part of the message could already have been
// written.
TEST(EncodeLimits, UnencodableValuesFailAndLeaveTheBufferUntouched) {
  Push bad_encoding;
  std::get<Put>(bad_encoding.body).encoding.id = Encoding::kMaxId + 1;
  Push long_schema;
  std::get<Put>(long_schema.body).encoding.schema = std::string(256, 's');
  Request bad_ts;
  bad_ts.ext.timestamp = Timestamp{1, ZenohId{}};
  Request long_params;
  long_params.body.parameters = std::string(70000, 'p');

  const std::vector<std::pair<const char*, NetworkMessage>> cases = {
      {"suffix over 65535", Push{WireExpr{0, std::string(70000, 'a'), Mapping::Receiver}, {}, Put{}}},
      {"encoding id", bad_encoding},
      {"schema over 255", long_schema},
      {"timestamp without id", bad_ts},
      {"parameters over 65535", long_params},
  };
  const Bytes before{0x25, 0x00};
  for (const auto& [name, msg] : cases) {
    SCOPED_TRACE(name);
    Bytes out = before;
    const Status st = encode(msg, out);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().kind, ErrorKind::EncodeLimit);
    EXPECT_EQ(out, before);
  }
  Bytes out = before;
  // A default Init has no zid, which the encoder refuses with the same kind and no change to the
  // buffer.
  EXPECT_EQ(encode(TransportMessage{Init{}}, out).error().kind, ErrorKind::EncodeLimit);  // no zid
  EXPECT_EQ(out, before);
}

}  // namespace
}  // namespace zenoh::proto
