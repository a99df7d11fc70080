#pragma once

#include <cstdint>
#include <string>

#include <velk_scope/input_validator.h>

#include "foundation/validator_bounds.h"

namespace tesk::velk_scope {

// Accepts a text whose length in UTF-8 bytes lies within the bounds that the
// bounds function gives at the time of the check.
class StringLengthValidator : public InputValidator
{
public:
    using Bounds = std::pair<std::uint64_t, std::uint64_t>;

    explicit StringLengthValidator(std::function<Bounds()> boundsFunction);

    bool isValid(std::string text) override;
    // "Error: The value is between %1 and %2 in length." when the length is outside.
    std::string getMessage(std::string text) override;

private:
    ValidatorBounds<std::uint64_t> m_bounds;
};

} // namespace tesk::velk_scope
