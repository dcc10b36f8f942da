// The publisher and subscriber endpoints: decode a create or remove request,
// hand it to its handler, send the handler's response back.
#include <climits>
#include <exception>
#include <stdexcept>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/unknown_field_set.h>

#include "ZenohSession.hpp"
#include "ZenohSessionImpl.hpp"

namespace QzRos2Bridge {

qz_zenoh::ControlResponse MakeErrorResponse(std::uint32_t request_id, const std::string& message) {
  qz_zenoh::ControlResponse response;
  response.set_request_id(request_id);
  response.set_status(qz_zenoh::CONTROL_STATUS_INTERNAL_ERROR);
  response.set_result_id(0);
  response.set_error_message(message);
  return response;
}

namespace {

void SendErrorReply(const zenoh::Query& query, const std::string& text) {
  query.reply_err(zenoh::Bytes(text));
}

template <class Message>
bool ParseWhole(Message& message, const std::string& bytes) {
  return bytes.size() <= static_cast<std::size_t>(INT_MAX) &&
         message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
}

// A parse that kept none of the message's own fields in a form it could not
// read: protobuf sets a known field that arrives with the wrong wire type
// aside as unknown instead of failing.
template <class Message>
bool ParseWholeAsItself(Message& message, const std::string& bytes) {
  if (!ParseWhole(message, bytes)) return false;
  const auto& unknown = message.GetReflection()->GetUnknownFields(message);
  for (int i = 0; i < unknown.field_count(); ++i) {
    if (message.GetDescriptor()->FindFieldByNumber(unknown.field(i).number()) != nullptr)
      return false;
  }
  return true;
}

// A create request's own content: a remove request never carries a message
// type or QoS, so a create with an empty topic is still a create (which ROS
// then refuses) and removes nothing.
template <class CreateRequest>
bool CarriesCreateContent(const CreateRequest& create) {
  return !create.topic_name().empty() || !create.msg_type().empty() || create.has_qos();
}

// One procedure for both endpoints. A well-formed remove request parses as a
// create request with nothing but a request id, which is how the two are told
// apart. A remove request carrying fields it does not know may fail the create
// parse (an unknown field where the create has a string), so the remove parse
// is tried before the bytes count as malformed; bytes that are neither reach no
// handler. A garbled create whose only text fields fail the create parse but
// are unknown records to the remove message (an invalid message type and no
// topic, say) still parses as a remove of id 0.
template <class CreateRequest, class RemoveRequest, class CreateSlot, class RemoveSlot>
void HandleChannelQuery(const zenoh::Query& query, const std::string& key,
                        const CreateSlot& create_slot, const RemoveSlot& remove_slot,
                        const char* failure_line, qz_bounded_log::BoundedLog& failures) {
  try {
    const auto payload = query.get_payload();
    if (!payload) {
      SendErrorReply(query, "missing payload");
      return;
    }
    const std::string bytes = payload->get().as_string();
    qz_zenoh::ControlResponse response;
    CreateRequest create;
    const bool is_create = ParseWhole(create, bytes);
    if (is_create && CarriesCreateContent(create)) {
      response =
          create_slot ? create_slot(create) : MakeErrorResponse(create.request_id(), "no handler");
    } else {
      RemoveRequest remove;
      if (is_create) {
        (void)ParseWhole(remove, bytes);  // used as the parse left it
      } else if (!ParseWholeAsItself(remove, bytes)) {
        throw std::runtime_error("malformed request");
      }
      response =
          remove_slot ? remove_slot(remove) : MakeErrorResponse(remove.request_id(), "no handler");
    }
    std::string reply;
    response.SerializeToString(&reply);
    SendReply(query, key, reply);
  } catch (const std::exception& error) {
    failures.line(std::string(failure_line) + error.what());
    try {
      SendErrorReply(query, error.what());
    } catch (const std::exception&) {
      // The peer cannot be told; the line above is the record.
    }
  }
}

}  // namespace

void ZenohSession::HandlePublisherQuery(const zenoh::Query& query, const std::string& key) {
  HandleChannelQuery<qz_zenoh::ControlCreatePublisher, qz_zenoh::ControlRemovePublisher>(
      query, key, create_publisher_handler_, remove_publisher_handler_,
      "control/publisher queryable error: ", impl_->lines.publisher_endpoint_errors);
}

void ZenohSession::HandleSubscriberQuery(const zenoh::Query& query, const std::string& key) {
  HandleChannelQuery<qz_zenoh::ControlCreateSubscriber, qz_zenoh::ControlRemoveSubscriber>(
      query, key, create_subscriber_handler_, remove_subscriber_handler_,
      "control/subscriber queryable error: ", impl_->lines.subscriber_endpoint_errors);
}

}  // namespace QzRos2Bridge
