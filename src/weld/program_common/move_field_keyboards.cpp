/*
 * Attaches the host's keyboards to the entry fields of a node screen, each with a validator that
 * judges what was typed. The constructor walks from the view API to the keyboard manager and keeps
 * it with the system API and the unit type, from which the register methods build their
 * validators. Without a keyboard manager each register method returns at once, so a screen may
 * call them unconditionally.
 */
#include "program_common/move_field_keyboards.h"

#include <QCoreApplication>
#include <QDebug>
#include <QWidget>

#include <velk_scope/user_interaction.h>
#include <velk_scope/user_interface_api.h>

#include "foundation/double_range_validator.h"
#include "foundation/string_length_validator.h"
#include "program_common/strict_entry_validator.h"

using tesk::velk_scope::DoubleRangeValidator;
using tesk::velk_scope::StringLengthValidator;

MoveFieldKeyboards::MoveFieldKeyboards(const std::shared_ptr<tesk::velk_scope::ViewApiProvider>& api)
{
    if (!api)
        return;
    m_system = api->getSystemApi();
    // Without a system API the unit type stays 0, which selects the millimetre limits in
    // registerLength.
    if (m_system)
        m_unitType = m_system->getUnitType();
    const auto ui = api->getUserInterfaceApi();
    // Each step of the chain may answer null, and a null anywhere leaves the manager null.
    const auto interaction = ui ? ui->getUserInteraction() : nullptr;
    m_keyboards = interaction ? interaction->getKeyboardManager() : nullptr;
    if (!m_keyboards)
        qWarning() << "{weld} no keyboard manager: the move fields take no entries";
}

void MoveFieldKeyboards::registerSpeed(QWidget* field, std::function<bool()> isLinear)
{
    if (!m_keyboards)
        return;
    // The validator keeps the callback and asks it later, so whatever isLinear captures must live
    // as long as the keyboard can check an entry.
    m_keyboards->registerPositiveDoubleKeyboard(
        field, {}, StrictEntryValidator::speed(m_system, m_unitType, std::move(isLinear)), {});
}

void MoveFieldKeyboards::registerAcceleration(QWidget* field, std::function<bool()> isLinear)
{
    if (!m_keyboards)
        return;
    m_keyboards->registerPositiveDoubleKeyboard(
        field, {}, StrictEntryValidator::acceleration(m_system, m_unitType, std::move(isLinear)), {});
}

void MoveFieldKeyboards::registerBlendRadius(QWidget* field)
{
    if (m_keyboards)
        m_keyboards->registerPositiveDoubleKeyboard(field, {}, StrictEntryValidator::blendRadius(m_unitType), {});
}

void MoveFieldKeyboards::registerRange(QWidget* field, double minimum, double maximum, bool wholeOnly)
{
    if (!m_keyboards)
        return;
    // The bounds are passed on as given, without regard to the unit type.
    m_keyboards->registerPositiveDoubleKeyboard(field, {},
        wholeOnly ? StrictEntryValidator::wholeAmperes(minimum, maximum)
                  : StrictEntryValidator::range(minimum, maximum),
        {});
}

void MoveFieldKeyboards::registerLength(
    QWidget* field, double minMillimetres, double maxMillimetres, double minInches, double maxInches)
{
    if (!m_keyboards)
        return;
    // Limits of 1 to 50 mm and 0.04 to 2 in give 0.04 to 2 for unit type 1, and 1 to 50 for any
    // other.
    const bool inch = m_unitType == 1;
    const DoubleRangeValidator::Bounds bounds = inch ? DoubleRangeValidator::Bounds{minInches, maxInches}
                                                     : DoubleRangeValidator::Bounds{minMillimetres, maxMillimetres};
    // The bounds are captured by value because the validator outlives this call.
    auto validator = std::make_shared<DoubleRangeValidator>([bounds]() { return bounds; });
    m_keyboards->registerPositiveDoubleKeyboard(field, {}, validator, {});
}

void MoveFieldKeyboards::registerName(QWidget* field, std::function<std::string()> current,
    std::function<void(std::string)> onAccepted, std::uint64_t maxBytes)
{
    if (!m_keyboards)
        return;
    // The button says "Rename" and the keyboard shows the name as it is:
    // the heading says what is asked for, as the calibration page's does
    // (the host heads a keyboard by its field's accessible description).
    if (field && field->accessibleDescription().isEmpty())
        field->setAccessibleDescription(QCoreApplication::translate("QObject", "New name of this node:"));
    // The lower bound 0 lets an empty name through. The limit counts bytes, so 15 takes fifteen
    // ASCII letters but only five Chinese characters of three bytes each.
    auto validator = std::make_shared<StringLengthValidator>([maxBytes]() {
        return StringLengthValidator::Bounds{0, maxBytes};
    });
    m_keyboards->registerStringKeyboard(field, std::move(current), validator, std::move(onAccepted));
}
