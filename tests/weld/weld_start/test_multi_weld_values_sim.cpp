// The beads of a multi-layer pass strike with the values in force for them,
// in every welder form: those of a weld-parameters node written before the
// pass, else the weld start's row, also where "+ Multi weld" leaves the weld
// start's own seam with nothing to weld and so nothing to strike. Judged on
// the simulated controller at each strike: the analog set-points through
// the I/O, the calls to weld_agent and the direct driver's given values
// through weld_agent, the laser's power.

#include <string>

#include "weld_start_run_fixture.h"

using namespace weldstart_test;

namespace {

// Where the weld-parameters node stands, if there is one.
enum class Parameters { None, BeforeThePass, EndOfTheSeam, InAFolderOfTheSeam };

const char* nameOf(Parameters parameters)
{
    switch (parameters) {
    case Parameters::None:
        return "no weld-parameters node";
    case Parameters::BeforeThePass:
        return "weld-parameters node before the pass";
    case Parameters::EndOfTheSeam:
        return "weld-parameters node at the end of the seam";
    case Parameters::InAFolderOfTheSeam:
        return "weld-parameters node in a folder at the end of the seam";
    }
    return "?";
}

class MultiWeldValues : public WeldStartRun
{
protected:
    // The pattern as "+ Multi weld" leaves it: the seam's own segments
    // suppressed and a pass of two taught beads before the exit.
    void addPassAsTheScreenDoes()
    {
        fixture->pattern->setCurrentChildrenIsSuppress(true);
        pass = addPass();
        ASSERT_TRUE(pass);
        for (const auto& child : fixture->patternTree->getChildren())
            if (WeldStartHost::contributionOf<MultiWeldProgramNodeContribution>(child))
                passTree = child;
    }

    void addParameters(Parameters where)
    {
        std::shared_ptr<TreeNode> node;
        const std::string type = serviceTypeName<WeldParametersProgramNodeService>();
        if (where == Parameters::BeforeThePass)
            node = fixture->addBefore(fixture->patternTree, passTree, type);
        else if (where == Parameters::EndOfTheSeam)
            node = fixture->add(fixture->weldStartTree, type);
        else if (where == Parameters::InAFolderOfTheSeam)
            node = fixture->add(fixture->weldStartTree->addChild(fixture->factory()->createFolderNode()), type);
        else
            return;
        auto parameters = WeldStartHost::contributionOf<WeldParametersProgramNodeContribution>(node);
        ASSERT_TRUE(parameters);
        parameters->onCurrentPara = 150.0;
        parameters->onVoltagePara = 20.0;
        parameters->offCurrentPara = 80.0;
        parameters->offVoltagePara = 16.0;
        parameters->onPrepareTimePara = 1.0;
        parameters->onRepeatTimesPara = 2;
        parameters->peakPowerNumber = 3.0;
        parameters->scanningFrequencyNumber = 1.5;
    }

    // Set-points at the first move after each strike.
    std::vector<Strike> strikes() { return welderValues().strikes; }

    // What the direct driver's welder was given at each arc on, from its
    // trace.
    std::vector<Strike> driverStrikes() const
    {
        std::vector<Strike> found;
        Strike now;
        for (const std::string& call : driverCalls()) {
            const auto number = [&call] { return std::stod(call.substr(call.find('(') + 1)); };
            if (call.rfind("givenCurrent(", 0) == 0)
                now.current = number();
            else if (call.rfind("givenVoltage(", 0) == 0)
                now.voltage = number();
            else if (call.rfind("startWelding(", 0) == 0)
                found.push_back(now);
        }
        return found;
    }

    std::shared_ptr<MultiWeldProgramNodeContribution> pass;
    std::shared_ptr<TreeNode> passTree;
};

} // namespace

TEST_F(MultiWeldValues, EveryBeadStrikesWithTheValuesInForceInEveryForm)
{
    struct Case
    {
        Form form;
        Parameters parameters;
        Strike expected;
        // The weld start suppressed in the program tree: none of its lines
        // or its children's are written, the beads still strike with its
        // row.
        bool startSuppressed = false;
    };
    // The row: 180 A, 22 V (laser: 4 kW, 2 Hz); the weld-parameters node:
    // 150 A, 20 V (laser: 3 kW, 1.5 Hz). Through the I/O the installation's
    // machine takes 0 to 550 A and 0 to 50 V on a 0 to 10 V output.
    const Strike row{180, 22};
    const Strike rowIo{180.0 / 55.0, 22.0 / 5.0};
    const Strike node{150, 20};
    const Strike nodeIo{150.0 / 55.0, 20.0 / 5.0};
    const Case cases[] = {
        {Form::Io, Parameters::None, rowIo},
        {Form::Io, Parameters::BeforeThePass, nodeIo},
        {Form::Io, Parameters::EndOfTheSeam, nodeIo},
        {Form::Io, Parameters::EndOfTheSeam, rowIo, true},
        {Form::Device, Parameters::None, row},
        {Form::Device, Parameters::BeforeThePass, node},
        {Form::Device, Parameters::EndOfTheSeam, node},
        {Form::Device, Parameters::EndOfTheSeam, row, true},
        {Form::DirectDriver, Parameters::None, row},
        {Form::DirectDriver, Parameters::BeforeThePass, node},
        {Form::Laser, Parameters::None, {4, 2}},
        {Form::Laser, Parameters::BeforeThePass, {3, 1.5}},
    };
    addPassAsTheScreenDoes();
    if (HasFatalFailure())
        return;
    auto laser = laserRow(3, 4, 2, 0, 0);
    laser.craft_speed = 10;
    fixture->setLaserRows({laser});
    auto arc = arcRow(3, 180, 22, 100, 18, 0.3);
    arc.craft_speed = 10;
    fixture->setArcRows({arc});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.form)) + ", " + nameOf(c.parameters)
            + (c.startSuppressed ? ", weld start suppressed" : ""));
        fixture->weldStartTree->setSuppressed(c.startSuppressed);
        for (const auto& tree : {fixture->patternTree, fixture->weldStartTree})
            for (const auto& child : tree->getChildren())
                if (WeldStartHost::contributionOf<WeldParametersProgramNodeContribution>(child))
                    tree->removeChild(child);
        addParameters(c.parameters);
        driveWith(c.form);
        if (c.form == Form::Device || c.form == Form::DirectDriver) {
            startAgent(c.form == Form::DirectDriver);
            if (HasFatalFailure())
                return;
        }
        const std::string script = fixture->runScript();
        const auto state = run(script);
        ASSERT_EQ(state["state"], "finished") << state.dump() << "\n" << script;
        const auto seen = strikes();
        ASSERT_EQ(seen.size(), 2u) << "one strike per bead, none by the weld start whose seam welds nothing";
        for (const Strike& strike : seen) {
            EXPECT_NEAR(strike.current, c.expected.current, 1e-4);
            EXPECT_NEAR(strike.voltage, c.expected.voltage, 1e-4);
        }
        if (c.form != Form::DirectDriver)
            continue;
        const auto given = driverStrikes();
        ASSERT_EQ(given.size(), 2u) << "the direct driver's welder struck once per bead";
        for (const Strike& strike : given) {
            EXPECT_NEAR(strike.current, c.expected.current, 1e-9);
            EXPECT_NEAR(strike.voltage, c.expected.voltage, 1e-9);
        }
    }
}

// A pass with a process row of its own strikes through the I/O as the
// weld start strikes with the same row: converted once, by the machine the
// installation names, the current as well as the voltage.
TEST_F(MultiWeldValues, AnOwnRowStrikesThroughTheIoAsTheWeldStartsRowDoes)
{
    struct Case
    {
        short machine;
        const char* name;
        Strike expected; // of the row, 180 A and 22 V
    };
    const Case cases[] = {
        {0, "Atsen 350", {180.0 / 55.0, 22.0 / 5.0}},
        {1, "OTC CPVE 500", {0.02 * 180 + 3.6571495445020244e-06 * 180 * 180 - 0.19230769230769232, 0.265 * 22 - 3.19}},
        {2, "OTC DM 350", {(180 - 30.0) / 37.0, (22 - 10.0) / 3.0}},
    };
    pass = addPass();
    ASSERT_TRUE(pass);
    pass->setEnableProcessParameters(true);
    pass->setParameterID(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture->install()->weldingMachineType = c.machine;
        const std::string script = fixture->runScript();
        const auto state = run(script);
        ASSERT_EQ(state["state"], "finished") << state.dump() << "\n" << script;
        const auto seen = strikes();
        ASSERT_EQ(seen.size(), 3u) << "the weld start's seam, then each bead";
        for (const Strike& strike : seen) {
            EXPECT_NEAR(strike.current, c.expected.current, 1e-4);
            EXPECT_NEAR(strike.voltage, c.expected.voltage, 1e-4);
        }
    }
}

// One rule for the values in force: a weld-parameters node in a folder among
// the weld start's children is in force from where the script writes it, for
// the seam's strike again after a bind pair, its ends, and a later pass's
// beads alike; the weld start's own strike takes its row.
TEST_F(MultiWeldValues, AWeldParametersNodeInAFolderIsInForceForTheSeamAndThePasses)
{
    const auto install = fixture->install();
    auto pose = install->getRobotCurrentPose();
    const auto joints = install->getRobotCurrentJoints();
    const auto offset = install->getRobotCurrentTcpOffset();
    // Linear_0 (the fixture's), a folder holding the weld-parameters node, a
    // bind pair lifting over a clamp, Linear_1; then a pass of two beads.
    addParameters(Parameters::InAFolderOfTheSeam);
    if (HasFatalFailure())
        return;
    auto bindFolder = fixture->factory()->createFolderNode();
    bindFolder->setFolderName("Bind");
    const auto bindTree = fixture->weldStartTree->addChild(bindFolder);
    for (const double lift : {0.01, 0.01}) {
        const auto bind = WeldStartHost::contributionOf<BindProgramNodeContribution>(
            fixture->add(bindTree, serviceTypeName<BindProgramNodeService>()));
        ASSERT_TRUE(bind);
        pose[0] += 0.005;
        auto above = pose;
        above[2] += lift;
        bind->setPose(above, joints, offset);
    }
    fixture->weldStart->addLinear();
    const auto last
        = WeldStartHost::contributionOf<LinearProgramNodeContribution>(fixture->weldStartTree->getChildren().back());
    ASSERT_TRUE(last);
    pose[0] += 0.02;
    last->setPose(pose, joints, offset);
    ASSERT_TRUE(addPass());

    // The row: 180 A, 22 V, end 100 A, 18 V; the node's: 150 A, 20 V, end
    // 80 A, 16 V.
    const Strike row{180, 22};
    const Strike node{150, 20};
    const Strike nodeEnd{80, 16};
    for (const Form form : {Form::Io, Form::Device}) {
        SCOPED_TRACE(nameOf(form));
        const bool io = form == Form::Io;
        install->communicationTypeIndex = io ? 0 : 1;
        if (!io) {
            startAgent(false);
            if (HasFatalFailure())
                return;
        }
        const std::string script = fixture->runScript();
        const auto state = run(script);
        ASSERT_EQ(state["state"], "finished") << state.dump() << "\n" << script;
        // The I/O form gives the machine's commands: 550 A and 50 V are 10.
        const auto scaled = [io](const Strike& s) { return io ? Strike{s.current / 55, s.voltage / 5} : s; };
        const auto values = welderValues();
        // The weld start, the strike again after the bind pair, each bead.
        const std::vector<Strike> strikes{scaled(row), scaled(node), scaled(node), scaled(node)};
        ASSERT_EQ(values.strikes.size(), strikes.size()) << script;
        for (std::size_t i = 0; i < strikes.size(); ++i) {
            EXPECT_NEAR(values.strikes[i].current, strikes[i].current, 1e-4) << "strike " << i;
            EXPECT_NEAR(values.strikes[i].voltage, strikes[i].voltage, 1e-4) << "strike " << i;
        }
        // The first bind point's end, the seam's end, each bead's end.
        ASSERT_EQ(values.ends.size(), 4u) << script;
        for (std::size_t i = 0; i < values.ends.size(); ++i) {
            EXPECT_NEAR(values.ends[i].current, scaled(nodeEnd).current, 1e-4) << "end " << i;
            EXPECT_NEAR(values.ends[i].voltage, scaled(nodeEnd).voltage, 1e-4) << "end " << i;
        }
    }
}
