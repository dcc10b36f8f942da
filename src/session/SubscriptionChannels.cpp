/*
 * Keeps one key's channels in insertion order behind a private mutex. Add appends, Remove erases
 * the earliest entry with the id, and Oldest shares the front callback. A sample in flight
 * therefore keeps its callback alive through a concurrent Remove.
 */
#include "SubscriptionChannels.hpp"

#include <algorithm>

namespace QzRos2Bridge {

void SubscriptionChannels::Add(std::int32_t channel_id, PayloadCallback callback) {
  // Built before locking, so the allocation stays outside the critical section.
  auto shared = std::make_shared<const PayloadCallback>(std::move(callback));
  const std::lock_guard<std::mutex> lock(mutex_);
  // Ids are not checked, so a repeated id yields two entries.
  channels_.emplace_back(channel_id, std::move(shared));
}

bool SubscriptionChannels::Remove(std::int32_t channel_id) {
  std::shared_ptr<const PayloadCallback> removed;  // destroyed after the lock is released
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto it =
        std::find_if(channels_.begin(), channels_.end(),
                     [channel_id](const auto& entry) { return entry.first == channel_id; });
    if (it == channels_.end()) return false;
    // If an Oldest caller still holds the callback, it is destroyed when that caller drops it.
    removed = std::move(it->second);
    channels_.erase(it);
  }
  return true;
}

bool SubscriptionChannels::Empty() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return channels_.empty();
}

std::shared_ptr<const PayloadCallback> SubscriptionChannels::Oldest() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return channels_.empty() ? nullptr : channels_.front().second;
}

}  // namespace QzRos2Bridge
