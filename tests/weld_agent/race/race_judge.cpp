#include "race_judge.h"

#include <sstream>

namespace race {

namespace {

// The simulator's clock reads whole milliseconds; ours is finer.
constexpr long long kSlackMs = 2;

bool driverOutputOn(const WeldingMachine::State& s, int output)
{
    const bool on[] = {s.welding, s.gas, s.wireFeed, s.wireFeedBack};
    return on[output];
}

std::string controllerName(std::size_t c)
{
    return std::string("controller ") + char('A' + c) + " (" + kControllers[c].key() + ")";
}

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
    return !on && (call.rfind("createWeldingMachine", 0) == 0 || call == "robotIsReady(false)");
}

} // namespace

RaceJudge::RaceJudge(std::vector<RecordedCall> calls, Clock::time_point roundStart)
    : calls_(std::move(calls))
    , roundStart_(roundStart)
{ }

std::string RaceJudge::since(long long ms) const
{
    return std::to_string(ms - steadyMs(roundStart_)) + " ms";
}

std::vector<const RecordedCall*> RaceJudge::callsBetween(long long fromMs, long long untilMs) const
{
    std::vector<const RecordedCall*> found;
    for (const RecordedCall& call : calls_)
        if (call.sentMs() <= untilMs && call.answeredMs() >= fromMs)
            found.push_back(&call);
    return found;
}

std::string RaceJudge::explainModbusCoil(const Observation& o, std::size_t c, const std::string& key, int output) const
{
    const Output& out = kOutputs[output];
    const std::vector<CoilWrite> writes = o.controllers[c].writes(key, out.coil);
    const std::string where
        = out.name + std::string(" on at the welder weld_agent reports (") + key + " on " + controllerName(c) + ")";
    if (writes.empty() || !writes.back().on)
        return where + ", with no write of it this round that left it on";
    const long long t = writes.back().tMs;
    bool explained = false;
    for (const RecordedCall& call : calls_)
        explained = explained
            || (call.operation.kind == Operation::Kind::SwitchOn && call.operation.output == output && call.succeeded()
                && call.sentMs() - kSlackMs <= t && t <= call.answeredMs() + kSlackMs);
    std::ostringstream why;
    if (!explained) {
        why << where << ": switched on at " << since(t) << " within no switch-on of it answered "
            << (output == 2 ? "0 or 6" : "0") << "; calls under way then:";
        for (const RecordedCall* call : callsBetween(t - kSlackMs, t + kSlackMs))
            why << "\n    " << call->text(roundStart_);
        return why.str();
    }
    for (const RecordedCall& call : calls_) {
        if (call.sentMs() <= t + kSlackMs)
            continue;
        const Operation& op = call.operation;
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

std::string RaceJudge::explainDriverOutput(const Observation& o, int output) const
{
    const Output& out = kOutputs[output];
    const std::string where = out.name + std::string(" on at the direct driver's welder, which weld_agent drives");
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
        const Operation& op = call.operation;
        if (call.sentTraceMs > t + kSlackMs
            && ((op.kind == Operation::Kind::SwitchOff && op.output == output)
                || (op.kind == Operation::Kind::Vendor && op.params[0] != kDirectDriverVendor)))
            why << "\n    " << call.text(roundStart_);
    }
    if (why.str().empty())
        return "";
    return where + ": " + out.driverOn + " at trace " + std::to_string(t)
        + ", and left on after these calls asked later:" + why.str();
}

std::vector<std::string> RaceJudge::judgeState(const Observation& o) const
{
    std::vector<std::string> findings;
    if (!o.reported) {
        findings.push_back("weld_agent did not answer what it reports (getVendorName, getHostIP, ...)");
        return findings;
    }
    const Reported& r = *o.reported;
    const int host = controllerIndex(r.host);
    const bool driver = o.driver.beating;
    const bool modbusDriven = !driver && r.vendor == kModbusVendor && host >= 0;
    const std::string reports = "weld_agent reports " + r.text() + (driver ? ", the direct driver selected" : "");
    for (std::size_t c = 0; c < o.controllers.size(); ++c) {
        const ControllerView& view = o.controllers[c];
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
        if (static_cast<int>(c) == host && view.sessions != 1)
            findings.push_back(controllerName(c) + ", which weld_agent reports, holds " + std::to_string(view.sessions)
                + " sessions: weld_agent's one was expected");
    }
    for (std::size_t i = 0; i < kOutputs.size(); ++i) {
        const int output = static_cast<int>(i);
        if (!driver && driverOutputOn(o.driver.asLeft, output))
            findings.push_back(std::string("the direct driver's welder was left with ") + kOutputs[i].name
                + " on by its last call, while the direct driver is not selected (" + reports + ")");
        if (driver && driverOutputOn(o.driver.now, output))
            if (const std::string why = explainDriverOutput(o, output); !why.empty())
                findings.push_back(why);
    }
    return findings;
}

void RaceJudge::judgeDriverSwitchOn(
    const Observation& o, const RecordedCall& on, long long litAt, std::vector<std::string>& findings) const
{
    const int output = on.operation.output;
    const auto& calls = o.driver.calls;
    for (auto i = static_cast<std::size_t>(litAt) + 1; i < calls.size(); ++i) {
        if (switchesDriverOutput(calls[i].call, output, true))
            return;
        if (!switchesDriverOutput(calls[i].call, output, false))
            continue;
        const long long off = calls[i].stampMs;
        for (const RecordedCall& call : calls_) {
            const Operation& op = call.operation;
            const bool cause
                = (op.kind == Operation::Kind::SwitchOff && op.output == output) || op.kind == Operation::Kind::Vendor;
            if (cause && &call != &on && call.sentTraceMs <= off + kSlackMs
                && call.answeredTraceMs >= on.sentTraceMs - kSlackMs)
                return;
        }
        findings.push_back(on.text(roundStart_) + ": the direct driver's welder took it, and " + calls[i].call
            + " undid it at trace " + std::to_string(off) + " with no switch-off of it nor change asked since");
        return;
    }
}

void RaceJudge::judgeSwitchOn(const Observation& o, const RecordedCall& on, std::vector<std::string>& findings) const
{
    const Reported& r = *on.before;
    const int output = on.operation.output;
    const Output& out = kOutputs[output];
    // The driver's call that took it, by its index in the round's calls.
    long long driverLit = -1;
    for (std::size_t i = 0; i < o.driver.calls.size(); ++i) {
        const DriverCall& call = o.driver.calls[i];
        if (call.call == out.driverOn && call.stampMs >= on.sentTraceMs - kSlackMs
            && call.stampMs <= on.answeredTraceMs + kSlackMs)
            driverLit = static_cast<long long>(i);
    }
    const int host = controllerIndex(r.host);
    if (host >= 0 && r.vendor == kModbusVendor) {
        const ControllerView& view = o.controllers[host];
        if (!view.answered)
            return;
        // A write between the last read of the record and the kill is lost.
        for (const Kill& kill : view.kills)
            if (kill.readAt <= on.answered && kill.killedAt >= on.sent)
                return;
        const std::vector<CoilWrite> writes = view.writes(r.welder.key(), out.coil);
        std::optional<std::size_t> lit;
        for (std::size_t i = 0; i < writes.size(); ++i)
            if (writes[i].on && writes[i].tMs >= on.sentMs() - kSlackMs && writes[i].tMs <= on.answeredMs() + kSlackMs)
                lit = i;
        if (lit) {
            if (*lit + 1 >= writes.size() || writes[*lit + 1].on)
                return;
            const long long litAt = writes[*lit].tMs;
            const long long off = writes[*lit + 1].tMs;
            for (const Kill& kill : view.kills)
                if (steadyMs(kill.killedAt) >= litAt && steadyMs(kill.readAt) <= off)
                    return;
            for (const RecordedCall& call : calls_) {
                const Operation& op = call.operation;
                const bool cause = (op.kind == Operation::Kind::SwitchOff && op.output == output) || op.isChange()
                    || (op.kind == Operation::Kind::SwitchOn && op.output == output && !call.succeeded());
                if (cause && &call != &on && call.sentMs() <= off + kSlackMs
                    && call.answeredMs() >= on.sentMs() - kSlackMs)
                    return;
            }
            findings.push_back(on.text(roundStart_) + ": lit " + out.name + " at " + r.welder.key() + " on "
                + controllerName(host) + " at " + since(litAt) + ", switched off at " + since(off)
                + " with no switch-off of it nor change asked since the switch-on was sent");
            return;
        }
    }
    if (driverLit >= 0) {
        judgeDriverSwitchOn(o, on, driverLit, findings);
        return;
    }
    std::ostringstream elsewhere;
    for (std::size_t c = 0; c < o.controllers.size(); ++c)
        for (const auto& write : o.controllers[c].coilWrites)
            if (write["address"] == out.coil && write["t_ms"].get<long long>() >= on.sentMs() - kSlackMs
                && write["t_ms"].get<long long>() <= on.answeredMs() + kSlackMs)
                elsewhere << " " << controllerName(c) << " " << write["device"].get<std::string>() << " "
                          << (write["on"].get<bool>() ? "on" : "off") << " at " << since(write["t_ms"].get<long long>())
                          << ";";
    findings.push_back(on.text(roundStart_) + ": answered as carried out, yet neither " + out.name + " at "
        + r.welder.key() + " on " + (host >= 0 ? controllerName(host) : r.host.key())
        + " nor the direct driver's welder was switched on while it was under way; writes of that coil meanwhile:"
        + (elsewhere.str().empty() ? std::string(" none") : elsewhere.str()));
}

std::vector<std::string> RaceJudge::judgeHistory(const Observation& o, int* judged) const
{
    std::vector<std::string> findings;
    if (judged)
        *judged = 0;
    for (const RecordedCall& on : calls_) {
        if (on.operation.kind != Operation::Kind::SwitchOn || !on.succeeded() || !on.before || !on.after
            || *on.before != *on.after)
            continue;
        bool changed = false;
        for (const RecordedCall* call : callsBetween(steadyMs(on.lookedFrom), steadyMs(on.lookedUntil)))
            changed = changed || call->operation.isChange();
        if (changed)
            continue;
        judgeSwitchOn(o, on, findings);
        if (judged)
            ++*judged;
    }
    return findings;
}

} // namespace race
