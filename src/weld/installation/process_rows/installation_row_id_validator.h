#pragma once

#include <functional>

#include "foundation/integer_range_validator.h"

// Keyboard check of a process-row identifier: a whole number in range that
// no other row of the table uses. Program nodes refer to rows by identifier,
// so two rows with one identifier would silently make one of them unreachable.
class InstallationRowIdValidator : public tesk::velk_scope::InputValidator
{
public:
    using Bounds = tesk::velk_scope::IntegerRangeValidator::Bounds;

    InstallationRowIdValidator(std::function<Bounds()> bounds, std::function<bool(int)> takenByAnotherRow);

    bool isValid(std::string text) override;
    std::string getMessage(std::string text) override;

private:
    bool taken(const std::string& text) const;

    tesk::velk_scope::IntegerRangeValidator m_range;
    std::function<bool(int)> m_takenByAnotherRow;
};
