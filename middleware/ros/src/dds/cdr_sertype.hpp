// A Cyclone DDS sertype that carries our own CDR: a sample of it is the whole
// DDS payload exactly as the message's type support writes it (4-byte
// encapsulation + XCDR1 body), so Cyclone never serializes anything itself.
// Keyless, with no XTypes type information: peers match by type name.
#pragma once

#include <cstddef>
#include <cstdint>

#include <dds/dds.h>
#include <dds/ddsi/ddsi_serdata.h>
#include <dds/ddsi/ddsi_sertype.h>

#include "rclcpp/detail/type_ops.hpp"

namespace qz_dds
{

// A new sertype for `type`; Cyclone owns it once a topic is made of it.
ddsi_sertype * make_cdr_sertype(const rclcpp::detail::TypeOps & type);

// The payload of a serdata of that sertype: a data sample's bytes, or none
// for a key-only (invalid) sample.
struct CdrView
{
  const std::uint8_t * data;
  std::size_t size;
};
CdrView cdr_view(const ddsi_serdata * serdata);

// A data serdata holding a copy of `size` bytes of CDR, as received.
ddsi_serdata * make_cdr_serdata(
  const ddsi_sertype * type, const std::uint8_t * data, std::size_t size);

}  // namespace qz_dds
