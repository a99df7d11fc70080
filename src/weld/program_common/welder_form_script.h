#pragma once

#include <functional>
#include <string>
#include <vector>

#include "installation/process_rows/craft_param.h"

namespace tesk::velk_scope {
class ScriptWriter;
}
class WeldInstallationNode;

// The robot-script lines that switch the welder, one place for each way the
// plug-in drives it. Every node that starts or ends an arc or the laser, and
// the stop and pause hooks of the weld program root, take their lines from
// here, so a program never mixes the forms or names a port variable that the
// installation's preamble did not declare.
class WelderFormScript
{
public:
    // How the welder is driven: through the controller's standard digital
    // outputs (the installation declares `arc_port` and `gas_port`), through
    // the device service (the root declares the proxy `weld_rpc_service`), or
    // a laser on the controller's outputs (the installation declares
    // `laser_arc_start_output_io`, and no arc or gas port).
    enum class Form { Io, Device, Laser };

    WelderFormScript() = delete;

    // Laser welding (welding type 1) is a laser whatever the communication
    // setting says; otherwise a communication type other than 0 is the
    // device service.
    static Form formOf(int weldTypeIndex, short communicationTypeIndex);

    // Name of the device-service proxy in the script.
    static const char* deviceProxyName();

    // Arc off, gas on and gas off of a form, and the laser off.
    static std::string arcOffLine(Form form);
    static std::string gasOnLine(Form form);
    static std::string gasOffLine(Form form);
    static std::string laserOffLine();

    // The end of a weld, in two parts around the stop of the arc-detection
    // thread: first the end current and voltage, the burn-back wait and arc
    // off; then the commands back to 0 and the gas post-flow. Values are
    // script text: variable names or numbers.
    struct ArcEndValues
    {
        std::string current;
        std::string voltage;
        std::string burnBackTime;
        std::string postFlowTime;
        // The I/O form's variables that the arc start assigned.
        static ArcEndValues fromVariables();
        // Numbers, as the device form takes them.
        static ArcEndValues of(double current, double voltage, double burnBackTime, double postFlowTime);
    };
    static std::vector<std::string> arcEndLines(Form form, const ArcEndValues& values);
    static std::vector<std::string> arcEndResetLines(Form form, const ArcEndValues& values);
    // Both parts; `afterArcOff` writes what goes between them (the stop of
    // the detection thread, which would see no arc and abort the program if
    // it ran on through the post-flow).
    static void writeArcEnd(tesk::velk_scope::ScriptWriter& writer, Form form, const ArcEndValues& values,
        const std::function<void()>& afterArcOff = {});
    // The laser's slow fall and laser off, through the writer's blocks.
    static void writeLaserFall(tesk::velk_scope::ScriptWriter& writer);

    // One spot weld of a spot point, written where the robot stands. The
    // arc spot in the I/O form sets the analog commands and pulses the arc
    // output; in the device form it lets the gas pre-flow, strikes the arc
    // and ends it with the default process row's end values (a full end with
    // a gas post-flow, or only arc off when the row asks for no end values).
    struct ArcSpot
    {
        double time = 0; // s
        double current = 0; // A, sent as is to the device service
        double voltage = 0; // V
        double analogCurrent = 0; // command values of the I/O form
        double analogVoltage = 0;
        double preFlowTime = 0; // s: the device form's; noted in either form
        // Noted in preFlowInForceName() first (see there).
        bool notesPreFlow = false;
        bool fullEnd = false; // device form: end current, voltage and extinguishing time follow
        double offCurrent = 0;
        double offVoltage = 0;
        double extinguishingTime = 0;
    };
    struct LaserSpot
    {
        double time = 0;
        double peakPower = 0;
        double scanningFrequency = 0;
    };
    static void writeArcSpot(tesk::velk_scope::ScriptWriter& writer, Form form, const ArcSpot& spot);
    static void writeLaserSpot(tesk::velk_scope::ScriptWriter& writer, const LaserSpot& spot);
    // A dry run only waits the spot time.
    static void writeDryRunSpot(tesk::velk_scope::ScriptWriter& writer, double time);

    // --- the start of a weld ---------------------------------------------
    // The arc process variables, each declared once with 0 at the head of a
    // welding program: every seam and every weld-parameters node then only
    // assigns them, so no line waits on an undeclared variable and a program
    // of hundreds of seams stays within the script runtime's limit of local
    // variables. The global arcPlaceName() is declared empty with them.
    static std::vector<std::string> processVariableDeclarations();
    // "name=value", the value with up to six significant digits.
    static std::string processVariableAssignment(const std::string& name, double value);
    // Arc on or off alone, as the arc start and the detection thread write it.
    static std::string arcSwitchLine(Form form, bool on);
    // Set-points, the gas pre-flow and arc on. Values are script text.
    struct ArcStartValues
    {
        std::string current;
        std::string voltage;
        std::string preFlowTime;
        // The strike notes its pre-flow in preFlowInForceName() first.
        bool notesPreFlow = false;
        // The I/O form's variables that the weld start assigned.
        static ArcStartValues fromVariables();
        static ArcStartValues of(double current, double voltage, double preFlowTime);
    };
    static std::vector<std::string> arcStartLines(Form form, const ArcStartValues& values);
    // The script global that holds the gas pre-flow in force for the resume
    // hook's strike again, in a program where a weld-parameters node may put
    // another than the installation's in force: every arc strike notes the
    // pre-flow it strikes with, every weld-parameters node its own, so that
    // the global holds the one of the last strike, or of the node written
    // since. Elsewhere nothing notes it and the hook has the installation's.
    static const char* preFlowInForceName();
    // "weld_pre_flow_in_force=<preFlowTime>", the time as script text.
    static std::string preFlowNoteLine(const std::string& preFlowTime);
    // The arc's process values in force at a strike: set-points and end
    // values (A and V, or the I/O form's analog commands), the pre-flow,
    // burn-back and post-flow times (s).
    struct ArcProcess
    {
        double current = 0;
        double voltage = 0;
        double preFlowTime = 0;
        double offCurrent = 0;
        double offVoltage = 0;
        double burnBackTime = 0;
        double postFlowTime = 0;
        // A row's values; its one arc-end time serves burn-back and
        // post-flow.
        static ArcProcess ofRow(const weld_common_datatype::weld_node_management::CraftParam& row, double preFlowTime);
        // The currents and voltages as the installation's machine commands
        // them on the analog outputs.
        ArcProcess inAnalogCommands(WeldInstallationNode& install) const;
        // The I/O form's variables given these values ("on_arc_current=...").
        std::vector<std::string> assignments() const;
        ArcStartValues startValues() const;
        ArcEndValues endValues() const;
    };
    // The gas pre-flow and arc on alone, with the set-points in force. Every
    // strike with gas is these lines: the seams', the beads', a spot's and
    // the resume hook's.
    static std::vector<std::string> preFlowAndStrikeLines(Form form, const std::string& preFlowTime);
    // The script global that holds the seconds of the pre-flow under way
    // while its gas flows, and false (or nothing) at any other time: a pause
    // that comes inside the pre-flow switches the gas off, and the resume
    // hook lets it flow that whole time again before the strike goes on.
    static const char* preFlowUnderWayName();
    // The current and voltage set-points alone.
    static std::vector<std::string> setPointLines(Form form, const std::string& current, const std::string& voltage);
    // The script flag that gives a strike its time before the detection
    // thread counts a missing arc: the thread sets it when it starts.
    static const char* strikePendingName();
    // The arc-detection thread the weld start runs and the end of each arc
    // group kills: one name, or a thread would run on past its arc and
    // abort the program.
    static const char* detectionThreadName();
    // A run that a missing arc ends says why before it aborts, in the run's
    // timeline: "the arc did not strike after 3 tries at Weldstart_0", or
    // "the arc went out at Weldstart_0". `tries` is script text for the
    // number of strikes made; `place` script text for " at " and the node's
    // title (see arcPlaceText), or for the global named arcPlaceName().
    static void writeArcNotStruckAbort(
        tesk::velk_scope::ScriptWriter& writer, const std::string& tries, const std::string& place);
    static void writeArcLostAbort(tesk::velk_scope::ScriptWriter& writer, const std::string& place);
    // " at " and the node's title as a script string.
    static std::string arcPlaceText(const std::string& nodeTitle);
    // The script global that names the seam whose arc was last watched, for
    // the resume hook's strike: each seam assigns it when it starts its
    // detection thread.
    static const char* arcPlaceName();
    // The arc-success tests of the detection thread and of the wait after it.
    static std::string arcMissingFirstTest(Form form);
    static std::string arcPresentTest(Form form);
    static std::string arcMissingGuardTest(Form form);
    static std::string arcAwaitedTest(Form form);
    // The wait for the arc after a strike, one rule wherever the script
    // strikes and watches: the detection thread's first strike and its
    // re-strikes, and the strike again after a pause. It reads the
    // arc-success signal every cycle and ends once the arc shows or the
    // preparation time ("on_arc_prepare_time") since the strike is over;
    // the caller reads the signal after it to tell which. `timer` counts the
    // time since the strike, from `sinceStrike` (script text: the time that
    // has passed before the wait begins).
    static void writeArcWait(tesk::velk_scope::ScriptWriter& writer, Form form, const std::string& timer,
        const std::string& sinceStrike = "0");
    // The laser's process values and its start with a slow rise to the peak
    // power.
    struct LaserValues
    {
        double peakPower = 0;
        double scanningFrequency = 0;
        double slowRise = 0; // s
        double slowFall = 0; // s
        // A laser row's values; its ramp times are stored in ms.
        static LaserValues ofRow(const weld_common_datatype::weld_node_management::CraftParam& row);
    };
    static std::vector<std::string> laserValueLines(const LaserValues& values);
    // The power and frequency outputs.
    static std::vector<std::string> laserOutputLines();
    // The one way the laser goes on: the power output is given `power`
    // before the laser output goes on, then the frequency output its value
    // (both script text). The laser so never starts at a power an earlier
    // line left on the output: the peak of a seam a pause interrupted, or
    // a weld-parameters node's new peak while the laser was off.
    static std::vector<std::string> laserSwitchOnLines(const std::string& power, const std::string& frequency);
    // Laser on with the values in force (the laser variables): at the first
    // of the rise's 0.1 s steps, then up to the peak; without a rise time at
    // the peak at once. Every start of the laser, the strike again after a
    // pause and after a bind folder included, writes it.
    static void writeLaserSwitchOn(tesk::velk_scope::ScriptWriter& writer);
    // The laser's whole start: its values, then the switch-on and rise.
    static void writeLaserStart(tesk::velk_scope::ScriptWriter& writer, const LaserValues& values);
};
