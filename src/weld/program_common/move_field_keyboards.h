#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <velk_scope/keyboard_manager.h>
#include <velk_scope/system_api.h>
#include <velk_scope/view_api_provider.h>

class QWidget;

// The host keyboards of the move fields of a node screen. Each numeric field
// accepts a positive value up to the robot's limit in the unit the screen
// shows (speed and acceleration refuse 0: such a move never ends); the
// validators give the user the reason for a refused entry.
class MoveFieldKeyboards
{
public:
    // Reads the unit type once, now: the limits stay in the unit the fields
    // were registered with.
    explicit MoveFieldKeyboards(const std::shared_ptr<tesk::velk_scope::ViewApiProvider>& api);

    bool isValid() const { return m_keyboards != nullptr; }
    std::shared_ptr<tesk::velk_scope::KeyboardManager> manager() const { return m_keyboards; }

    // Speed field: tool limit (mm/s or in/s) while isLinear() answers true at
    // the time of the check, else the largest joint limit in °/s.
    void registerSpeed(QWidget* field, std::function<bool()> isLinear);
    // Acceleration field, the same with the acceleration limits.
    void registerAcceleration(QWidget* field, std::function<bool()> isLinear);
    // A blend radius field: 0.5 to 1000 mm, or 0.01968503937007874 to 39 in.
    void registerBlendRadius(QWidget* field);
    // A field of fixed bounds, 0 included; `wholeOnly` takes whole numbers
    // only (a welding current: the welder takes no fraction of an ampere).
    void registerRange(QWidget* field, double minimum, double maximum, bool wholeOnly = false);
    // A length field with fixed limits for millimetres and for inches.
    void registerLength(
        QWidget* field, double minMillimetres, double maxMillimetres, double minInches, double maxInches);
    // A name field: 0 to maxBytes UTF-8 bytes; the accepted text goes to
    // onAccepted. Its keyboard is headed "New name of this node:" unless the
    // field's accessible description says otherwise.
    void registerName(QWidget* field, std::function<std::string()> current, std::function<void(std::string)> onAccepted,
        std::uint64_t maxBytes = 15);

private:
    std::shared_ptr<tesk::velk_scope::KeyboardManager> m_keyboards;
    std::shared_ptr<tesk::velk_scope::SystemApi> m_system;
    int m_unitType = 0;
};
