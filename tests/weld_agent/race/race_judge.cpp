/*
 * Holds the answers weld_agent gave in a round against what the simulated controllers and the
 * direct driver recorded, and returns each contradiction as a sentence for a report. judgeState()
 * takes the outputs, signals and sessions as they stand at the observation; judgeHistory() goes
 * back through the round's switch-ons and changes. Writes of a controller are compared in
 * steady-clock milliseconds, calls of the driver by their trace stamps, and the two scales are not
 * mixed. The judging methods share just the recorded calls and the round's start, which they do
 * not alter.
 */
#include "race_judge.h"

#include <algorithm>
#include <optional>
#include <set>
#include <sstream>

namespace race {

namespace {

// The simulator's clock reads whole milliseconds; ours is finer.
constexpr long long kSlackMs = 2;
// weld_agent takes a call within this of its sending, on a loaded machine
// too: a change sent later came after it.
constexpr long long kAskedWithinMs = 500;
// A request weld_agent sends to a controller that holds none back is
// carried out within this; one answered 0 within weld_agent's request
// time-out (5 s) and a margin, however late the controller answers.
constexpr long long kPromptLagMs = 1000;
constexpr long long kHeldLagMs = 6000;

// The position in this array is the index into kOutputs, so the two orders have to agree.
bool driverOutputOn(const WeldingMachine::State& s, int output)
{
    const bool on[] = {s.welding, s.gas, s.wireFeed, s.wireFeedBack};
    return on[output];
}

// Index 0 reads "controller A", index 1 "controller B", each with its address in brackets.
std::string controllerName(std::size_t c)
{
    return std::string("controller ") + char('A' + c) + " (" + kControllers[c].key() + ")";
}

// Holds for operations whose first two parameters are a string and an integer; the callers check
// for a welder address or a host first, as the JSON conversion throws on other types.
Address addressOf(const Operation& op)
{
    return {op.params[0].get<std::string>(), op.params[1].get<int>()};
}

// A driver call that switches the output, or every output at once (a fresh
// welder; the robot taken as gone ends arc and gas).
bool switchesDriverOutput(const std::string& call, int output, bool on)
{
    if (call == (on ? kOutputs[output].driverOn : kOutputs[output].driverOff))
        return true;
    // The search from position 0 tests for a prefix, so a creation matches whatever its arguments
    // are. These calls count as switching off, and never as switching on.
    return !on && (call.rfind("createWeldingMachine", 0) == 0 || call == "robotIsReady(false)");
}

// How long before a write of the controller weld_agent may have sent it.
long long lagBoundMs(const ControllerView& view, long long tMs)
{
    // A write at 10000 gets the long bound when a hold ended at 4500, since 4500 is not before
    // 10000 - 6000. Had the hold ended at 3900, the write would get the short one.
    for (const HeldBack& held : view.heldBack)
        if (steadyMs(held.until) >= tMs - kHeldLagMs && steadyMs(held.from) <= tMs)
            return kHeldLagMs;
    return kPromptLagMs;
}

// True when a hold and the given span overlap; touching at one end is enough.
bool heldBackBetween(const ControllerView& view, long long fromMs, long long untilMs)
{
    for (const HeldBack& held : view.heldBack)
        if (steadyMs(held.until) >= fromMs && steadyMs(held.from) <= untilMs)
            return true;
    return false;
}

// Writes made between the last read of the record (readAt) and the kill (killedAt) are unknown.
// With a read at 300 and a kill at 320, a span from 310 to 500 is affected and one from 330 to 500
// is not.
bool lostToAKill(const ControllerView& view, long long fromMs, long long untilMs)
{
    for (const Kill& kill : view.kills)
        if (steadyMs(kill.killedAt) >= fromMs && steadyMs(kill.readAt) <= untilMs)
            return true;
    return false;
}

// A change carried out that leaves the welder at `key` behind the
// controller, were it driven: another protocol or none, the direct driver,
// another address, another controller (which answers 0 only once it has
// taken the new address).
bool leavesSignalsWelder(const RecordedCall& call, const std::string& key, std::size_t controller)
{
    const Operation& op = call.operation;
    if (!call.reply.contains("result"))
        return false;
    // An address answered -3 is taken as refused, and the same address named again leaves the
    // welder where it is. A switch of an output falls to the default and never counts as leaving.
    switch (op.kind) {
    case Operation::Kind::Vendor:
        return op.params[0] != kModbusVendor;
    case Operation::Kind::WelderAddress:
        return !call.answeredWith(-3) && addressOf(op).key() != key;
    case Operation::Kind::Host:
        return call.answeredWith(0) && addressOf(op) != kControllers[controller];
    default:
        return false;
    }
}

// Every selection of a protocol leaves the direct driver's welder, "AOTAI"
// again too, which makes it anew.
bool leavesDriversWelder(const RecordedCall& call)
{
    return call.operation.kind == Operation::Kind::Vendor && call.reply.contains("result");
}

// A selection weld_agent counts: every protocol, every valid address, a
// controller taken (a setHost answered -1 may have been refused before).
bool countedSelection(const RecordedCall& call)
{
    const Operation::Kind kind = call.operation.kind;
    return (kind == Operation::Kind::Vendor && call.reply.contains("result"))
        || (kind == Operation::Kind::WelderAddress && call.reply.contains("result") && !call.answeredWith(-3))
        || (kind == Operation::Kind::Host && call.answeredWith(0));
}

// The wide counterpart of countedSelection(): a setHost answered -1 passes here and not there.
// judgeSelectionCount() takes the one as the most and the other as the least the count may have
// grown.
bool mayBeACountedSelection(const RecordedCall& call)
{
    return call.operation.isChange() && !call.reply.contains("error") && !call.answeredWith(-3);
}

} // namespace

RaceJudge::RaceJudge(std::vector<RecordedCall> calls, Clock::time_point roundStart)
    : calls_(std::move(calls))
    , roundStart_(roundStart)
{ }

// Turns a steady-clock time into one relative to the round's start, so that times in different
// findings can be compared.
std::string RaceJudge::since(long long ms) const
{
    return std::to_string(ms - steadyMs(roundStart_)) + " ms";
}

// Finds the calls under way at some moment of the span, including those sent before it or answered
// after it. The pointers lead into calls_ and hold as long as the judge does.
std::vector<const RecordedCall*> RaceJudge::callsBetween(long long fromMs, long long untilMs) const
{
    std::vector<const RecordedCall*> found;
    for (const RecordedCall& call : calls_)
        if (call.sentMs() <= untilMs && call.answeredMs() >= fromMs)
            found.push_back(&call);
    return found;
}

// Returns an empty text when the lit coil is accounted for, and otherwise the finding. Two things
// must hold for the last write: it fell within a successful switch-on of this output, and no call
// sent after it should have put the coil out.
std::string RaceJudge::explainModbusCoil(const Observation& o, std::size_t c, const std::string& key, int output) const
{
    const Output& out = kOutputs[output];
    const std::vector<CoilWrite> writes = o.controllers[c].writes(key, out.coil);
    const std::string where
        = out.name + std::string(" on at the welder weld_agent reports (") + key + " on " + controllerName(c) + ")";
    // The coil was observed on, so a record that is empty or ends in an off does not account for
    // it.
    if (writes.empty() || !writes.back().on)
        return where + ", with no write of it this round that left it on";
    const long long t = writes.back().tMs;
    // The slack widens the call at both ends: one sent at 1000 and answered at 1040 explains a
    // write from 998 to 1042.
    bool explained = false;
    for (const RecordedCall& call : calls_)
        explained = explained
            || (call.operation.kind == Operation::Kind::SwitchOn && call.operation.output == output && call.succeeded()
                && call.sentMs() - kSlackMs <= t && t <= call.answeredMs() + kSlackMs);
    std::ostringstream why;
    if (!explained) {
        why << where << ": switched on at " << since(t) << " within no switch-on of it answered "
            << (output == 2 ? "0 or 6" : "0") << "; calls under way then:";
        // The calls under way at the write are listed whatever they asked for, to show what might
        // have caused it.
        for (const RecordedCall* call : callsBetween(t - kSlackMs, t + kSlackMs))
            why << "\n    " << call->text(roundStart_);
        return why.str();
    }
    // Only calls sent clearly after the write are held against it. One sent within the slack
    // cannot be put in order with it, so it is passed over.
    for (const RecordedCall& call : calls_) {
        if (call.sentMs() <= t + kSlackMs)
            continue;
        const Operation& op = call.operation;
        // A host counts when it names another controller and was answered 0; any other answer does
        // not show that weld_agent left this one.
        const bool undoes = (op.kind == Operation::Kind::SwitchOff && op.output == output)
            || (op.kind == Operation::Kind::Vendor && op.params[0] != kModbusVendor)
            || (op.kind == Operation::Kind::WelderAddress && addressOf(op).key() != key)
            || (op.kind == Operation::Kind::Host && addressOf(op) != kControllers[c] && call.answeredWith(0));
        if (undoes)
            why << "\n    " << call.text(roundStart_);
    }
    if (why.str().empty())
        return "";
    return where + ": switched on at " + since(t) + ", and left on after these calls asked later:" + why.str();
}

// The same two tests as for a coil, made on the driver's calls and the trace stamps. Again an
// empty text means that the output is accounted for.
std::string RaceJudge::explainDriverOutput(const Observation& o, int output) const
{
    const Output& out = kOutputs[output];
    const std::string where = out.name + std::string(" on at the direct driver's welder, which weld_agent drives");
    // Ends up at the last call that touched this output either way. A creation of the welder
    // counts as a switch-off, so a switch-on made before it no longer explains an output that is
    // on now.
    const DriverCall* last = nullptr;
    for (const DriverCall& call : o.driver.calls)
        if (switchesDriverOutput(call.call, output, true) || switchesDriverOutput(call.call, output, false))
            last = &call;
    if (!last || last->call != out.driverOn)
        return where + ", with no call of it this round that left it on";
    const long long t = last->stampMs;
    bool explained = false;
    for (const RecordedCall& call : calls_)
        explained = explained
            || (call.operation.kind == Operation::Kind::SwitchOn && call.operation.output == output && call.succeeded()
                && call.sentTraceMs - kSlackMs <= t && t <= call.answeredTraceMs + kSlackMs);
    if (!explained)
        return where + ": " + out.driverOn + " at trace " + std::to_string(t)
            + " came within no switch-on of it answered 0";
    std::ostringstream why;
    for (const RecordedCall& call : calls_) {
        // Unlike a coil, the direct driver's output is not undone by a new welder address or
        // controller: a switch-off of it or a selection of a protocol is what counts.
        const Operation& op = call.operation;
        if (call.sentTraceMs > t + kSlackMs
            && ((op.kind == Operation::Kind::SwitchOff && op.output == output) || leavesDriversWelder(call)))
            why << "\n    " << call.text(roundStart_);
    }
    if (why.str().empty())
        return "";
    return where + ": " + out.driverOn + " at trace " + std::to_string(t)
        + ", and left on after these calls asked later:" + why.str();
}

// Expects an observation made once weld_agent has settled. In the midst of a change, signals not
// yet moved or a session not yet closed would be reported as findings.
std::vector<std::string> RaceJudge::judgeState(const Observation& o) const
{
    std::vector<std::string> findings;
    // Everything below is measured against what weld_agent reports, so without it there is nothing
    // more to judge.
    if (!o.reported) {
        findings.push_back("weld_agent did not answer what it reports (getVendorName, getHostIP, ...)");
        return findings;
    }
    const Reported& r = *o.reported;
    // Negative when the reported host is none of the simulated controllers. Every coil found on
    // and every session held at a controller that answered is then a finding.
    const int host = controllerIndex(r.host);
    const bool driver = o.driver.beating;
    // A beating direct driver takes precedence over the vendor reported: a coil that is on behind
    // the signals is then a finding, even at the reported address.
    const bool modbusDriven = !driver && r.vendor == kModbusVendor && host >= 0;
    const std::string reports = "weld_agent reports " + r.text() + (driver ? ", the direct driver selected" : "");
    for (std::size_t c = 0; c < o.controllers.size(); ++c) {
        const ControllerView& view = o.controllers[c];
        // A controller that did not answer gives this one finding; its coils and sessions are
        // unknown and are not judged.
        if (!view.answered) {
            findings.push_back(controllerName(c) + " did not answer on its admin port: " + view.trouble);
            continue;
        }
        // The move of a new address goes on in the loop's next pass, and a
        // controller weld_agent logs into gets what is missing: settled,
        // the reported controller holds the protocol's signals at the
        // reported address, and there only.
        if (static_cast<int>(c) == host && r.vendor == kModbusVendor && !view.holdsSignalsAt(r.welder.key()))
            findings.push_back(controllerName(c)
                + ", which weld_agent reports, does not hold the welder's fourteen signals at " + r.welder.key() + " ("
                + reports + ")");
        for (const auto& [key, device] : view.devices.items()) {
            for (std::size_t i = 0; i < kOutputs.size(); ++i) {
                if (!view.coilOn(key, kOutputs[i].coil))
                    continue;
                const std::string on = controllerName(c) + " has " + kOutputs[i].name + " on at " + key + ": ";
                // The cases go from the coarsest mismatch to the finest, so a lit coil yields at
                // most one finding. The calls are consulted last, when the coil is at the very
                // welder weld_agent drives and its being on may be right.
                if (static_cast<int>(c) != host)
                    findings.push_back(on + "a controller weld_agent does not report (" + reports + ")");
                else if (key != r.welder.key())
                    findings.push_back(on + "a welder address weld_agent does not report (" + reports + ")");
                else if (!modbusDriven)
                    findings.push_back(on + "the welder behind the signals, while weld_agent drives "
                        + (driver ? std::string("the direct driver's welder") : "no welder there") + " (" + reports
                        + ")");
                else if (const std::string why = explainModbusCoil(o, c, key, static_cast<int>(i)); !why.empty())
                    findings.push_back(why);
            }
        }
        if (static_cast<int>(c) != host && view.sessions != 0)
            findings.push_back(controllerName(c) + ", which weld_agent does not report, holds "
                + std::to_string(view.sessions) + " session(s) (" + reports + ")");
        // The count must be exactly one: none means weld_agent is not logged in, and a second one
        // means a session was left behind or opened twice.
        if (static_cast<int>(c) == host && view.sessions != 1)
            findings.push_back(controllerName(c) + ", which weld_agent reports, holds " + std::to_string(view.sessions)
                + " sessions: weld_agent's one was expected");
    }
    for (std::size_t i = 0; i < kOutputs.size(); ++i) {
        const int output = static_cast<int>(i);
        // While the direct driver is not selected, the state its last call left is judged, and any
        // output on is a finding. While it is selected, the present state counts, and an output on
        // is a finding only when the calls do not explain it.
        if (!driver && driverOutputOn(o.driver.asLeft, output))
            findings.push_back(std::string("the direct driver's welder was left with ") + kOutputs[i].name
                + " on by its last call, while the direct driver is not selected (" + reports + ")");
        if (driver && driverOutputOn(o.driver.now, output))
            if (const std::string why = explainDriverOutput(o, output); !why.empty())
                findings.push_back(why);
    }
    return findings;
}

// Follows a switch-on the driver's welder took, from the call at index litAt on. The next call
// that touches the output decides: another switch-on ends the matter, and a switch-off needs a
// cause among the recorded calls.
void RaceJudge::judgeDriverSwitchOn(
    const Observation& o, const RecordedCall& on, long long litAt, std::vector<std::string>& findings) const
{
    const int output = on.operation.output;
    const auto& calls = o.driver.calls;
    // Starts after the switch-on itself, which would otherwise be found first and end the search
    // at once.
    for (auto i = static_cast<std::size_t>(litAt) + 1; i < calls.size(); ++i) {
        if (switchesDriverOutput(calls[i].call, output, true))
            return;
        if (!switchesDriverOutput(calls[i].call, output, false))
            continue;
        const long long off = calls[i].stampMs;
        // A cause was sent no later than the switch-off took place and was still unanswered when
        // the switch-on was sent. With the switch-on sent at 100 and the output off at 500, a
        // vendor call from 480 to 520 is a cause, and one answered at 90 is not.
        for (const RecordedCall& call : calls_) {
            const Operation& op = call.operation;
            const bool cause
                = (op.kind == Operation::Kind::SwitchOff && op.output == output) || op.kind == Operation::Kind::Vendor;
            // The comparison is by address, so the switch-on passed in must be an element of
            // calls_ itself and not a copy.
            if (cause && &call != &on && call.sentTraceMs <= off + kSlackMs
                && call.answeredTraceMs >= on.sentTraceMs - kSlackMs)
                return;
        }
        findings.push_back(on.text(roundStart_) + ": the direct driver's welder took it, and " + calls[i].call
            + " undid it at trace " + std::to_string(off) + " with no switch-off of it nor change asked since");
        return;
    }
}

// Serves the wording of findings alone. It goes through all controllers and welder addresses and
// the direct driver too, so that a command carried out at the wrong welder shows up in the report.
std::string RaceJudge::writesMeanwhile(const Observation& o, const RecordedCall& on) const
{
    const Output& out = kOutputs[on.operation.output];
    std::ostringstream writes;
    for (std::size_t c = 0; c < o.controllers.size(); ++c)
        for (const auto& write : o.controllers[c].coilWrites)
            if (write["address"] == out.coil && write["t_ms"].get<long long>() >= on.sentMs() - kSlackMs
                && write["t_ms"].get<long long>() <= on.answeredMs() + kSlackMs)
                writes << " " << controllerName(c) << " " << write["device"].get<std::string>() << " "
                       << (write["on"].get<bool>() ? "on" : "off") << " at " << since(write["t_ms"].get<long long>())
                       << ";";
    for (const DriverCall& call : o.driver.calls)
        if ((switchesDriverOutput(call.call, on.operation.output, true)
                || switchesDriverOutput(call.call, on.operation.output, false))
            && call.stampMs >= on.sentTraceMs - kSlackMs && call.stampMs <= on.answeredTraceMs + kSlackMs)
            writes << " the direct driver's " << call.call << " at trace " << call.stampMs << ";";
    // The leading space matches the entries above, as the callers append this right after a colon.
    return writes.str().empty() ? std::string(" none") : writes.str();
}

// Requires that the same welder was named before and after the call, and that the text named one.
// The switch-on must then have reached that welder while the call was under way, and must not have
// been undone without a cause.
void RaceJudge::judgeSwitchOn(
    const Observation& o, const RecordedCall& on, const DrivenWelder& named, std::vector<std::string>& findings) const
{
    const int output = on.operation.output;
    const Output& out = kOutputs[output];
    // The driver's welder is checked first because it does the switching whenever it is selected,
    // even when the text also names a welder behind the signals for the readings.
    if (named.switchesByTheDriver()) {
        // The driver's call that took it, by its index in the round's calls.
        long long driverLit = -1;
        // Several calls may fall within the window; the last one is kept, since what followed it
        // decides whether the output stayed on.
        for (std::size_t i = 0; i < o.driver.calls.size(); ++i) {
            const DriverCall& call = o.driver.calls[i];
            if (call.call == out.driverOn && call.stampMs >= on.sentTraceMs - kSlackMs
                && call.stampMs <= on.answeredTraceMs + kSlackMs)
                driverLit = static_cast<long long>(i);
        }
        // Index 0 is a valid hit, which is why -1 stands for none.
        if (driverLit >= 0)
            judgeDriverSwitchOn(o, on, driverLit, findings);
        else
            findings.push_back(on.text(roundStart_) + ": answered as carried out, yet the direct driver's welder, "
                + "which weld_agent named before and after it, took no " + out.driverOn
                + " while it was under way; writes of that output meanwhile:" + writesMeanwhile(o, on));
        return;
    }
    // Signals are set here: judgeHistory() has passed over the texts that name no welder, and the
    // driver's case has returned above.
    const DrivenWelder::BehindTheSignals& w = *named.signals;
    const int host = controllerIndex(w.host);
    // A host that is none of the simulated controllers has no record to look in, so it goes
    // straight to the finding at the end.
    if (host >= 0) {
        const ControllerView& view = o.controllers[host];
        // A write between the last read of the record and the kill is lost.
        if (!view.answered || lostToAKill(view, on.sentMs(), on.answeredMs()))
            return;
        const std::vector<CoilWrite> writes = view.writes(w.welder.key(), out.coil);
        // Like the driver's index, this ends at the last switch-on within the call and its slack.
        std::optional<std::size_t> lit;
        for (std::size_t i = 0; i < writes.size(); ++i)
            if (writes[i].on && writes[i].tMs >= on.sentMs() - kSlackMs && writes[i].tMs <= on.answeredMs() + kSlackMs)
                lit = i;
        if (lit) {
            // With no later write, or with another switch-on next, nothing undid it.
            if (*lit + 1 >= writes.size() || writes[*lit + 1].on)
                return;
            const long long litAt = writes[*lit].tMs;
            const long long off = writes[*lit + 1].tMs;
            // After a kill between the two writes the record may lack the write that explains the
            // switch-off, so no finding is made.
            if (lostToAKill(view, litAt, off))
                return;
            for (const RecordedCall& call : calls_) {
                const Operation& op = call.operation;
                // The list of causes is wider than for the direct driver: any change counts, and
                // so does a switch-on of the same output that did not succeed.
                const bool cause = (op.kind == Operation::Kind::SwitchOff && op.output == output) || op.isChange()
                    || (op.kind == Operation::Kind::SwitchOn && op.output == output && !call.succeeded());
                // The window is that of judgeDriverSwitchOn(), in steady-clock time: sent by the
                // time of the switch-off, and not yet answered when the switch-on was sent.
                if (cause && &call != &on && call.sentMs() <= off + kSlackMs
                    && call.answeredMs() >= on.sentMs() - kSlackMs)
                    return;
            }
            findings.push_back(on.text(roundStart_) + ": lit " + out.name + " at " + w.welder.key() + " on "
                + controllerName(host) + " at " + since(litAt) + ", switched off at " + since(off)
                + " with no switch-off of it nor change asked since the switch-on was sent");
            return;
        }
    }
    findings.push_back(on.text(roundStart_) + ": answered as carried out, yet " + out.name + " at " + w.welder.key()
        + " on " + (host >= 0 ? controllerName(host) : w.host.key())
        + ", which weld_agent named before and after it, was not switched on while it was under way; writes of "
          "that output meanwhile:"
        + writesMeanwhile(o, on));
}

// Tells whether a change could have come between the look at the welder and weld_agent taking the
// switch-on. With the look begun at 1000 and the switch-on sent at 1010, any change answered from
// 998 on and sent by 1510 counts. The welder named before may then not be the one the switch-on
// was for.
bool RaceJudge::mayBeForAnotherWelder(const RecordedCall& on) const
{
    for (const RecordedCall& call : calls_)
        if (call.operation.isChange() && call.answeredMs() >= steadyMs(on.lookedFrom) - kSlackMs
            && call.sentMs() <= on.sentMs() + kAskedWithinMs)
            return true;
    return false;
}

// For a switch-on during which the named welder changed, though no change can have been taken
// before it: it was meant for the welder named before. That welder must have been switched on, and
// by something sent before the change took effect. Whether it stayed on is not asked here.
void RaceJudge::judgeSwitchOnAcrossASelection(
    const Observation& o, const RecordedCall& on, const DrivenWelder& named, std::vector<std::string>& findings) const
{
    const Output& out = kOutputs[on.operation.output];
    const bool byTheDriver = named.switchesByTheDriver();
    const std::string key = byTheDriver ? std::string() : named.signals->welder.key();
    const int host = byTheDriver ? -1 : controllerIndex(named.signals->host);
    // The first change of that welder asked after weld_agent took the
    // switch-on: weld_agent sends nothing of it after that change.
    const RecordedCall* change = nullptr;
    // Changes sent within 500 ms of the switch-on are passed over, as their order is unsure; so
    // are those sent after its answer.
    for (const RecordedCall& call : calls_) {
        if (call.sentMs() <= on.sentMs() + kAskedWithinMs || call.sentMs() > on.answeredMs())
            continue;
        const bool leaves = byTheDriver ? leavesDriversWelder(call)
                                        : host >= 0 && leavesSignalsWelder(call, key, static_cast<std::size_t>(host));
        // Of several such changes the one answered first is kept, because that welder has been
        // left by then at the latest.
        if (leaves && (!change || call.answered < change->answered))
            change = &call;
    }
    bool carriedOut = false;
    if (byTheDriver) {
        // A driver's call must come by the change's answer, give or take the slack; it gets no
        // allowance for lag as a controller's write does.
        for (const DriverCall& call : o.driver.calls)
            carriedOut = carriedOut
                || (call.call == out.driverOn && call.stampMs >= on.sentTraceMs - kSlackMs
                    && call.stampMs <= on.answeredTraceMs + kSlackMs
                    && (!change || call.stampMs <= change->answeredTraceMs + kSlackMs));
    } else if (host >= 0) {
        const ControllerView& view = o.controllers[host];
        if (!view.answered || lostToAKill(view, on.sentMs(), on.answeredMs()))
            return;
        // The lag is taken off to find the earliest moment the request may have been sent. With a
        // change answered at 3000 and no hold, a write at 3800 may have been sent at 2800 and
        // counts; one at 4100 was sent at 3100 at the earliest and does not.
        for (const CoilWrite& write : view.writes(key, out.coil))
            carriedOut = carriedOut
                || (write.on && write.tMs >= on.sentMs() - kSlackMs && write.tMs <= on.answeredMs() + kSlackMs
                    && (!change || write.tMs - lagBoundMs(view, write.tMs) <= change->answeredMs() + kSlackMs));
    }
    if (carriedOut)
        return;
    findings.push_back(on.text(roundStart_) + ": asked of " + on.before->driven + ", answered 0, yet that welder's "
        + out.name + " was not switched on while it was under way"
        + (change ? " by a request weld_agent could have sent before " + change->text(roundStart_)
                    + " (asked after it) changed that welder"
                  : std::string())
        + "; writes of that output meanwhile:" + writesMeanwhile(o, on));
}

// For each output that was on when a change left its welder, checks two things: that it was not
// switched on again without a switch-off between, and, where the change was alone and the
// controller prompt, that it was off by the change's answer.
void RaceJudge::judgeLeftModbusWelders(const Observation& o, std::vector<std::string>& findings) const
{
    for (std::size_t c = 0; c < o.controllers.size(); ++c) {
        const ControllerView& view = o.controllers[c];
        if (!view.answered)
            continue;
        // The addresses come from the writes, since a welder with none recorded this round cannot
        // be shown to have been on when a change came.
        std::set<std::string> keys;
        for (const auto& write : view.coilWrites)
            keys.insert(write["device"].get<std::string>());
        for (const std::string& key : keys) {
            for (const Output& out : kOutputs) {
                const std::vector<CoilWrite> writes = view.writes(key, out.coil);
                for (const RecordedCall& change : calls_) {
                    if (!leavesSignalsWelder(change, key, c))
                        continue;
                    // The writes are taken to be in order of time, so this ends at the last one
                    // before the change was sent, which gives the coil's state at that moment.
                    const CoilWrite* before = nullptr;
                    for (const CoilWrite& write : writes)
                        if (write.tMs < change.sentMs())
                            before = &write;
                    // A kill after that write turned the coil off, so the coil was no longer on
                    // when the change came.
                    if (!before || !before->on || lostToAKill(view, before->tMs, change.sentMs()))
                        continue;
                    // Alone, and beside a controller that answers at once,
                    // a change answers 0 once that welder is off.
                    const bool offByTheAnswer = change.answeredWith(0) && aloneAmongChanges(change)
                        && !heldBackBetween(view, change.sentMs() - kHeldLagMs, change.answeredMs());
                    // Set to the first sign after the change that the coil was off; it stays empty
                    // when there was none.
                    std::optional<long long> offAt;
                    for (const CoilWrite& write : writes) {
                        if (write.tMs < change.sentMs())
                            continue;
                        // A kill since the change switches the coils off without a write. The time
                        // of the next write then stands in for the switch-off, and a switch-on
                        // after it is no finding.
                        if (!write.on || lostToAKill(view, change.sentMs() - kSlackMs, write.tMs)) {
                            offAt = write.tMs;
                            break;
                        }
                        // Sent before the change came, and carried out late.
                        if (write.tMs <= change.answeredMs() + lagBoundMs(view, write.tMs))
                            continue;
                        // For a change answered at 2100 with no hold, a switch-on up to 3100
                        // passes as a late request; one at 3200 lands here. After a hold the limit
                        // is 8100.
                        findings.push_back(controllerName(c) + ": " + out.name + " at " + key + " on since "
                            + since(before->tMs) + " when " + change.text(roundStart_)
                            + " left that welder, and switched on again at " + since(write.tMs)
                            + " with no switch-off between");
                        // One such switch-on per change and output is enough; later writes are not
                        // looked at.
                        break;
                    }
                    // offAt is also empty when the loop above stopped at a switch-on, so one
                    // change can give both findings.
                    if (offByTheAnswer && (!offAt || *offAt > change.answeredMs() + kSlackMs)
                        && !lostToAKill(view, change.sentMs(), change.answeredMs()))
                        findings.push_back(controllerName(c) + ": " + out.name + " at " + key + " on since "
                            + since(before->tMs) + " when " + change.text(roundStart_)
                            + " left that welder beside a controller that answered at once, and not switched off "
                              "by its answer"
                            + (offAt ? " (off at " + since(*offAt) + ")" : std::string(" (nor since)")));
                }
            }
        }
    }
}

// The counterpart of judgeLeftModbusWelders() for the direct driver, on trace stamps. There are no
// kills or holds to allow for, and a selection of the same protocol again counts as leaving too.
void RaceJudge::judgeLeftDriversWelder(const Observation& o, std::vector<std::string>& findings) const
{
    const auto& calls = o.driver.calls;
    for (std::size_t i = 0; i < kOutputs.size(); ++i) {
        const int output = static_cast<int>(i);
        const auto switches = [output](const DriverCall& call) {
            return switchesDriverOutput(call.call, output, true) || switchesDriverOutput(call.call, output, false);
        };
        for (const RecordedCall& change : calls_) {
            if (!leavesDriversWelder(change))
                continue;
            // Ends at the last call before the change that touched this output. If that was not
            // its switch-on, the output was off or unknown, and there is nothing to follow.
            const DriverCall* before = nullptr;
            for (const DriverCall& call : calls)
                if (call.stampMs < change.sentTraceMs && switches(call))
                    before = &call;
            if (!before || before->call != kOutputs[i].driverOn)
                continue;
            std::optional<long long> offAt;
            for (const DriverCall& call : calls) {
                if (call.stampMs < change.sentTraceMs || !switches(call))
                    continue;
                // A fresh welder and the robot taken as gone also count here, so a selection that
                // makes the welder anew needs no separate switch-off.
                if (switchesDriverOutput(call.call, output, false)) {
                    offAt = call.stampMs;
                    break;
                }
                // A switch-on while the change was still unanswered may have come before it took
                // effect, so it is passed over and the search for a switch-off goes on.
                if (call.stampMs <= change.answeredTraceMs + kSlackMs)
                    continue;
                findings.push_back(std::string("the direct driver's welder: ") + kOutputs[i].name + " on since trace "
                    + std::to_string(before->stampMs) + " when " + change.text(roundStart_)
                    + " left it (or made it anew), and " + call.call + " again at trace " + std::to_string(call.stampMs)
                    + " with no switch-off between");
                break;
            }
            // Alone, a selection answers once the driver's welder it leaves
            // is off or made anew.
            if (aloneAmongChanges(change) && (!offAt || *offAt > change.answeredTraceMs + kSlackMs))
                findings.push_back(std::string("the direct driver's welder: ") + kOutputs[i].name + " on since trace "
                    + std::to_string(before->stampMs) + " when " + change.text(roundStart_)
                    + " left it (or made it anew), and not switched off by its answer"
                    + (offAt ? " (off at trace " + std::to_string(*offAt) + ")" : std::string(" (nor since)")));
        }
    }
}

// True when no other change overlaps this one, slack included. For a change from 1000 to 1200,
// another answered at 997 does not disturb it and one answered at 998 does. The change must be an
// element of calls_, or it would be found to overlap itself.
bool RaceJudge::aloneAmongChanges(const RecordedCall& change) const
{
    for (const RecordedCall& call : calls_)
        if (&call != &change && call.operation.isChange() && call.sentMs() <= change.answeredMs() + kSlackMs
            && call.answeredMs() >= change.sentMs() - kSlackMs)
            return false;
    return true;
}

// Checks that the selection number weld_agent names grows in step with the changes it answered.
// Each look is compared with the next one that began after it ended, and the growth must lie
// between the selections certain to fall between the two and those that possibly did.
void RaceJudge::judgeSelectionCount(std::vector<std::string>& findings) const
{
    // Each look at the welder named, and the selections it counts where it
    // tells them.
    struct Look
    {
        long long fromMs;
        long long untilMs;
        unsigned counted;
    };
    std::vector<Look> looks;
    for (const RecordedCall& call : calls_) {
        const auto add = [&looks](const std::optional<Reported>& r, long long fromMs, long long untilMs) {
            // A look without a report, with a text that cannot be read or with one that gives no
            // count is left out, and the looks on either side of it are compared instead.
            const auto named = r ? DrivenWelder::parse(r->driven) : std::nullopt;
            if (const auto counted = named ? named->selectionsCounted() : std::nullopt)
                looks.push_back({fromMs, untilMs, *counted});
        };
        // The look before a call ends by the time the call is sent, and the look after begins with
        // its answer, so those moments bound the spans.
        add(call.before, steadyMs(call.lookedFrom), call.sentMs());
        add(call.after, call.answeredMs(), steadyMs(call.lookedUntil));
    }
    // The binary search below relies on this order.
    std::sort(looks.begin(), looks.end(), [](const Look& a, const Look& b) { return a.fromMs < b.fromMs; });
    int wrong = 0;
    for (const Look& a : looks) {
        // The first look that began once this one was answered.
        const auto b = std::upper_bound(
            looks.begin(), looks.end(), a.untilMs, [](long long ms, const Look& look) { return ms < look.fromMs; });
        // No look began after this one ended, so there is nothing to compare it with.
        if (b == looks.end())
            continue;
        long long certain = 0, possible = 0;
        std::ostringstream selections;
        for (const RecordedCall& call : calls_) {
            // A selection is possible as soon as it touches the span from the start of the first
            // look to the end of the second, because a look does not tell at which moment within
            // it the number was read.
            if (!mayBeACountedSelection(call) || call.answeredMs() < a.fromMs - kSlackMs
                || call.sentMs() > b->untilMs + kSlackMs)
                continue;
            ++possible;
            // Certain are those sent after the first look ended and answered before the second
            // began. With looks at 100 to 110 and 300 to 310, a selection from 150 to 200 is
            // certain and one from 105 to 120 just possible, so a growth of 1 or 2 is accepted.
            certain += countedSelection(call) && call.sentMs() > a.untilMs && call.answeredMs() < b->fromMs;
            selections << "\n    " << call.text(roundStart_);
        }
        // Subtracted as signed numbers, so that a count that fell gives a negative growth, which
        // is below any lower bound, instead of wrapping round to a huge one.
        const long long grew = static_cast<long long>(b->counted) - static_cast<long long>(a.counted);
        if (grew >= certain && grew <= possible)
            continue;
        // The first three mismatches are told in full; the rest are only counted, for the line at
        // the end.
        if (++wrong > 3)
            continue;
        findings.push_back("weld_agent named selection " + std::to_string(a.counted) + " (looked at from "
            + since(a.fromMs) + " to " + since(a.untilMs) + ") and then selection " + std::to_string(b->counted)
            + " (from " + since(b->fromMs) + " to " + since(b->untilMs) + "), while " + std::to_string(certain) + " to "
            + std::to_string(possible) + " selections were carried out between:"
            + (selections.str().empty() ? std::string(" none") : selections.str()));
    }
    if (wrong > 3)
        findings.push_back("and " + std::to_string(wrong - 3) + " more pairs of looks at the selection named alike");
}

// Judges each successful switch-on that has a look at the driven welder on both sides, then the
// changes of the whole round. Where judged is given, it receives the number of switch-ons passed
// to a check, including those the check left undecided because a controller's record was lost.
std::vector<std::string> RaceJudge::judgeHistory(const Observation& o, int* judged) const
{
    std::vector<std::string> findings;
    if (judged)
        *judged = 0;
    // Each unreadable text is reported once, however many calls carry it.
    std::set<std::string> unknownTexts;
    for (const RecordedCall& on : calls_) {
        if (on.operation.kind != Operation::Kind::SwitchOn || !on.succeeded() || !on.before || !on.after)
            continue;
        const auto named = DrivenWelder::parse(on.before->driven);
        if (!named) {
            if (unknownTexts.insert(on.before->driven).second)
                findings.push_back("getDrivenWelder named \"" + on.before->driven + "\", a text of no known shape");
            continue;
        }
        // With no welder named before the call there is none whose outputs could be checked.
        if (named->none())
            continue;
        // The text carries the selection number, so equal texts mean the same selection and not
        // just the same address. Where they differ and a change may have come first, the switch-on
        // cannot be tied to a welder and is passed over uncounted.
        if (on.before->driven == on.after->driven)
            judgeSwitchOn(o, on, *named, findings);
        else if (!mayBeForAnotherWelder(on))
            judgeSwitchOnAcrossASelection(o, on, *named, findings);
        else
            continue;
        if (judged)
            ++*judged;
    }
    // These go through the changes themselves, so they run once per round and do not depend on any
    // switch-on having been judged.
    judgeLeftModbusWelders(o, findings);
    judgeLeftDriversWelder(o, findings);
    judgeSelectionCount(findings);
    return findings;
}

} // namespace race
