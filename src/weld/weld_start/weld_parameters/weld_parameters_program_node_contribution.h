#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <velk_scope/data_model.h>
#include <velk_scope/program_api_provider.h>
#include <velk_scope/program_creation_context.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/script_writer.h>
#include <velk_scope/undo_redo_manager.h>

#include "installation/weld_installation_node.h"
#include "program_common/node_contribution.h"
#include "program_common/welder_form_script.h"

class WeldParametersProgramNodeView;
namespace weld_common_datatype::weld_node_management {
class WeldNodeManage;
}

// Changes the arc (or laser) process values from its place in a welding
// program on: its script assigns the process variables anew and sends the
// new set-points to the welder at once.
class WeldParametersProgramNodeContribution : public NodeContribution
{
public:
    WeldParametersProgramNodeContribution(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
        std::shared_ptr<WeldParametersProgramNodeView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
        std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context);
    ~WeldParametersProgramNodeContribution() override;

    std::string getTitle() override;
    void generateScript(Writer writer) override;

    void setArcOnCurrent(double value);
    void setArcOnVoltage(double value);
    void setArcOnRepeatTimes(short value);
    void setArcOnPrepareTime(double value);
    void setArcOnFrontGasSupplyTime(double value);
    void setPeakPower(double value);
    void setScanningFrequency(double value);
    void setSlowRiseTime(double value);
    void setSlowFallTime(double value);
    void setArcOffCurrent(double value);
    void setArcOffVoltage(double value);
    void setArcOffBurnBackTime(double value);
    void setArcOffLagGasSupplyTime(double value);
    void setArcOffWaitNextArconTime(double value);
    void setPbnArcOnSelect(bool value);
    void setPbnArcOffSelect(bool value);
    void setRdoUseStandardParam(bool value);

    void generateArcWeldingScript(Writer writer);
    void generateLaserScript(Writer writer);

    // The values the node puts in force from its place on: the arc's (A, V,
    // s), and the laser's.
    WelderFormScript::ArcProcess arcProcess() const;
    WelderFormScript::LaserValues laserValues() const;
    // Its currents and voltages, each as the process-row value it stands
    // for, to be judged by the welder form that is given them.
    std::vector<WeldInstallationNode::NodeValue> arcSetPoints() const;
    // The laser's power and frequency, which go to their outputs as they are.
    std::vector<WeldInstallationNode::NodeValue> laserSetPoints() const;
    // Whether an arc (or the laser) may be struck with its values, and so
    // the welder must be able to take them.
    bool strikesWithItsValues() const;

private:
    std::shared_ptr<tesk::velk_scope::DataModel> m_model;
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> m_context;
    std::shared_ptr<weld_common_datatype::weld_node_management::WeldNodeManage> m_identity;
    std::shared_ptr<WeldParametersProgramNodeView> m_view;

public:
    Attribute<short> weldParamsGussNumberName;
    Attribute<std::string> weldParamsBasicName;
    Attribute<double> onVoltagePara;
    Attribute<double> onCurrentPara;
    Attribute<short> onRepeatTimesPara;
    Attribute<double> onPrepareTimePara;
    Attribute<double> onFrontGasSupplyTimePara;
    Attribute<double> onFrontWireSupplyTimePara;
    Attribute<double> offCurrentPara;
    Attribute<double> offVoltagePara;
    Attribute<double> offBurnBackTimePara;
    Attribute<double> offWaitNextArcTimePara;
    Attribute<double> offLagGasSupplyTimePara;
    Attribute<double> offLagWireSupplyTimePara;
    Attribute<double> peakPowerNumber;
    Attribute<double> scanningFrequencyNumber;
    Attribute<double> slowRiseNumber;
    Attribute<double> slowFallNumber;
    Attribute<bool> chkArcOnSelect;
    Attribute<bool> chkArcOffSelect;
    Attribute<bool> pbnArcOnParamSelect;
    Attribute<bool> pbnArcOffParamSelect;
    Attribute<bool> rdoUseStandardParamSelect;
};
