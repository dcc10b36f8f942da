// The channels that share one subscribed data key, oldest first. Samples go
// to the oldest; the others stand by until it is removed.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "ZenohSession.hpp"

namespace QzRos2Bridge {

class SubscriptionChannels {
 public:
  void Add(std::int32_t channel_id, PayloadCallback callback);
  // Removes the oldest entry of the channel; false when it has none.
  bool Remove(std::int32_t channel_id);
  bool Empty() const;
  // The callback samples go to now, or null when no channel is left. The
  // caller's reference keeps it alive through a call that races a removal.
  std::shared_ptr<const PayloadCallback> Oldest() const;

 private:
  // Guards only the list: held for a push, an erase or a copy of the front,
  // never while a callback runs or is destroyed.
  mutable std::mutex mutex_;
  std::vector<std::pair<std::int32_t, std::shared_ptr<const PayloadCallback>>> channels_;
};

}  // namespace QzRos2Bridge
