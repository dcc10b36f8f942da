// A running bridge session on a free loopback port with a connected peer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SessionTestPeer.hpp"
#include "ZenohSession.hpp"

namespace session_test {

inline qz_zenoh::BridgeInfo TestInfo(const std::string& bridge_id) {
  qz_zenoh::BridgeInfo info;
  info.set_protocol_version_major(1);
  info.set_protocol_version_minor(0);
  info.set_bridge_version("0.1.0");
  info.set_bridge_id(bridge_id);
  return info;
}

class RunningSession : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = FreePort();
    session_ = std::make_unique<QzRos2Bridge::ZenohSession>();
    session_->SetInfo(TestInfo("3f2a5c1e-0b7d-4e8a-9c61-2d4f8e7a1b90"));
    InstallHandlers();
    ASSERT_TRUE(session_->Start(ListenConfig(port_)));
    peer_ = std::make_unique<TestPeer>(port_);
    ASSERT_FALSE(peer_->GetUntilAnswered(Key(ReadyCheckEndpoint())).empty())
        << "the peer never reached the session";
  }

  void TearDown() override {
    peer_.reset();
    session_.reset();
  }

  // Handlers must be in their slots before Start.
  virtual void InstallHandlers() {}
  // The endpoint the peer queries until the session answers.
  virtual std::string ReadyCheckEndpoint() const { return "/control/info"; }

  std::string Key(const std::string& suffix) const { return session_->GetKeyPrefix() + suffix; }

  int port_ = 0;
  std::unique_ptr<QzRos2Bridge::ZenohSession> session_;
  std::unique_ptr<TestPeer> peer_;
};

}  // namespace session_test
