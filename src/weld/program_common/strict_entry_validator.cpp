/*
 * Checks the text of a number field against bounds asked for anew at each check. The factories
 * differ in the bounds function they supply and in two flags, one that refuses 0 and below, one
 * that refuses fractions. isValid() gives the verdict; getMessage() starts from that verdict and
 * parses the text again to choose the wording.
 */
#include "program_common/strict_entry_validator.h"

#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <cmath>

#include "foundation/entry_number.h"
#include "foundation/whole_amperes.h"
#include "program_common/move_field_units.h"

namespace {

using Quantity = MoveFieldUnits::Quantity;

// Gives the upper bound in the unit shown. A 0 stands for no known limit, and since both callers
// also refuse 0, the field then takes no entry at all.
double limit(const std::shared_ptr<tesk::velk_scope::SystemApi>& system, int unitType, bool linear, bool speed)
{
    if (!system)
        return 0;
    if (linear) {
        const Quantity quantity = speed ? Quantity::ToolSpeed : Quantity::ToolAcceleration;
        return MoveFieldUnits(unitType).toShown(
            quantity, speed ? system->getTcpMaxVelocity() : system->getTcpMaxAcceleration());
    }
    const std::vector<double> joints = speed ? system->getJointMaxVelocity() : system->getJointMaxAcceleration();
    // Without joint limits nothing is taken: a joint move must never be
    // faster than the robot allows.
    if (joints.empty())
        return 0;
    const Quantity quantity = speed ? Quantity::JointSpeed : Quantity::JointAcceleration;
    return MoveFieldUnits(unitType).toShown(quantity, *std::max_element(joints.begin(), joints.end()));
}

} // namespace

std::shared_ptr<StrictEntryValidator> StrictEntryValidator::speed(
    std::shared_ptr<tesk::velk_scope::SystemApi> system, int unitType, std::function<bool()> isLinear)
{
    return std::make_shared<StrictEntryValidator>(
        [system, unitType, isLinear] {
            // isLinear is asked at each check, so a change of move type takes effect without a new
            // validator. An empty function counts as a joint move.
            return Bounds{0.0, limit(system, unitType, isLinear && isLinear(), true)};
        },
        true);
}

std::shared_ptr<StrictEntryValidator> StrictEntryValidator::acceleration(
    std::shared_ptr<tesk::velk_scope::SystemApi> system, int unitType, std::function<bool()> isLinear)
{
    return std::make_shared<StrictEntryValidator>(
        [system, unitType, isLinear] {
            return Bounds{0.0, limit(system, unitType, isLinear && isLinear(), false)};
        },
        true);
}

std::shared_ptr<StrictEntryValidator> StrictEntryValidator::blendRadius(int unitType)
{
    // An unknown unit takes nothing.
    const Bounds bounds = unitType == 0 ? Bounds{0.5, 1000.0}
        : unitType == 1                 ? Bounds{0.01968503937007874, 39.0}
                                        : Bounds{0.0, 0.0};
    // For an unknown unit the bounds 0 to 0 would still let "0" pass, so refusing 0 is switched on
    // for that case.
    return std::make_shared<StrictEntryValidator>([bounds] { return bounds; }, unitType != 0 && unitType != 1);
}

std::shared_ptr<StrictEntryValidator> StrictEntryValidator::range(double minimum, double maximum)
{
    // The zero check would also turn away negative entries, so it stays off for a range that may
    // start below 0.
    return std::make_shared<StrictEntryValidator>([minimum, maximum] { return Bounds{minimum, maximum}; }, false);
}

std::shared_ptr<StrictEntryValidator> StrictEntryValidator::wholeAmperes(double minimum, double maximum)
{
    return std::make_shared<StrictEntryValidator>([minimum, maximum] { return Bounds{minimum, maximum}; }, false, true);
}

StrictEntryValidator::StrictEntryValidator(std::function<Bounds()> bounds, bool refuseZero, bool wholeOnly)
    : m_bounds(std::move(bounds))
    , m_refuseZero(refuseZero)
    , m_wholeOnly(wholeOnly)
{ }

bool StrictEntryValidator::isValid(std::string text)
{
    bool ok = false;
    // The whole text must parse, so " 12.5 " gives 12.5 while "5x" and "12,5" fail. "inf" and
    // "nan" do parse, which is why finiteness is tested separately.
    const double value = QString::fromStdString(text).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    if (m_refuseZero && value <= 0)
        return false;
    if (m_wholeOnly && !WholeAmperes::isWhole(value))
        return false;
    // Bounds given in reverse are put in order, so 10 and 5 accept 5 to 10, ends included. Without
    // a bounds function the range is 0 to 0.
    Bounds bounds = m_bounds ? m_bounds() : Bounds{0, 0};
    if (bounds.first > bounds.second)
        std::swap(bounds.first, bounds.second);
    return value >= bounds.first && value <= bounds.second;
}

std::string StrictEntryValidator::getMessage(std::string text)
{
    if (isValid(text))
        return {};
    // The same ordering as in isValid(), so that the message names the range the check used.
    Bounds bounds = m_bounds ? m_bounds() : Bounds{0, 0};
    if (bounds.first > bounds.second)
        std::swap(bounds.first, bounds.second);
    // A text that is no number, or a fraction of an ampere, is refused for
    // what it is, not for a range it may well lie in.
    bool ok = false;
    const double value = QString::fromStdString(text).trimmed().toDouble(&ok);
    if (!ok)
        return m_wholeOnly ? EntryNumber::wholeRefusal(text) : EntryNumber::realRefusal(text);
    // "inf" parses as a number and so gets the range message. With whole amperes from 50 to 300,
    // 60.5 gets the ampere message although it lies in the range.
    const char* message = m_wholeOnly && std::isfinite(value) && !WholeAmperes::isWhole(value)
        ? "Error: Currents are set in whole amperes, between %1 and %2."
        : "Error: The value is between %1 and %2.";
    // Up to 15 significant digits without trailing zeros: 1000.0 reads "1000".
    return QCoreApplication::translate("QObject", message)
        .arg(QString::number(bounds.first, 'g', 15), QString::number(bounds.second, 'g', 15))
        .toStdString();
}
