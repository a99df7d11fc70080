#include "program_common/move_field_keyboards.h"

#include <algorithm>
#include <limits>

#include <QDebug>

#include <velk_scope/user_interaction.h>
#include <velk_scope/user_interface_api.h>

#include "foundation/double_range_validator.h"
#include "foundation/string_length_validator.h"
#include "program_common/move_field_units.h"

using tesk::velk_scope::DoubleRangeValidator;
using tesk::velk_scope::StringLengthValidator;

MoveFieldKeyboards::MoveFieldKeyboards(const std::shared_ptr<tesk::velk_scope::ViewApiProvider>& api)
{
    if (!api)
        return;
    m_system = api->getSystemApi();
    if (m_system)
        m_unitType = m_system->getUnitType();
    const auto ui = api->getUserInterfaceApi();
    const auto interaction = ui ? ui->getUserInteraction() : nullptr;
    m_keyboards = interaction ? interaction->getKeyboardManager() : nullptr;
    if (!m_keyboards)
        qWarning() << "{weld} no keyboard manager: the move fields take no entries";
}

namespace {

// The limits are read at every check: the host may change them while the screen is open.
double tcpLimit(const std::shared_ptr<tesk::velk_scope::SystemApi>& system, int unitType, bool speed)
{
    if (!system)
        return 0;
    const double limit = speed ? system->getTcpMaxVelocity() : system->getTcpMaxAcceleration();
    return unitType == 1 ? limit * 1000 / 25.4 : limit * 1000;
}

// Without joint limits from the host nothing above 0 is accepted: a joint
// move must never run faster than the robot allows.
double jointLimit(const std::shared_ptr<tesk::velk_scope::SystemApi>& system, bool speed)
{
    if (!system)
        return 0;
    const std::vector<double> limits = speed ? system->getJointMaxVelocity() : system->getJointMaxAcceleration();
    if (limits.empty())
        return 0;
    return MoveFieldUnits(0).toShown(
        MoveFieldUnits::Quantity::JointSpeed, *std::max_element(limits.begin(), limits.end()));
}

} // namespace

void MoveFieldKeyboards::registerSpeed(QWidget* field, std::function<bool()> isLinear)
{
    if (!m_keyboards)
        return;
    auto validator = std::make_shared<DoubleRangeValidator>([system = m_system, unitType = m_unitType, isLinear]() {
        return DoubleRangeValidator::Bounds{
            0.0, isLinear() ? tcpLimit(system, unitType, true) : jointLimit(system, true)};
    });
    m_keyboards->registerPositiveDoubleKeyboard(field, {}, validator, {});
}

void MoveFieldKeyboards::registerAcceleration(QWidget* field, std::function<bool()> isLinear)
{
    if (!m_keyboards)
        return;
    auto validator = std::make_shared<DoubleRangeValidator>([system = m_system, unitType = m_unitType, isLinear]() {
        return DoubleRangeValidator::Bounds{
            0.0, isLinear() ? tcpLimit(system, unitType, false) : jointLimit(system, false)};
    });
    m_keyboards->registerPositiveDoubleKeyboard(field, {}, validator, {});
}

void MoveFieldKeyboards::registerLength(
    QWidget* field, double minMillimetres, double maxMillimetres, double minInches, double maxInches)
{
    if (!m_keyboards)
        return;
    const bool inch = m_unitType == 1;
    const DoubleRangeValidator::Bounds bounds = inch ? DoubleRangeValidator::Bounds{minInches, maxInches}
                                                     : DoubleRangeValidator::Bounds{minMillimetres, maxMillimetres};
    auto validator = std::make_shared<DoubleRangeValidator>([bounds]() { return bounds; });
    m_keyboards->registerPositiveDoubleKeyboard(field, {}, validator, {});
}

void MoveFieldKeyboards::registerName(QWidget* field, std::function<std::string()> current,
    std::function<void(std::string)> onAccepted, std::uint64_t maxBytes)
{
    if (!m_keyboards)
        return;
    auto validator = std::make_shared<StringLengthValidator>([maxBytes]() {
        return StringLengthValidator::Bounds{0, maxBytes};
    });
    m_keyboards->registerStringKeyboard(field, std::move(current), validator, std::move(onAccepted));
}
