/*
 * Tests ChannelRegistry's two id-keyed tables: recording, replacing and erasing in each, and that
 * concurrent erases of one id succeed in only one thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ChannelRegistry.hpp"

namespace {

TEST(ChannelRegistryTest, TablesAreSeparateAndAnEraseHappensOnce) {
  ChannelRegistry channels;
  channels.RecordPublisher(0, "qz/x/data/a");
  channels.RecordSubscriber(0, "qz/x/data/b");
  channels.RecordPublisher(0, "qz/x/data/c");  // same id again replaces the key

  EXPECT_EQ(channels.EraseSubscriber(0).value_or(""), "qz/x/data/b");
  EXPECT_FALSE(channels.EraseSubscriber(0).has_value());
  EXPECT_EQ(channels.ErasePublisher(0).value_or(""), "qz/x/data/c");
  EXPECT_FALSE(channels.ErasePublisher(0).has_value());
  EXPECT_FALSE(channels.ErasePublisher(-1).has_value());
}

TEST(ChannelRegistryTest, ConcurrentRemovesOfOneIdSucceedExactlyOnce) {
  ChannelRegistry channels;
  constexpr int kIds = 200;
  constexpr int kThreads = 4;
  for (int id = 0; id < kIds; ++id) {
    channels.RecordPublisher(id, "qz/x/data/t" + std::to_string(id));
  }
  std::atomic<int> erased{0};
  std::vector<std::thread> threads;
  // Four threads race to erase each of 200 publisher ids, so the successful erases must total
  // exactly 200. The subscriber ids id + 1000 * t never collide across threads because id stays
  // below 1000, so all 800 records must survive.
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int id = 0; id < kIds; ++id) {
        if (channels.ErasePublisher(id)) {
          erased.fetch_add(1);
        }
        channels.RecordSubscriber(id + 1000 * t, "qz/x/data/s");
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(erased.load(), kIds);
  EXPECT_TRUE(channels.publishers.empty());
  EXPECT_EQ(channels.subscribers.size(), static_cast<std::size_t>(kIds * kThreads));
}

}  // namespace
