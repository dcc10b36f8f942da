/*
 * Turns the four control requests into replies. The create handlers check the type, build the data
 * key and QoS, ask the backend for an id and then record it in the ChannelRegistry. The remove
 * handlers erase the registry entry first and only then ask the backend to release it, so an
 * unknown or already removed id gets NOT_FOUND without touching the backend. Every outcome,
 * including a thrown factory error, comes back as a ControlResponse carrying the request's id.
 */
#include "ControlHandlers.hpp"

#include <exception>

using qz_zenoh::ControlResponse;
using qz_zenoh::ControlStatus;

std::string MakeDataKey(const std::string& key_prefix, const std::string& topic_name) {
  // Example: prefix "bridge" and topic "/chatter" give "bridge/data/chatter"; a topic without its
  // leading slash runs straight into "data".
  return key_prefix + "/data" + topic_name;
}

ControlResponse MakeResponse(std::uint32_t request_id, ControlStatus status, std::int32_t result_id,
                             const std::string& error_message) {
  ControlResponse response;
  response.set_request_id(request_id);
  response.set_status(status);
  // Failure replies pass 0. A success passes the backend's id, which this cast carries over as the
  // same 32 bits.
  response.set_result_id(static_cast<std::uint32_t>(result_id));
  if (!error_message.empty()) {
    response.set_error_message(error_message);
  }
  return response;
}

namespace {

// Defaults first, then each field the request fills in. A wire depth of 2^31
// or more lands negative here, which the node maps like 0.
qz_zenoh::Ros2QoSConfig QoSFromRequest(bool has_qos, const qz_zenoh::QoSConfig& requested) {
  qz_zenoh::Ros2QoSConfig qos;
  if (has_qos) {
    // An empty text keeps the default, so a request may set only some of the three fields.
    if (!requested.reliability().empty()) {
      qos.reliability = requested.reliability();
    }
    if (!requested.durability().empty()) {
      qos.durability = requested.durability();
    }
    // A depth of 0 keeps the default of 10.
    if (requested.depth() != 0) {
      qos.depth = static_cast<std::int32_t>(requested.depth());
    }
  }
  return qos;
}

enum class Direction { kPublisher, kSubscriber };

// Both creates share one road; only the factory, the table and the words differ.
template <typename Request>
ControlResponse CreateChannel(Direction direction, const Request& request, ChannelBackend& backend,
                              ChannelRegistry& channels) {
  // The type is checked before any key is built or id taken, so an unsupported type uses up
  // nothing.
  if (!backend.HasType(request.msg_type())) {
    return MakeResponse(request.request_id(), qz_zenoh::CONTROL_STATUS_INVALID_MSG_TYPE, 0,
                        "unsupported type: " + request.msg_type());
  }
  const std::string data_key = MakeDataKey(backend.KeyPrefix(), request.topic_name());
  const qz_zenoh::Ros2QoSConfig qos = QoSFromRequest(request.has_qos(), request.qos());

  std::int32_t id = 0;
  try {
    id = direction == Direction::kPublisher
             ? backend.CreatePublisher(request.msg_type(), request.topic_name(), data_key, qos)
             : backend.CreateSubscriber(request.msg_type(), request.topic_name(), data_key, qos);
  } catch (const std::exception& error) {
    // The factory's text goes back to the peer and nothing is recorded. An exception not derived
    // from std::exception is not caught here.
    return MakeResponse(request.request_id(), qz_zenoh::CONTROL_STATUS_INTERNAL_ERROR, 0,
                        error.what());
  }

  const char* kind = nullptr;
  // Recording only after the factory returns keeps the registry limited to ids that exist on the
  // backend.
  if (direction == Direction::kPublisher) {
    channels.RecordPublisher(id, data_key);
    kind = "publisher";
  } else {
    channels.RecordSubscriber(id, data_key);
    kind = "subscriber";
  }
  backend.LogInfo(std::string("Created ") + kind + " [" + std::to_string(id) + "] on " +
                  request.topic_name() + " (Zenoh: " + data_key + ")");
  return MakeResponse(request.request_id(), qz_zenoh::CONTROL_STATUS_SUCCESS, id, "");
}

}  // namespace

ControlResponse HandleCreatePublisher(const qz_zenoh::ControlCreatePublisher& request,
                                      ChannelBackend& backend, ChannelRegistry& channels) {
  return CreateChannel(Direction::kPublisher, request, backend, channels);
}

ControlResponse HandleCreateSubscriber(const qz_zenoh::ControlCreateSubscriber& request,
                                       ChannelBackend& backend, ChannelRegistry& channels) {
  return CreateChannel(Direction::kSubscriber, request, backend, channels);
}

ControlResponse HandleRemovePublisher(const qz_zenoh::ControlRemovePublisher& request,
                                      ChannelBackend& backend, ChannelRegistry& channels) {
  // The wire carries the id unsigned; the node's ids are the same 32 bits signed.
  const auto id = static_cast<std::int32_t>(request.publisher_id());
  // Erasing first means two removes of one id cannot both reach the backend: the second finds
  // nothing and gets NOT_FOUND.
  const std::optional<std::string> data_key = channels.ErasePublisher(id);
  if (!data_key) {
    return MakeResponse(request.request_id(), qz_zenoh::CONTROL_STATUS_NOT_FOUND, 0,
                        "unknown publisher id");
  }
  backend.RemovePublisher(id, *data_key);
  return MakeResponse(request.request_id(), qz_zenoh::CONTROL_STATUS_SUCCESS, id, "");
}

ControlResponse HandleRemoveSubscriber(const qz_zenoh::ControlRemoveSubscriber& request,
                                       ChannelBackend& backend, ChannelRegistry& channels) {
  const auto id = static_cast<std::int32_t>(request.subscriber_id());
  const std::optional<std::string> data_key = channels.EraseSubscriber(id);
  if (!data_key) {
    return MakeResponse(request.request_id(), qz_zenoh::CONTROL_STATUS_NOT_FOUND, 0,
                        "unknown subscriber id");
  }
  backend.RemoveSubscriber(id, *data_key);
  return MakeResponse(request.request_id(), qz_zenoh::CONTROL_STATUS_SUCCESS, id, "");
}
