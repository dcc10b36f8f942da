#pragma once
// Undeclaring an entity: out of the router, then wait for its callbacks and
// run its drop callback once.
#include <memory>

#include "core/entity_core.hpp"

namespace zenoh::detail {
void undeclare_entity(const std::shared_ptr<EntityCore>& entity);
}
