#pragma once

// Definitions of ProgramNodeServiceBase, for a node type's service source
// only (see program_node_service_base.h).

#include <QCoreApplication>

#include "program_common/program_node_service_base.h"
#include "program_common/stored_value_checked_node.h"

template <class Contribution, class View>
ProgramNodeServiceBase<Contribution, View>::ProgramNodeServiceBase(const char* id, const char* title, const char* icon)
    : m_id(id)
    , m_title(title)
    , m_icon(icon)
{ }

template <class Contribution, class View>
std::string ProgramNodeServiceBase<Contribution, View>::getId()
{
    return m_id;
}

template <class Contribution, class View>
std::string ProgramNodeServiceBase<Contribution, View>::getTitle()
{
    return QCoreApplication::translate("QObject", m_title).toStdString();
}

template <class Contribution, class View>
std::string ProgramNodeServiceBase<Contribution, View>::getIcon()
{
    return m_icon;
}

// The screen belongs to the Qt widget the host places it in (buildUi): the
// handle given to the host never deletes it.
template <class Contribution, class View>
std::shared_ptr<tesk::velk_scope::ProgramNodeView> ProgramNodeServiceBase<Contribution, View>::createView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api)
{
    auto* view = new View(std::move(api), nullptr);
    return std::shared_ptr<tesk::velk_scope::ProgramNodeView>(view, [](tesk::velk_scope::ProgramNodeView*) {});
}

// A host without screens (a script run) passes no view, or one of another
// type: the node then works without a screen. Every node reads its stored
// values by the one rule, and is checked for those it cannot read.
template <class Contribution, class View>
std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> ProgramNodeServiceBase<Contribution, View>::createNode(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, std::shared_ptr<tesk::velk_scope::ProgramNodeView> view,
    std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
{
    return std::make_shared<StoredValueCheckedNode<Contribution, View>>(std::move(api),
        std::dynamic_pointer_cast<View>(view), std::make_shared<tesk::velk_scope::NodeDataModel>(std::move(model)),
        std::move(context));
}
