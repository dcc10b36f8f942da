// Which ROS distribution this copy of the library imitates. The sources are
// compiled once per flavour with QZ_ROS_DISTRO_LYRICAL set to 0 or 1.
#pragma once

#ifndef QZ_ROS_DISTRO_LYRICAL
#error "QZ_ROS_DISTRO_LYRICAL must be defined (0 = jazzy, 1 = lyrical)"
#endif

namespace qz_rcl
{
constexpr bool kDistroIsLyrical = QZ_ROS_DISTRO_LYRICAL != 0;
}  // namespace qz_rcl
