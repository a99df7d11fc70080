// Through the controller's I/O a current or voltage reaches the welder as the
// selected machine's analog command. A machine that would turn a set-point
// into another value (0 below its range or its curve, without a curve, for
// a machine the installation does not hold; the output's cap beyond a
// curve's last point) gets no script: the host's script writing fails
// naming the node, the row and the machine. What the machine does produce
// strikes with its converted command on the simulated controller, and a 0
// the row asks for stays allowed.

#include "spot/spot/spot_program_node_contribution.h"
#include "spot/spot_weld_project/spot_weld_project_program_node_contribution.h"
#include "spot/spot_weld_project/spot_weld_project_program_node_service.h"
#include "weld_start_run_fixture.h"

using namespace weldstart_test;

namespace {

// The calibration a machine of the test holds.
enum class Curve {
    None,
    // Current (0, 20), (5, 120), (10, 300); voltage (0, 10), (10, 40).
    Full,
    // One point each, as a stored file may hold it.
    OnePoint,
};

class MachineSetPoints : public WeldStartRun
{
protected:
    // The installation's machine: its type, the selected name, and the one
    // calibrated machine it holds, under `curveName`.
    void selectMachine(short type, const std::string& selected, Curve curve, const std::string& curveName)
    {
        const auto install = fixture->install();
        const std::vector<std::string> none{""};
        for (auto* list : {&install->allWeldingMachineNames, &install->voltageTableData, &install->currentTableData,
                 &install->weldingMachineVoltageMatching, &install->weldingMachineCurrentMatching})
            *list = none;
        if (curve == Curve::Full) {
            ASSERT_TRUE(install->saveVoltageAndCurrentConversionFormula(
                QString::fromStdString(curveName), {0, 10}, {10, 40}, {0, 5, 10}, {20, 120, 300}));
            install->allWeldingMachineNames = std::vector<std::string>{curveName};
        } else if (curve == Curve::OnePoint) {
            install->weldingMachineCurrentMatching
                = std::vector<std::string>{"Welding_machine_name:" + curveName + "/maximum_welding_current:300/"};
            install->weldingMachineVoltageMatching
                = std::vector<std::string>{"Welding_machine_name:" + curveName + "/maximum_welding_voltage:40/"};
            install->allWeldingMachineNames = std::vector<std::string>{curveName};
        }
        install->weldingMachineType = type;
        install->selectWeldingMachineName = selected;
        // As the calibration page does when its list selects a machine.
        install->analyzingVoltageCurrentInformation(selected);
    }
};

} // namespace

TEST_F(MachineSetPoints, EachMachineStrikesWithWhatItProducesAndRefusesTheRest)
{
    struct Case
    {
        short type;
        const char* selected;
        Curve curve;
        const char* curveName;
        double current, voltage, offCurrent, offVoltage;
        const char* refusal; // after "Weldstart_0: process row 3 "; empty: it welds
        Strike struck; // the analog commands at the strike
    };
    const double cpveCurrent = 0.02 * 180 + 3.6571495445020244e-06 * 180 * 180 - 0.19230769230769232;
    const Case cases[] = {
        {0, "Atsen 350", Curve::None, "", 180, 22, 100, 18, "", {180.0 / 55, 22.0 / 5}},
        {0, "Atsen 350", Curve::None, "", 180, 53, 100, 18,
            "(craft_voltage) holds the welding voltage 53 V, which needs 10.6 on the analog output for machine "
            "\"Atsen 350\", outside its 0 to 10",
            {}},
        {1, "OTC CPVE 500", Curve::None, "", 180, 22, 100, 18, "", {cpveCurrent, 0.265 * 22 - 3.19}},
        {1, "OTC CPVE 500", Curve::None, "", 180, 1.4, 100, 18,
            "(craft_voltage) holds the welding voltage 1.4 V, below the range of machine \"OTC CPVE 500\", which "
            "converts it to 0 on the analog output",
            {}},
        {2, "OTC DM 350", Curve::None, "", 10.5, 22, 100, 18,
            "(craft_current) holds the welding current 10.5 A, below the range of machine \"OTC DM 350\", which "
            "converts it to 0 on the analog output",
            {}},
        {2, "OTC DM 350", Curve::None, "", 180, 1.4, 100, 18,
            "(craft_voltage) holds the welding voltage 1.4 V, below the range of machine \"OTC DM 350\", which "
            "converts it to 0 on the analog output",
            {}},
        // The end values go out with the arc still on.
        {2, "OTC DM 350", Curve::None, "", 180, 22, 20, 18,
            "(craft_off_current) holds the end current 20 A, below the range of machine \"OTC DM 350\", which "
            "converts it to 0 on the analog output",
            {}},
        // No end values is what the row asks for.
        {2, "OTC DM 350", Curve::None, "", 180, 22, 0, 0, "", {150.0 / 37, 4}},
        {3, "AOTAI", Curve::None, "", 180, 22, 100, 18,
            "(craft_current) holds the welding current 180 A, but machine \"AOTAI\" has no current calibration "
            "curve, so the analog output would be given 0",
            {}},
        {3, "AOTAI", Curve::Full, "AOTAI", 180, 22, 100, 18, "", {(180.0 + 60) / 36, 4}},
        {4, "Ehave2", Curve::OnePoint, "Ehave2", 180, 22, 100, 18,
            "(craft_current) holds the welding current 180 A, but the current calibration curve of machine "
            "\"Ehave2\" has fewer than two points, so the analog output would be given 0",
            {}},
        // A curve ends at 40 V: the extended line would need 13, capped at 10.
        {5, "M2", Curve::Full, "M2", 180, 49, 100, 18,
            "(craft_voltage) holds the welding voltage 49 V, beyond the last point (40 V) of the voltage "
            "calibration curve of machine \"M2\", which needs 13 on the analog output, outside its 0 to 10",
            {}},
        {5, "M2", Curve::Full, "M2", 10, 22, 100, 18,
            "(craft_current) holds the welding current 10 A, below the first point (20 A) of the current "
            "calibration curve of machine \"M2\", so the analog output would be given 0",
            {}},
        {5, "M2", Curve::Full, "M2", 120.005, 22, 100, 18,
            "(craft_current) holds the welding current 120.005 A, in a gap or on a flat or falling stretch of the "
            "current calibration curve of machine \"M2\", so the analog output would be given 0",
            {}},
        {5, "M2", Curve::Full, "M2", 210, 31, 100, 18, "", {7.5, 7}},
        // Selected, but deleted (or never held): the curves are another's.
        {5, "M1", Curve::Full, "M2", 180, 22, 100, 18,
            "(craft_current) holds the welding current 180 A, but the selected machine \"M1\" is none of the "
            "installation's welding machines, so the analog output would be given 0",
            {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.selected) + " (type " + std::to_string(c.type) + "): " + std::to_string(c.current)
            + " A, " + std::to_string(c.voltage) + " V, end " + std::to_string(c.offCurrent) + " A, "
            + std::to_string(c.offVoltage) + " V");
        selectMachine(c.type, c.selected, c.curve, c.curveName);
        if (HasFatalFailure())
            return;
        fixture->setArcRows({arcRow(3, c.current, c.voltage, c.offCurrent, c.offVoltage, 0.3)});
        if (*c.refusal) {
            EXPECT_EQ(refusal(*fixture), std::string("Weldstart_0: process row 3 ") + c.refusal);
            continue;
        }
        const std::string script = fixture->runScript();
        const auto state = run(script);
        ASSERT_EQ(state["state"], "finished") << state.dump() << "\n" << script;
        const auto strikes = welderValues().strikes;
        ASSERT_EQ(strikes.size(), 1u);
        EXPECT_NEAR(strikes[0].current, c.struck.current, 1e-4);
        EXPECT_NEAR(strikes[0].voltage, c.struck.voltage, 1e-4);
    }
}

// Every place that sends a set-point through a machine judges it by what
// the machine makes of it: a pass's own row, a weld-parameters node, a spot
// and its project, each named with the row or key it holds it in.
TEST_F(MachineSetPoints, EveryPlaceThatSendsASetPointIsJudgedByTheMachine)
{
    selectMachine(2, "OTC DM 350", Curve::None, "");
    const std::string below10A = "holds the welding current 10.5 A, below the range of machine \"OTC DM 350\", "
                                 "which converts it to 0 on the analog output";
    const auto install = fixture->install();
    fixture->setArcRows({arcRow(3, 180, 22, 100, 18, 0.3), arcRow(4, 10.5, 22, 100, 18, 0.3)});
    ASSERT_EQ(refusal(*fixture), "");

    auto pass = addPass();
    ASSERT_TRUE(pass);
    pass->setEnableProcessParameters(true);
    pass->setParameterID(4);
    EXPECT_EQ(refusal(*fixture), pass->getTitle() + ": process row 4 (craft_current) " + below10A);
    pass->setParameterID(3);
    EXPECT_EQ(refusal(*fixture), "");

    const auto parametersTree
        = fixture->add(fixture->weldStartTree, serviceTypeName<WeldParametersProgramNodeService>());
    const auto parameters = WeldStartHost::contributionOf<WeldParametersProgramNodeContribution>(parametersTree);
    ASSERT_TRUE(parameters);
    parameters->onCurrentPara = 10.5;
    EXPECT_EQ(refusal(*fixture), parameters->getTitle() + ": key 'onCurrentPara' " + below10A);
    parameters->onCurrentPara = 180.0;
    parameters->offVoltagePara = 5.0;
    EXPECT_EQ(refusal(*fixture),
        parameters->getTitle()
            + ": key 'offVoltagePara' holds the end voltage 5 V, below the range of machine \"OTC DM 350\", which "
              "converts it to 0 on the analog output");
    parameters->offVoltagePara = 0.0;
    EXPECT_EQ(refusal(*fixture), "") << "the node's own 0 end voltage";
    fixture->weldStartTree->removeChild(parametersTree);

    // A spot-weld project's spot takes the project's standard values.
    fixture->real<SpotWeldProjectProgramNodeService>();
    const auto projectTree = fixture->add(fixture->rootTree, serviceTypeName<SpotWeldProjectProgramNodeService>());
    const auto project = WeldStartHost::contributionOf<SpotWeldProjectProgramNodeContribution>(projectTree);
    ASSERT_TRUE(project);
    ASSERT_FALSE(projectTree->getChildren().empty()) << "a new project makes its first spot";
    const auto spot = WeldStartHost::contributionOf<SpotProgramNodeContribution>(projectTree->getChildren().front());
    ASSERT_TRUE(spot);
    EXPECT_EQ(refusal(*fixture), "") << "the installation's 180 A and 22 V";
    project->standardSpotVoltage = 1.4;
    EXPECT_EQ(refusal(*fixture),
        project->getTitle()
            + ": key 'standardSpotVoltage' holds the welding voltage 1.4 V, below the range of machine \"OTC DM "
              "350\", which converts it to 0 on the analog output");
    spot->chkSpotStandardParamClicked = false;
    spot->spotCurrent = 10.5;
    spot->spotVoltage = 22.0;
    EXPECT_EQ(refusal(*fixture), spot->getTitle() + ": key 'spotCurrent' " + below10A);
    spot->spotCurrent = 40.0;
    EXPECT_EQ(refusal(*fixture), "");
    install->communicationTypeIndex = 1;
    spot->spotCurrent = 10.0;
    EXPECT_EQ(refusal(*fixture), "") << "weld_agent is given amperes, not the machine's command";
}

// The laser's power and frequency go to their analog outputs as they are,
// within the ranges their cells take (power 0 to 10, the outputs' own;
// frequency 0 to 5): beyond, they are refused wherever they are sent from.
TEST_F(MachineSetPoints, LaserValuesOutsideTheirCellsAreRefused)
{
    const auto install = fixture->install();
    install->weldTypeIndex = 1;
    auto row = laserRow(3, 12, 2, 0, 0);
    fixture->setLaserRows({row});
    EXPECT_EQ(refusal(*fixture), "Weldstart_0: process row 3 (craft_power) holds the laser power 12, outside 0 to 10");
    row.craft_power = 10;
    row.craft_las_frequency = 8;
    fixture->setLaserRows({row});
    EXPECT_EQ(refusal(*fixture),
        "Weldstart_0: process row 3 (craft_las_frequency) holds the laser frequency 8, outside 0 to 5");
    row.craft_las_frequency = 5;
    fixture->setLaserRows({row});
    EXPECT_EQ(refusal(*fixture), "") << "the outputs' own 10 and the frequency cell's own 5";

    const auto parametersTree
        = fixture->add(fixture->weldStartTree, serviceTypeName<WeldParametersProgramNodeService>());
    const auto parameters = WeldStartHost::contributionOf<WeldParametersProgramNodeContribution>(parametersTree);
    ASSERT_TRUE(parameters);
    parameters->peakPowerNumber = 12.0;
    EXPECT_EQ(refusal(*fixture),
        parameters->getTitle() + ": key 'peakPowerNumber' holds the laser power 12, outside 0 to 10");
    fixture->weldStartTree->removeChild(parametersTree);

    const auto spot = addSpot();
    ASSERT_TRUE(spot);
    spot->chkSpotStandardParamClicked = false;
    spot->spotScanningFrequency = 12.0;
    EXPECT_EQ(refusal(*fixture),
        spot->getTitle() + ": key 'spotScanningFrequency' holds the laser frequency 12, outside 0 to 5");
    fixture->root->weldImitateRun = true;
    EXPECT_EQ(refusal(*fixture), "") << "a dry run lights nothing";
}
