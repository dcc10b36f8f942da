// The field lists of every message type.
#pragma once

#include "msg/descriptors/builtin_interfaces.hpp"
#include "msg/descriptors/geometry_msgs.hpp"
#include "msg/descriptors/nav_msgs.hpp"
#include "msg/descriptors/rmw_dds_common.hpp"
#include "msg/descriptors/sensor_msgs.hpp"
#include "msg/descriptors/std_msgs.hpp"
#include "msg/descriptors/trajectory_msgs.hpp"
