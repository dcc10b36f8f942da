#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

// The channels that creates have recorded, by id, with their data keys.
// Publisher ids and subscriber ids come from separate counters, so the same
// number may stand in both tables. The lock is held only inside these members,
// never while the node or the session is called.
struct ChannelRegistry {
  std::mutex mutex;
  std::unordered_map<std::int32_t, std::string> publishers;
  std::unordered_map<std::int32_t, std::string> subscribers;

  void RecordPublisher(std::int32_t id, std::string data_key) {
    std::lock_guard<std::mutex> lock(mutex);
    publishers.insert_or_assign(id, std::move(data_key));
  }

  void RecordSubscriber(std::int32_t id, std::string data_key) {
    std::lock_guard<std::mutex> lock(mutex);
    subscribers.insert_or_assign(id, std::move(data_key));
  }

  // Forgets the channel and gives back its data key, or nothing when the id
  // is not recorded.
  std::optional<std::string> ErasePublisher(std::int32_t id) { return Erase(publishers, id); }
  std::optional<std::string> EraseSubscriber(std::int32_t id) { return Erase(subscribers, id); }

 private:
  std::optional<std::string> Erase(std::unordered_map<std::int32_t, std::string>& table,
                                   std::int32_t id) {
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = table.find(id);
    if (found == table.end()) {
      return std::nullopt;
    }
    std::string data_key = std::move(found->second);
    table.erase(found);
    return data_key;
  }
};
