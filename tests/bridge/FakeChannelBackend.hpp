#pragma once

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ControlHandlers.hpp"

// Stands in for node, session and type registry: hands out ids like the node
// (taken even when the creation then fails), can be told to fail, and keeps a
// log of every call so a test can check what a handler did and in which order.
class FakeChannelBackend : public ChannelBackend {
 public:
  std::string prefix = "qz/11111111-2222-4333-8444-555555555555";
  std::set<std::string> types = {"std_msgs/msg/String", "sensor_msgs/msg/Imu"};
  std::string create_failure;  // when set, the next creates throw this text
  std::vector<std::string> calls;
  qz_zenoh::Ros2QoSConfig last_qos;
  std::int32_t next_publisher_id = 0;
  std::int32_t next_subscriber_id = 0;

  const std::string& KeyPrefix() const override { return prefix; }
  bool HasType(const std::string& msg_type) const override { return types.count(msg_type) > 0; }

  std::int32_t CreatePublisher(const std::string& msg_type, const std::string& topic_name,
                               const std::string& data_key,
                               const qz_zenoh::Ros2QoSConfig& qos) override {
    return Create("create publisher", next_publisher_id, msg_type, topic_name, data_key, qos);
  }
  std::int32_t CreateSubscriber(const std::string& msg_type, const std::string& topic_name,
                                const std::string& data_key,
                                const qz_zenoh::Ros2QoSConfig& qos) override {
    return Create("create subscriber", next_subscriber_id, msg_type, topic_name, data_key, qos);
  }
  void RemovePublisher(std::int32_t id, const std::string& data_key) override {
    calls.push_back("remove publisher " + std::to_string(id) + " " + data_key);
  }
  void RemoveSubscriber(std::int32_t id, const std::string& data_key) override {
    calls.push_back("remove subscriber " + std::to_string(id) + " " + data_key);
  }
  void LogInfo(const std::string& line) override { calls.push_back("log " + line); }

 private:
  std::int32_t Create(const std::string& what, std::int32_t& counter, const std::string& msg_type,
                      const std::string& topic_name, const std::string& data_key,
                      const qz_zenoh::Ros2QoSConfig& qos) {
    const std::int32_t id = counter++;
    last_qos = qos;
    calls.push_back(what + " " + msg_type + " " + topic_name + " " + data_key);
    if (!create_failure.empty()) {
      throw std::runtime_error(create_failure);
    }
    return id;
  }
};
