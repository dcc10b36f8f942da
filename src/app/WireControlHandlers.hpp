#pragma once

#include <memory>

#include "QzRosNode.hpp"
#include "TypeRegistry.hpp"
#include "ZenohSession.hpp"

// Makes the one ChannelRegistry and installs the four control handlers in the
// session's slots. Called once, before the session starts.
void WireControlHandlers(std::shared_ptr<QzRos2Bridge::QzRosNode> node,
                         QzRos2Bridge::ZenohSession& session,
                         const QzRos2Bridge::TypeRegistry& registry);
