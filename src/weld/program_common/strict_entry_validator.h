#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <velk_scope/input_validator.h>
#include <velk_scope/system_api.h>

// Keyboard check of a number field of the spot and transition screens: the
// entry must be a number as a whole (a text such as "abc" or "5x" is refused
// rather than read as 0) within the bounds of the time of the check. Speeds
// and accelerations also refuse 0, a move that would never end. A refused
// number gets "Error: The value is between %1 and %2.", a current with a
// fraction "Error: Currents are set in whole amperes, between %1 and %2.",
// a text that is no number what is wrong with it (a decimal comma, say).
class StrictEntryValidator : public tesk::velk_scope::InputValidator
{
public:
    using Bounds = std::pair<double, double>;

    StrictEntryValidator(std::function<Bounds()> bounds, bool refuseZero, bool wholeOnly = false);

    // Speed and acceleration of a move in the unit the field shows: 0 (not
    // taken) up to the robot's tool limit while isLinear() answers true, else
    // up to the largest joint limit in °/s or °/s².
    static std::shared_ptr<StrictEntryValidator> speed(
        std::shared_ptr<tesk::velk_scope::SystemApi> system, int unitType, std::function<bool()> isLinear);
    static std::shared_ptr<StrictEntryValidator> acceleration(
        std::shared_ptr<tesk::velk_scope::SystemApi> system, int unitType, std::function<bool()> isLinear);
    // A blend radius: 0.5 to 1000 mm, or 0.01968503937007874 to 39 in.
    static std::shared_ptr<StrictEntryValidator> blendRadius(int unitType);
    // Fixed bounds, 0 included.
    static std::shared_ptr<StrictEntryValidator> range(double minimum, double maximum);
    // A welding current: whole amperes within fixed bounds (the welder takes no fraction).
    static std::shared_ptr<StrictEntryValidator> wholeAmperes(double minimum, double maximum);

    bool isValid(std::string text) override;
    std::string getMessage(std::string text) override;

private:
    std::function<Bounds()> m_bounds;
    bool m_refuseZero;
    bool m_wholeOnly;
};
