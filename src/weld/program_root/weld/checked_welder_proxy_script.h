#pragma once

#include <string>

namespace tesk::velk_scope {
class ScriptWriter;
}

// The script's proxy of a welder behind weld_agent, held to what the welder
// does. Declared by the first weld root of a program right after the
// device proxy, before the welder's start-up calls, so that those are held
// too: the nodes' lines call it as they call weld_agent (`weld_rpc_service`),
// and a run whose welder does not follow it ends on the line of the node
// that gave the command, with arc, gas and wire off through the controller's
// own signals:
// - a welder command weld_agent does not carry out (1: it drives no welder;
//   -1: it did not reach the controller; -2: the welder changed while the
//   command waited), saying so when the welder changed;
// - a selection of the welder weld_agent drives (its protocol, its address
//   or the controller it is behind, the one driven selected again included,
//   which may have switched it off) since the start-up: a switch-off is
//   sent first and compared after, anything else is not sent; the run's
//   end leads with "the welder was changed mid-seam";
// - a switch of arc, gas or wire inching that weld_agent answered as done
//   while the welder's own signal on the controller does not follow it
//   (another welder took it: the direct driver's);
// - an arc reading weld_agent cannot give (-1: the controller did not answer
//   in time), or one of an arc that does not burn after such a selection:
//   the run cannot watch its arc.
// The direct driver's welder is held to its selections only: it has no
// signal on the controller to read back, and its answers are taken as they
// come. Its switches and set-points are compared with the driver's welder,
// the rest (the arc reading) with the welder behind the controller's
// signals, so that a change of the one a run does not use leaves it welding.
// Readings other than the arc's, and the calls that change nothing on the
// welder, go to weld_agent unchecked. Each command's function is built once,
// at its first call.
class CheckedWelderProxyScript
{
public:
    CheckedWelderProxyScript() = delete;

    // The welder weld_agent drives for the run: a Modbus welder through the
    // controller's signals, or the direct driver's.
    enum class Welder { Modbus, DirectDriver };

    // The proxy, replacing `weld_rpc_service`; weld_agent's own proxy stays
    // reachable past every check, and the arc's last switch is recorded for
    // the pause hook, as the unchecked proxy declares them
    // (WelderHooksScript::arcRecordDeclarations()).
    static void write(tesk::velk_scope::ScriptWriter& writer, Welder welder = Welder::Modbus);
    // After the start-up calls: the welder weld_agent drives now is the one
    // the run compares with from then on.
    static std::string welderBegunLine();
};
