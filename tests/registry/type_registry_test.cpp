/*
 * Checks the registry that RegisterBuiltinTypes fills. Each builtin pair's name must map to an
 * adapter whose publisher and subscriber factories are exactly that pair's function-template
 * instantiations with ZenohSession. ExpectRegistered is passed to RegisterBuiltinTypesIn as a
 * visitor, so the check walks the same list that fills the registry. Names match only exactly: an
 * unknown name makes both create calls return -1. Registering a name twice keeps the later pair.
 */
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "BuiltinTypes.hpp"
#include "TypeRegistry.hpp"

namespace QzRos2Bridge {
namespace {

using FactoryPointer = std::int32_t (*)(std::shared_ptr<QzRosNode>, ZenohSession&,
                                        const std::string&, const std::string&,
                                        const qz_zenoh::Ros2QoSConfig&);

template <typename RosT, typename ProtoT>
bool HoldsFactoriesOf(const TypeAdapter& adapter) {
  // target<FactoryPointer>() returns null unless the std::function holds a plain function pointer
  // of exactly this signature, so comparing the pointers proves which instantiation was stored,
  // not just that something callable was.
  const FactoryPointer* publisher = adapter.publisher_factory.target<FactoryPointer>();
  const FactoryPointer* subscriber = adapter.subscriber_factory.target<FactoryPointer>();
  return publisher != nullptr && subscriber != nullptr &&
         *publisher == &CreatePublisherChannel<RosT, ProtoT, QzRosNode, ZenohSession> &&
         *subscriber == &CreateSubscriberChannel<RosT, ProtoT, QzRosNode, ZenohSession>;
}

// Walks the builtin list and checks that the registry holds each pair's
// factories under the pair's name.
struct ExpectRegistered {
  const TypeRegistry& registry;

  template <typename RosT, typename ProtoT>
  void Register(const std::string& type_name) {
    SCOPED_TRACE(type_name);
    EXPECT_TRUE(registry.HasType(type_name));
    const TypeAdapter* adapter = registry.Find(type_name);
    ASSERT_NE(adapter, nullptr);
    EXPECT_TRUE((HoldsFactoriesOf<RosT, ProtoT>(*adapter)));
  }
};

TEST(TypeRegistry, BuiltinTypesHoldBothFactoriesOfTheirPair) {
  TypeRegistry registry;
  EXPECT_EQ(registry.Size(), 0u);
  RegisterBuiltinTypes(registry);
  // 27 is the length of the builtin list, the same count the ROS relay test expects of its topic
  // index; a change to the list must update both.
  EXPECT_EQ(registry.Size(), 27u);
  ExpectRegistered check{registry};
  RegisterBuiltinTypesIn(check);
}

TEST(TypeRegistry, NamesMatchExactlyOrNotAtAll) {
  TypeRegistry registry;
  RegisterBuiltinTypes(registry);
  ZenohSession session;  // never started
  const qz_zenoh::Ros2QoSConfig qos;
  for (const char* name :
       {"", "std_msgs/msg/bool", "STD_MSGS/MSG/BOOL", "std_msgs/Bool", "std_msgs/msg/Bool ",
        " std_msgs/msg/Bool", "geometry_msgs/msg/Transform", "Transform", "std_msgs/msg/Header"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(registry.HasType(name));
    // A null node proves that neither the node nor the session is touched.
    EXPECT_EQ(registry.CreatePublisher(name, nullptr, session, "/t", "qz/x/data/t", qos), -1);
    EXPECT_EQ(registry.CreateSubscriber(name, nullptr, session, "/t", "qz/x/data/t", qos), -1);
  }
}

TEST(TypeRegistry, RegisteringANameAgainKeepsTheLaterPair) {
  TypeRegistry registry;
  registry.Register<std_msgs::msg::Bool, qz_zenoh::Bool>("my/type");
  // The second Register replaces the first rather than adding, so Size stays 1 and Find must now
  // yield the String pair's factories.
  registry.Register<std_msgs::msg::String, qz_zenoh::String>("my/type");
  EXPECT_EQ(registry.Size(), 1u);
  ASSERT_TRUE(registry.HasType("my/type"));
  EXPECT_TRUE(
      (HoldsFactoriesOf<std_msgs::msg::String, qz_zenoh::String>(*registry.Find("my/type"))));
}

}  // namespace
}  // namespace QzRos2Bridge
