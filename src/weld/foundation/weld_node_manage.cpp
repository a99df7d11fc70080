/*
 * Turns a node kind into its identity texts and writes them into the one record that a holder
 * shares with its callers. A fill takes the untranslated sources from a fixed table, then
 * translates the display name, and the basic name only where the table asks for it. Since the
 * record is shared, filling it for a second kind also changes what the earlier callers see.
 */
#include "foundation/weld_node_manage.h"

#include <QCoreApplication>

namespace weld_common_datatype {
namespace weld_node_management {

namespace {

// One row of the table. The pointers refer to string literals, so a row can be returned by value
// with nothing to own or free.
struct NodeIdentity
{
    const char* displayName;
    const char* typeId;
    const char* basicName;
    // False where the basic name is kept literally, so "Linear" stays the same in every language.
    bool basicNameTranslated;
};

// Display names are translation sources in the context "QObject". The spot
// point and transition records carry ids of their own ("SpotNode",
// "TransitionNode"), not the ids their services give the host.
NodeIdentity identityOf(WeldNodeType type)
{
    // There is no default label, so a compiler can warn when a kind is added to the enum without a
    // row here.
    switch (type) {
    case WELD_NODE:
        return {QT_TRANSLATE_NOOP("QObject", "Weld"), "WeldNode", QT_TRANSLATE_NOOP("QObject", "weld"), true};
    case WELD_PATTERNS_NODE:
        return {QT_TRANSLATE_NOOP("QObject", "Weld_pattern"), "WeldPatternsNode", "WeldPatterns", false};
    case WELD_START_NODE:
        return {QT_TRANSLATE_NOOP("QObject", "Weldstart"), "WeldStartNode", "WeldStart", false};
    case WELD_PARAM_NODE:
        return {QT_TRANSLATE_NOOP("QObject", "WeldParams"), "WeldParamNode", QT_TRANSLATE_NOOP("QObject", "WeldParam"),
            true};
    case LINEAR_NODE:
        return {QT_TRANSLATE_NOOP("QObject", "Linear"), "LinearNode", "Linear", false};
    case CIRCULAR_NODE:
        return {QT_TRANSLATE_NOOP("QObject", "Circular"), "CircularNode", "Circular", false};
    case BIND_NODE:
        return {QT_TRANSLATE_NOOP("QObject", "BindPoint"), "BindNode", "Bind", false};
    case INITIAL_NODE:
        return {QT_TRANSLATE_NOOP("QObject", "SafePoint"), "InitialNode", "Initial", false};
    case APPROACH_NODE:
        return {QT_TRANSLATE_NOOP("QObject", "Approach"), "ApproachNode", "Approach", false};
    case EXIT_NODE:
        return {QT_TRANSLATE_NOOP("QObject", "Exit"), "ExitNode", "Exit", false};
    case TRANSITION_NODE:
        return {QT_TRANSLATE_NOOP("QObject", "Transition"), "TransitionNode", "Transition", false};
    case SPOT_NODE:
        return {QT_TRANSLATE_NOOP("QObject", "SpotPoint"), "SpotNode", "Spot", false};
    }
    // Reached only by a number that is none of the enumerators; the null typeId marks the row as
    // empty.
    return {nullptr, nullptr, nullptr, false};
}

std::string translated(const char* source)
{
    return QCoreApplication::translate("QObject", source).toStdString();
}

} // namespace

WeldNodeManage::WeldNodeManage()
    : m_weldNodeInformation(std::make_shared<WeldNodeInformation>())
{ }

std::shared_ptr<WeldNodeInformation> WeldNodeManage::getWeldNodeInformationPtr(WeldNodeType type)
{
    const NodeIdentity identity = identityOf(type);
    // An unknown kind leaves the record as it was. Without this test a std::string would be built
    // from a null pointer, which is undefined.
    if (identity.typeId) {
        m_weldNodeInformation->displayName = translated(identity.displayName);
        m_weldNodeInformation->typeId = identity.typeId;
        m_weldNodeInformation->basicName
            = identity.basicNameTranslated ? translated(identity.basicName) : std::string(identity.basicName);
    }
    return m_weldNodeInformation;
}

std::shared_ptr<WeldNodeInformation> WeldNodeManage::getWeldNodeInformation() const
{
    return m_weldNodeInformation;
}

} // namespace weld_node_management
} // namespace weld_common_datatype
