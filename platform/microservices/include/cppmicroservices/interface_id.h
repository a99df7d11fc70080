#pragma once

#include <string>
#include <typeinfo>

namespace cppmicroservices {

std::string DemangledTypeName(const std::type_info& type);

/// The identifier under which services of interface I are filed: the
/// interface's fully qualified name, such as "tesk::velk_scope::ProgramNodeService".
template <typename I>
std::string InterfaceId()
{
    return DemangledTypeName(typeid(I));
}

} // namespace cppmicroservices
