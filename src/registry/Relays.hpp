// The per-channel relays: one message in, converted, one message out, on the
// thread that delivered it. Written over the node and session types so that
// they can be driven without ROS or Zenoh.
#pragma once

#include <climits>
#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "conversions/Conversions.hpp"
#include "conversions/StampClock.hpp"
#include "qz_bounded_log/bounded_log.hpp"

namespace QzRos2Bridge {

// Stamps come from the node's clock, read when a stamped message is converted.
template <typename Node>
class NodeStampClock final : public StampClock {
 public:
  explicit NodeStampClock(Node& node) : node_(node) {}

  builtin_interfaces::msg::Time Now() const override { return node_.now(); }

 private:
  Node& node_;
};

// Stamped types take the clock; the others convert without it, so their
// conversion never reads the node's time. A wire message passed as an rvalue
// gives up its strings to the ROS message instead of having them copied.
template <typename WireT, typename RosT, typename Node>
void ConvertToRos(WireT&& wire, RosT& message, Node& node) {
  if constexpr (requires(const StampClock& clock) { ToRos(wire, message, clock); }) {
    const NodeStampClock<Node> clock(node);
    ToRos(std::forward<WireT>(wire), message, clock);
  } else {
    ToRos(std::forward<WireT>(wire), message);
  }
}

// One "[Bridge] " line on standard error, written at once so that lines of
// concurrent samples stay apart.
inline void WriteBridgeLine(std::string_view text) {
  std::cerr << ("[Bridge] " + std::string(text) + "\n") << std::flush;
}

// The lines of one Zenoh-to-ROS channel. The peer decides what its samples
// hold, so each kind is bounded, per channel: a flood on one channel leaves
// the others' lines alone.
struct ZenohToRosLines {
  explicit ZenohToRosLines(const std::string& id_text)
      : parse_errors("protobuf parse errors on publisher [" + id_text + "]", WriteBridgeLine),
        publish_errors("publish errors on publisher [" + id_text + "]", WriteBridgeLine) {}

  qz_bounded_log::BoundedLog parse_errors;
  qz_bounded_log::BoundedLog publish_errors;
};

// Zenoh to ROS: parses a sample's payload, converts it and publishes it
// through the channel's ROS publisher. Every failure costs the message and
// one line on standard error, a few a second at most; the relay stays usable.
template <typename RosT, typename ProtoT, typename Node>
struct ZenohToRosRelay {
  std::shared_ptr<Node> node;
  std::int32_t publisher_id;
  // Shared by the copies of the relay, and gone with the last of them.
  std::shared_ptr<ZenohToRosLines> lines =
      std::make_shared<ZenohToRosLines>(std::to_string(publisher_id));

  void operator()(std::string_view payload) const {
    try {
      ProtoT wire;
      // The parser counts in int; a larger payload cannot be a valid sample.
      const bool parsed = payload.size() <= static_cast<std::size_t>(INT_MAX) &&
                          wire.ParseFromArray(payload.data(), static_cast<int>(payload.size()));
      if (!parsed) {
        lines->parse_errors.line("protobuf parse error on publisher [" + IdText() + "]");
        return;
      }
      // The wire message dies here: its strings move into the ROS message.
      RosT message;
      ConvertToRos(std::move(wire), message, *node);
      node->Publish(publisher_id, message);
    } catch (const std::exception& error) {
      lines->publish_errors.line("publish error [" + IdText() + "]: " + error.what());
    }
  }

 private:
  std::string IdText() const { return std::to_string(publisher_id); }
};

// ROS to Zenoh: converts a delivered ROS message and puts it on the channel's
// data key. The session reports its own put failures and never throws.
// Serializing fails only for a message over 2 GiB, which no peer can send by
// the thousand: that line is written each time.
template <typename RosT, typename ProtoT, typename Session>
struct RosToZenohRelay {
  Session& session;
  std::string data_key;

  void operator()(const RosT& message) const {
    ProtoT wire;
    ToProto(message, wire);
    std::string bytes;
    if (wire.SerializeToString(&bytes)) {
      session.Publish(data_key, bytes);
    } else {
      std::cerr << "[Bridge] protobuf serialize error\n" << std::flush;
    }
  }
};

}  // namespace QzRos2Bridge
