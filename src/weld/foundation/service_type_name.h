#pragma once

#include <string>
#include <typeinfo>

/// The node-kind identifier of a service class: its run-time type name, such as
/// "24LinearProgramNodeService". The host files node types under it and nodes
/// ask the host's node factory for children by it. The compiler marks types
/// that are local to one library with a leading '*', which is not part of it.
template <typename Service>
std::string serviceTypeName()
{
    const char* name = typeid(Service).name();
    return std::string(*name == '*' ? name + 1 : name);
}
