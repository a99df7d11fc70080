/*
 * Turns compiler type names into the readable text used for interface identifiers and failed-cast
 * messages.
 */
#include "cppmicroservices/any.h"

#include <cstdlib>

#include <cxxabi.h>

namespace cppmicroservices {

std::string DemangledTypeName(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates with malloc, so free must release it; if it fails, the raw type name
    // is returned.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

BadAnyCastException::BadAnyCastException(std::string held, std::string requested)
    : message_(
        "any_cast: the value is " + (held == "void" ? std::string("empty") : "a " + held) + ", not a " + requested)
{ }

const char* BadAnyCastException::what() const noexcept
{
    return message_.c_str();
}

} // namespace cppmicroservices
