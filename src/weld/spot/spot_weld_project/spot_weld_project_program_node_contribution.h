#pragma once

#include <QList>
#include <QMultiMap>
#include <memory>
#include <string>

#include <velk_scope/data_model.h>
#include <velk_scope/program_api_provider.h>
#include <velk_scope/program_creation_context.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/script_writer.h>
#include <velk_scope/tree_node.h>
#include <velk_scope/undo_redo_manager.h>

#include "foundation/weld_common_datatype.h"
#include "program_common/child_numbering.h"
#include "program_common/node_contribution.h"
#include "program_common/spot_standard_values.h"

class SpotWeldProjectProgramNodeView;
class WeldInstallationNode;
namespace weld_common_datatype::weld_node_management {
class WeldNodeManage;
}

// A spot-weld project: the group of spot and transition points below the
// weld program root. It keeps the standard spot values its spot points use
// while their standard-parameter setting is on, knows the numbers its spot
// and transition children carry, and writes no line of its own.
class SpotWeldProjectProgramNodeContribution : public NodeContribution, public ChildNumbering, public SpotStandardValues
{
public:
    using WelderType = weld_common_datatype::welder::WelderType;

    SpotWeldProjectProgramNodeContribution(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
        std::shared_ptr<SpotWeldProjectProgramNodeView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
        std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context);
    ~SpotWeldProjectProgramNodeContribution() override;

    std::string getTitle() override;
    void generateScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer) override;

    // Standard values, one undo step each; a value of the other welding type
    // records its step and changes nothing.
    void setSpotTime(WelderType type, const double& value);
    void setSpotVoltage(WelderType type, const double& value);
    void setSpotCurrent(WelderType type, const double& value);
    void setSpotPeakPower(WelderType type, const double& value);
    void setSpotScanningFrequency(WelderType type, const double& value);

    // The screen's rename: straight into the data model, kept across loads.
    void rename(const std::string& name);

    std::shared_ptr<WeldInstallationNode> getInstallNode() const;
    std::shared_ptr<tesk::velk_scope::TreeNode> getWeldPatternRoot() const;
    // The tree node above the project (the weld program root's).
    std::shared_ptr<tesk::velk_scope::TreeNode> getWeldTreeNode() const;
    // Appends a new spot point as the last child.
    void addSpotNode();

    // Numbers of the direct children by the display name in their titles.
    void updateCurrentNodeChildren();
    QMultiMap<std::string, short> getCurrentNodeChildrenNameInformation();
    // Each number once; empty for a name no child carries.
    QList<short> getExistAllNumberNameByBasicName(std::string displayName);
    QList<short> numbersOfChildren(const std::string& displayName) override
    {
        return getExistAllNumberNameByBasicName(displayName);
    }

    Values standardSpotValues(WelderType type) const override;

private:
    std::shared_ptr<tesk::velk_scope::DataModel> m_model;
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> m_context;
    std::shared_ptr<weld_common_datatype::weld_node_management::WeldNodeManage> m_manage;
    std::shared_ptr<SpotWeldProjectProgramNodeView> m_view;
    QMultiMap<std::string, short> m_children;
    // Asked once, while the host is constructing the project: the way to the
    // project's tree node is known then, before the first spot is added.
    std::shared_ptr<tesk::velk_scope::TreeNode> m_ownTreeNode;

public:
    Attribute<double> standardSpotTime;
    Attribute<double> standardSpotVoltage;
    Attribute<double> standardSpotCurrent;
    Attribute<double> standardLaserSpotTime;
    Attribute<double> standardLaserPeakPower;
    Attribute<double> standardLaserScanningFrequency;
    Attribute<short> nodeGussNumberName;
    Attribute<std::string> nodeName;
    Attribute<std::string> nodeBasicName;

private:
    Attribute<bool> m_namedByUser;
};
