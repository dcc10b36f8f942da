// Every bridged type out of ROS onto the wire and back: each carried field
// comes back unchanged.
#include <string>

#include <gtest/gtest.h>

#include "BuiltinTypes.hpp"
#include "SampleMessages.hpp"
#include "WireBytes.hpp"

namespace QzRos2Bridge {
namespace {

using test::FixedClock;
using test::Sample;

// Walks the builtin list, so every registered pair is covered.
struct ExpectRoundTrip {
  int types = 0;

  template <typename RosT, typename ProtoT>
  void Register(const std::string& type_name) {
    SCOPED_TRACE(type_name);
    ++types;
    const RosT original = Sample<RosT>();
    ProtoT wire;
    ToProto(original, wire);
    ProtoT received;
    ASSERT_TRUE(received.ParseFromString(wire.SerializeAsString()));
    // The clock gives back the sent stamp, so the whole message compares.
    const FixedClock clock(test::kSampleSec, test::kSampleNanosec);
    RosT back;
    if constexpr (requires { ToRos(received, back, clock); }) {
      ToRos(received, back, clock);
    } else {
      ToRos(received, back);
    }
    EXPECT_TRUE(back == original) << "message changed on the way";
  }
};

TEST(RoundTrip, EveryTypeComesBackUnchanged) {
  ExpectRoundTrip check;
  RegisterBuiltinTypesIn(check);
  EXPECT_EQ(check.types, 27);
}

}  // namespace
}  // namespace QzRos2Bridge
