/*
 * Hands the registry unchanged to RegisterBuiltinTypesIn from BuiltinTypes.hpp.
 */
#include "BuiltinTypes.hpp"
#include "TypeRegistry.hpp"

namespace QzRos2Bridge {

void RegisterBuiltinTypes(TypeRegistry& registry) { RegisterBuiltinTypesIn(registry); }

}  // namespace QzRos2Bridge
