// Every ToRos / ToProto pair of the bridged types. A ToRos whose wire message
// holds strings takes that message by value: the relay moves its parsed
// message in, and the strings change hands instead of being copied. Lists of
// numbers are copied either way (a protobuf list cannot hand its storage to a
// std::vector).
#pragma once

#include "GeometryConversions.hpp"
#include "SensorConversions.hpp"
#include "StdConversions.hpp"
