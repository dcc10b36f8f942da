// Holds a subscription callback in whichever of rclcpp's forms the user gave.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

namespace rclcpp::detail
{

template <typename MessageT>
class AnySubscriptionCallback
{
public:
  using SharedForm = std::function<void(std::shared_ptr<MessageT>)>;
  using ReferenceForm = std::function<void(const MessageT &)>;
  using UniqueForm = std::function<void(std::unique_ptr<MessageT>)>;

  // Accepts callables taking std::shared_ptr<MessageT>, std::shared_ptr<const
  // MessageT> (by value or const reference), const MessageT & or
  // std::unique_ptr<MessageT>.
  template <typename CallbackT>
  explicit AnySubscriptionCallback(CallbackT && callback)
  {
    using Callback = std::decay_t<CallbackT>;
    // This check comes first, so a callable taking std::shared_ptr<const MessageT> lands here
    // through the pointer conversion, and so does a generic lambda taking auto.
    if constexpr (std::is_invocable_v<Callback &, std::shared_ptr<MessageT>>) {
      form_ = SharedForm(std::forward<CallbackT>(callback));
    } else if constexpr (std::is_invocable_v<Callback &, const MessageT &>) {
      form_ = ReferenceForm(std::forward<CallbackT>(callback));
    } else if constexpr (std::is_invocable_v<Callback &, std::unique_ptr<MessageT>>) {
      form_ = UniqueForm(std::forward<CallbackT>(callback));
    } else {
      // sizeof is never 0 but depends on CallbackT, so the assert fires only when this branch is
      // instantiated for a callable that fits no form.
      static_assert(sizeof(Callback) == 0, "unsupported subscription callback signature");
    }
  }

  // Tells the caller to hand over a unique_ptr, which dispatch then passes on without copying the
  // message.
  bool wants_unique() const
  {
    return std::holds_alternative<UniqueForm>(form_);
  }

  void dispatch(std::shared_ptr<MessageT> message) const
  {
    if (const auto * shared = std::get_if<SharedForm>(&form_)) {
      (*shared)(std::move(message));
    } else if (const auto * reference = std::get_if<ReferenceForm>(&form_)) {
      (*reference)(*message);
    } else {
      // Copies the message into a new unique_ptr because other shared pointers to it may still
      // exist; message must be non-null here and for the reference form.
      std::get<UniqueForm>(form_)(std::make_unique<MessageT>(*message));
    }
  }

  void dispatch(std::unique_ptr<MessageT> message) const
  {
    if (const auto * unique = std::get_if<UniqueForm>(&form_)) {
      (*unique)(std::move(message));
    } else {
      // Ownership moves into a shared_ptr, so the shared and reference forms get the message
      // without a copy.
      dispatch(std::shared_ptr<MessageT>(std::move(message)));
    }
  }

private:
  std::variant<SharedForm, ReferenceForm, UniqueForm> form_;
};

}  // namespace rclcpp::detail
