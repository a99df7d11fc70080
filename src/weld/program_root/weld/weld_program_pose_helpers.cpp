// The pose and tool operations of the weld program root that every motion
// node below it uses, and the root's TCP and feature choice.

#include <QCoreApplication>
#include <QDebug>
#include <cmath>
#include <iostream>
#include <stdexcept>

#include <velk_scope/feature_joggable_filter.h>
#include <velk_scope/program_api.h>
#include <velk_scope/script_identifier.h>
#include <velk_scope/variable.h>
#include <velk_sdk/math.h>
#include <velk_sdk/robot_algorithm.h>
#include <velk_sdk/robot_proxy.h>

#include "foundation/feature_inverse_text.h"
#include "foundation/name_increase.h"
#include "foundation/script_number.h"
#include "foundation/script_pose_text.h"
#include "foundation/weld_log.h"
#include "installation/weld_installation_node.h"
#include "program_common/controller_call.h"
#include "program_root/weld/weld_program_node_contribution.h"

namespace {

// Looks the text up in the "QObject" context. Names compared with the result must come from the
// same language, as featureKind and setTcpSelection rely on.
QString translated(const char* source)
{
    return QCoreApplication::translate("QObject", source);
}

QString poseNumbers(const std::vector<double>& values)
{
    return ScriptNumber::qJoined(values, ScriptPoseText::kDigits);
}

} // namespace

// Sorts the chosen feature by its display name, not by its identity. Whatever is neither the
// translated "Base" nor "Tool" counts as a user feature, even an empty name.
WeldProgramNodeContribution::FeatureKind WeldProgramNodeContribution::featureKind() const
{
    const std::shared_ptr<tesk::velk_scope::Feature> feature = selectFeature;
    // A pose variable chosen as feature, or a feature the host no longer
    // resolves, is known by the name shown in the root.
    const QString name = QString::fromStdString(feature ? feature->getDisplayName() : std::string(cmbFeatureShow));
    if (name == translated("Base"))
        return FeatureKind::Base;
    if (name == translated("Tool"))
        return FeatureKind::Tool;
    return FeatureKind::User;
}

// Empty means there is nothing to object to. Base and Tool pass at once because getRunningPose
// never writes their names into the script; for a user feature the display name is returned, not
// the converted script name.
std::string WeldProgramNodeContribution::unusableFeatureName() const
{
    if (featureKind() != FeatureKind::User)
        return std::string();
    const std::shared_ptr<tesk::velk_scope::Feature> feature = selectFeature;
    const std::string name = feature ? feature->getDisplayName() : std::string(cmbFeatureShow);
    const std::string scriptName = tesk::velk_scope::ScriptIdentifier::fromName(name);
    return tesk::velk_scope::ScriptIdentifier::isDeclarable(scriptName) ? std::string() : name;
}

std::optional<std::vector<double>> WeldProgramNodeContribution::usableInverse(const QString& inverseText)
{
    return FeatureInverseText::numbers(inverseText);
}

QString WeldProgramNodeContribution::getRunningPose(const QString& inverseText, const QString& poseExpression)
{
    const auto inverse = usableInverse(inverseText);
    // Empty text and "0" both mean that no inverse was stored, so they pass without a warning.
    if (!inverse && !inverseText.isEmpty() && inverseText != "0")
        qWarning() << "{weld} inverse coordinate text is not six numbers, ignored:" << inverseText;
    // Written from the parsed numbers, never from the stored text itself.
    const QString inverseLiteral = inverse ? poseNumbers(*inverse) : QString();

    if (featureKind() != FeatureKind::User) {
        if (!inverse)
            return poseExpression;
        return QString("poseTrans({%1},%2)").arg(inverseLiteral, poseExpression);
    }
    const std::shared_ptr<tesk::velk_scope::Feature> feature = selectFeature;
    const QString featureName = tesk::velk_scope::NameIncrease::chineseToUnicode(
        QString::fromStdString(feature ? feature->getDisplayName() : std::string(cmbFeatureShow)));
    if (!inverse)
        return QString("poseTrans(%1,%2)").arg(featureName, poseExpression);
    return QString("poseTrans(%1,poseTrans({%2},%3))").arg(featureName, inverseLiteral, poseExpression);
}

// The numeric counterpart of the script version: inverse first, then the user feature, so both
// describe the same point. An empty result means the pose could not be worked out.
std::vector<double> WeldProgramNodeContribution::getRunningPose(
    const QString& inverseText, const std::vector<double>& pose)
{
    const auto inverse = usableInverse(inverseText);
    std::vector<double> result = pose;
    if (inverse) {
        result = poseTrans(*inverse, result);
        // A failed composition must not be fed into the next one.
        if (result.empty())
            return result;
    }
    if (featureKind() == FeatureKind::User) {
        const std::shared_ptr<tesk::velk_scope::Feature> feature = selectFeature;
        // A pose variable can be named in the script text but has no Feature object to take
        // numbers from, so this version gives up where the other still works.
        if (!feature) {
            qWarning() << "{weld} the chosen feature" << QString::fromStdString(cmbFeatureShow)
                       << "has no pose here; no running pose";
            return {};
        }
        result = poseTrans(feature->getPose(), result);
    }
    return result;
}

// Returns the inverse of the user feature's present pose as joined numbers, in the form that
// getRunningPose takes as inverseText. Base, Tool, an unresolved feature, no installation or a
// failed call all give an empty string, which is read there as no inverse.
QString WeldProgramNodeContribution::obtainTheInverseCoordinateSystem()
{
    if (featureKind() != FeatureKind::User)
        return QString();
    const std::shared_ptr<tesk::velk_scope::Feature> feature = selectFeature;
    if (!feature) {
        qWarning() << "{weld} the chosen feature" << QString::fromStdString(cmbFeatureShow)
                   << "has no pose here; no inverse stored";
        return QString();
    }
    const auto install = getInstall();
    if (!install) {
        qWarning() << "{weld} no welding installation: no inverse stored";
        return QString();
    }
    return ControllerCall::orElse(QStringLiteral("inverse of the feature pose"), QString(), [&] {
        const auto math = install->currentRobotProxy()->getRpcClient()->getMath();
        return poseNumbers(math->poseInverse(feature->getPose()));
    });
}

bool WeldProgramNodeContribution::usesUserFeature()
{
    return featureKind() == FeatureKind::User;
}

// Reads comma-separated numbers, leaving out pieces that do not parse: "1,x,3" gives {1, 3}. The
// result can thus be shorter than the list, and callers needing six values must check its size.
std::vector<double> WeldProgramNodeContribution::analyzingTheInverseCoordinateSystem(const std::string& text)
{
    std::vector<double> values;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string piece = text.substr(start, comma - start);
        try {
            values.push_back(std::stod(piece));
        } catch (const std::invalid_argument& error) {
            std::cerr << "Invalid argument: " << error.what() << std::endl;
        } catch (const std::out_of_range& error) {
            std::cerr << "Out of range: " << error.what() << std::endl;
        }
        // After the last piece comma equals the text's size, so this steps past the end and stops
        // the loop.
        start = comma + 1;
    }
    return values;
}

// Asks the controller to compose the two poses. The order matters, as composition does not
// commute; an empty vector reports a missing installation or a failed call.
std::vector<double> WeldProgramNodeContribution::poseTrans(std::vector<double> a, std::vector<double> b)
{
    const auto install = getInstall();
    if (!install) {
        qWarning() << "{weld} no welding installation: no pose composition";
        return {};
    }
    return ControllerCall::orElse(QStringLiteral("pose composition"), std::vector<double>(),
        [&] { return install->currentRobotProxy()->getRpcClient()->getMath()->poseTrans(a, b); });
}

// Turns the point into a running pose and solves it for joints, with referenceJoints handed to the
// solver. Empty stands for any failure on the way: no running pose, no connection, a failed call
// or no solution.
std::vector<double> WeldProgramNodeContribution::getRunningJointPositions(
    const QString& inverseText, const std::vector<double>& pose, const std::vector<double>& referenceJoints)
{
    const std::vector<double> runningPose = getRunningPose(inverseText, pose);
    if (runningPose.empty())
        return {};
    const auto install = getInstall();
    const auto proxy = install ? install->getRobotProxy() : nullptr;
    if (!proxy) {
        qWarning() << "{weld} no controller connection: no joint angles for the point";
        return {};
    }
    // The error code says which solution was taken; an unreachable pose
    // comes back without joints, which the caller sees as empty.
    return ControllerCall::orElse(QStringLiteral("inverse kinematics"), std::vector<double>(),
        [&] { return proxy->getRobotAlgorithm()->inverseKinematics(referenceJoints, runningPose).first; });
}

// 0 is the active TCP, 1 is none, 2 is the one held in selectClientTcp. The active flag is tested
// first and wins if both are set.
int WeldProgramNodeContribution::getTcpSelectionType()
{
    if (selectUseActiveTcp)
        return 0;
    if (selectIgnoreActiveTcp)
        return 1;
    return 2;
}

// Follows getTcpSelectionType. Six zeros are returned for an ignored TCP and also when the wanted
// TCP cannot be found.
std::vector<double> WeldProgramNodeContribution::getRealTcpOffset()
{
    std::vector<double> offset(6, 0.0);
    switch (getTcpSelectionType()) {
    case 0: {
        const auto programApi = this->programApi();
        const auto tcps = programApi ? programApi->getTcpModel() : nullptr;
        const auto tcp = tcps ? tcps->getDefaultTcp() : nullptr;
        if (!tcp) {
            qCDebug(weldLog) << "get tcp object is nullptr";
            return offset;
        }
        qCDebug(weldLog) << "get tcp object is" << static_cast<const void*>(tcp.get());
        return tcp->getOffset();
    }
    case 1:
        return offset;
    default: {
        const std::shared_ptr<tesk::velk_scope::TCP> tcp = selectClientTcp;
        if (!tcp) {
            qCDebug(weldLog) << "TCP acquisition failed";
            return offset;
        }
        return tcp->getOffset();
    }
    }
}

// The two fixed entries must stay first and in this order: setTcpSelection recognises them by
// positions 0 and 1, and the view falls back to entry 0.
QStringList WeldProgramNodeContribution::getTcpNames()
{
    QStringList names{translated("Use Active TCP"), translated("Ignore Active TCP")};
    const auto programApi = this->programApi();
    const auto tcps = programApi ? programApi->getTcpModel() : nullptr;
    if (tcps) {
        for (const auto& tcp : tcps->getAll())
            if (tcp)
                names << QString::fromStdString(tcp->getDisplayName());
    }
    return names;
}

QStringList WeldProgramNodeContribution::getFeatureNames()
{
    QStringList names;
    const auto programApi = this->programApi();
    if (!programApi)
        return names;
    if (const auto features = programApi->getFeatureModel()) {
        // Joggable features come first; pose variables follow, skipping names already listed so
        // that a name taken from the list stays unambiguous.
        for (const auto& feature : features->getFeatures(tesk::velk_scope::FeatureJoggableFilter()))
            names << QString::fromStdString(feature->getDisplayName());
    }
    if (const auto variables = programApi->getVariableModel()) {
        for (const auto& variable : variables->getAll()) {
            if (!variable || variable->getType() != tesk::velk_scope::Variable::POSE)
                continue;
            const QString name = QString::fromStdString(variable->getDisplayName());
            if (!names.contains(name))
                names << name;
        }
    }
    return names;
}

void WeldProgramNodeContribution::setTcpSelection(const QString& name)
{
    const QStringList names = getTcpNames();
    // The related fields change within one recorded step, so an undo cannot leave the flags and
    // the shown name disagreeing.
    record("set_tcp", [this, name, names] {
        if (name == names.value(0)) {
            selectUseActiveTcp = true;
            selectIgnoreActiveTcp = false;
        } else if (name == names.value(1)) {
            selectUseActiveTcp = false;
            selectIgnoreActiveTcp = true;
        } else {
            selectUseActiveTcp = false;
            selectIgnoreActiveTcp = false;
            const auto programApi = this->programApi();
            const auto tcps = programApi ? programApi->getTcpModel() : nullptr;
            // Written in this branch alone. An earlier TCP remains here after a switch to active
            // or ignored, but getRealTcpOffset does not read it then.
            selectClientTcp = tcps ? tcps->getTcp(name.toStdString()) : nullptr;
        }
        cmbTcpShow = name.toStdString();
    });
}

void WeldProgramNodeContribution::setFeatureSelection(const QString& name)
{
    record("set_feature", [this, name] {
        // Stored whether or not the lookup below finds a feature, since featureKind and the script
        // text fall back on this name when selectFeature is null.
        cmbFeatureShow = name.toStdString();
        const auto programApi = this->programApi();
        const auto features = programApi ? programApi->getFeatureModel() : nullptr;
        if (!features) {
            selectFeature = std::shared_ptr<tesk::velk_scope::Feature>();
            return;
        }
        // Base and Tool are matched before the general lookup, so their display names lead to the
        // built-in features.
        const auto base = features->getBaseFeature();
        const auto tool = features->getToolFeature();
        if (base && name.toStdString() == base->getDisplayName())
            selectFeature = base;
        else if (tool && name.toStdString() == tool->getDisplayName())
            selectFeature = tool;
        else
            selectFeature = features->getByName(name.toStdString());
    });
}
