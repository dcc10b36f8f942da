// Failures of the DDS layer, reported as the rclcpp exception types with the
// caller's prefix ("could not create publisher: ...").
#pragma once

#include <cstddef>
#include <string>

#include "rcl/errors.hpp"

namespace qz_dds
{

[[noreturn]] inline void throw_dds_error(
  const std::string & message, const std::string & prefix, const char * file, std::size_t line)
{
  qz_rcl::throw_rcl_error(
    qz_rcl::RclErrorState{
      rclcpp::exceptions::RCL_RET_ERROR, message, qz_rcl::ErrorOrigin{file, line}},
    prefix);
}

}  // namespace qz_dds

// The origin names our own source file, as rcl's errors name theirs.
#define QZ_DDS_FAIL(message, prefix) \
  ::qz_dds::throw_dds_error((message), (prefix), "./src/dds/" __FILE_NAME__, __LINE__)
