// The bridge program: brings ROS, the node, the type registry and the Zenoh
// session up in a fixed order, spins the node on the main thread until ROS is
// shut down (signal or shutdown request), then takes everything down.

#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include <rclcpp/rclcpp.hpp>

#include "BridgeId.hpp"
#include "ProtobufLog.hpp"
#include "QzRosNode.hpp"
#include "TypeRegistry.hpp"
#include "WireControlHandlers.hpp"
#include "ZenohSession.hpp"
#include "qz_zenoh_shared/control_messages.pb.h"

namespace {

// Runs on the Zenoh thread of the shutdown endpoint, after its reply; waking
// the executor is all it takes to stop the bridge.
void HandleShutdown() {
  std::cout << "Shutdown received, stopping ROS2...\n";
  rclcpp::shutdown();
}

}  // namespace

int main(int argc, char** argv) {
  BoundProtobufLog();
  try {
    std::cout << "[bridge] Initializing ROS..." << std::endl;
    rclcpp::init(argc, argv, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::All);

    std::cout << "[bridge] Creating ROS node..." << std::endl;
    auto node = std::make_shared<QzRos2Bridge::QzRosNode>();
    RCLCPP_INFO(node->get_logger(), "Starting RE ZOD2 Izoror...");

    QzRos2Bridge::TypeRegistry registry;
    RCLCPP_INFO(node->get_logger(), "Registering type adapters...");
    QzRos2Bridge::RegisterBuiltinTypes(registry);

    RCLCPP_INFO(node->get_logger(), "Opening Zenoh session...");
    QzRos2Bridge::ZenohSession session;

    const std::string bridge_id = GenerateBridgeId();
    qz_zenoh::BridgeInfo info;
    info.set_protocol_version_major(1);
    info.set_protocol_version_minor(0);
    info.set_bridge_version(QZ_BRIDGE_VERSION);
    info.set_bridge_id(bridge_id);
    session.SetInfo(info);
    RCLCPP_INFO(node->get_logger(), "Bridge ID: %s", bridge_id.c_str());

    WireControlHandlers(node, session, registry);
    session.SetShutdownHandler(HandleShutdown);

    RCLCPP_INFO(node->get_logger(), "Starting bridge...");
    if (!session.Start("")) {
      RCLCPP_ERROR(node->get_logger(), "Failed to start Zenoh session");
      rclcpp::shutdown();
      return 1;
    }

    RCLCPP_INFO(node->get_logger(), "Bridge started. Press Ctrl+C to stop.");
    rclcpp::spin(node);

    RCLCPP_INFO(node->get_logger(), "Shutting down...");
    session.Stop();
    rclcpp::shutdown();
    return 0;
  } catch (const std::exception& error) {
    // The try block's locals are gone by now (a running session stopped itself).
    std::cerr << "Exception: " << error.what() << std::endl;
    rclcpp::shutdown();
    return 1;
  }
}
