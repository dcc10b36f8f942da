// Every ToRos / ToProto pair of the bridged types.
#pragma once

#include "GeometryConversions.hpp"
#include "SensorConversions.hpp"
#include "StdConversions.hpp"
