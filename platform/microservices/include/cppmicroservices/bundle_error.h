#pragma once

#include <stdexcept>

namespace cppmicroservices {

/// Why a bundle could not be installed, started or stopped. The message names
/// the bundle file and the reason.
class BundleError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace cppmicroservices
