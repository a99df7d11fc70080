/*
 * Draws a whole round from the seed and the round number before anything runs: the state it starts
 * from, the operations of each client and the faults of each controller. planRound picks the start
 * and the mood first, because the clients' operations are built around both: changeAndBack and
 * reselection aim at the start's welder, and the mood sets how often changes come. The results are
 * plain data, and the text methods put the start, the faults and single operations into words.
 * Nothing here talks to a welder or to weld_agent.
 */
#include "race_plan.h"

#include <random>
#include <sstream>

namespace race {

// The position in this table is the output's number in Operation::output and StartState::on, so a
// new order changes what a seed plans and which output a stored number means.
const std::array<Output, 4> kOutputs = {{
    {"arc", "setWeldingStatus", 0, "startWelding()", "stopWelding()"},
    {"gas", "setGasStatus", 8, "startGas()", "stopGas()"},
    {"wire", "setInchingWireFeed", 9, "startWireFeed()", "stopWireFeed()"},
    {"retract", "setReverseWireFeed", 10, "startWireFeedBack()", "stopWireFeedBack()"},
}};

// The position gives a controller its letter, A or B, and its number in StartState::controller.
// kNowhere is not among them, so controllerIndex gives -1 for it.
const std::array<Address, 2> kControllers = {{{"127.0.0.1", 30004}, {"127.0.0.1", 30014}}};
const Address kNowhere{"127.0.0.1", 30024};
// Keys on the simulated controllers only: nothing connects to them.
const std::array<Address, 3> kWelderAddresses = {{{"192.168.0.2", 502}, {"192.168.0.7", 1502}, {"192.168.0.9", 502}}};
// The protocol, the direct driver, a machine weld_agent knows no welder
// for, and none.
const std::array<const char*, 4> kVendorNames = {kModbusVendor, kDirectDriverVendor, "Atsen 350", ""};

namespace {

using Random = std::mt19937_64;

// Both ends are included: 0 to 3 can give four values. Callers that index a table pass its last
// index, not its size.
int uniform(Random& random, int from, int to)
{
    return std::uniform_int_distribution<int>(from, to)(random);
}

bool chance(Random& random, double p)
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(random) < p;
}

// One generator for each thing a round plans, so that the clients' plans do
// not shift when the faults' rules change, and the other way round.
Random randomFor(const Settings& settings, int round, int stream)
{
    // seed_seq keeps 32 bits of each value, so the seed goes in as two halves; passed whole, seeds
    // that differ only in the upper half would plan the same rounds.
    std::seed_seq seeds{static_cast<std::uint32_t>(settings.seed), static_cast<std::uint32_t>(settings.seed >> 32),
        static_cast<std::uint32_t>(round), static_cast<std::uint32_t>(stream)};
    return Random(seeds);
}

// How a round's clients behave: how often they change the welder, how
// long they pause.
struct Mood
{
    int changeWeight;
    int maxPauseMs;
};

Operation changeOperation(Operation::Kind kind, const char* method, nlohmann::json params, int pauseBeforeMs)
{
    Operation op;
    op.kind = kind;
    op.method = method;
    op.params = std::move(params);
    op.pauseBeforeMs = pauseBeforeMs;
    return op;
}

Operation vendorSelection(const std::string& vendor, int pauseBeforeMs)
{
    return changeOperation(Operation::Kind::Vendor, "setVendorName", {vendor}, pauseBeforeMs);
}

Operation addressSelection(const Address& a, int pauseBeforeMs)
{
    // Becomes the array [ip, port]. The JSON library makes an object of a braced list only when
    // each element is itself a pair that begins with a string.
    return changeOperation(Operation::Kind::WelderAddress, "setDeviceIpPort", {a.ip, a.port}, pauseBeforeMs);
}

Operation hostSelection(const Address& a, int pauseBeforeMs)
{
    return changeOperation(Operation::Kind::Host, "setHost", {a.ip, a.port}, pauseBeforeMs);
}

// A change of the protocol, the welder address or the controller.
Operation change(Random& random, int pauseBeforeMs)
{
    const int what = uniform(random, 0, 2);
    if (what == 0) {
        // The protocol and the direct driver most often.
        static const int vendorPicks[] = {0, 0, 0, 1, 1, 1, 2, 3};
        // Eight equally likely picks: the protocol and the direct driver get 3 in 8 each, the
        // unknown machine and none 1 in 8 each.
        return vendorSelection(kVendorNames[vendorPicks[uniform(random, 0, 7)]], pauseBeforeMs);
    }
    if (what == 1)
        return addressSelection(kWelderAddresses[uniform(random, 0, 2)], pauseBeforeMs);
    // As a host change is one of three kinds, about 1 change in 30 goes to the address where no
    // controller is.
    return hostSelection(chance(random, 0.1) ? kNowhere : kControllers[uniform(random, 0, 1)], pauseBeforeMs);
}

// Away from the welder the round starts with and back to it 0.1 to 1 s
// later, as a technician who tries another machine, address or controller
// and thinks better of it: the welder is the same again, but it was left.
void changeAndBack(Random& random, const StartState& start, int pauseBeforeMs, std::vector<Operation>& ops)
{
    const int what = uniform(random, 0, 2);
    // This pause does not follow the mood: even where pauses end at 50 ms, the return waits at
    // least 100 ms.
    const int backAfterMs = uniform(random, 100, 1000);
    if (what == 0) {
        // A round that starts without a vendor has no welder to come back to by name, so the
        // protocol is used as the one returned to, and the direct driver as the one in between.
        const std::string back = start.vendor.empty() ? kModbusVendor : start.vendor;
        ops.push_back(
            vendorSelection(back == kDirectDriverVendor ? kModbusVendor : kDirectDriverVendor, pauseBeforeMs));
        ops.push_back(vendorSelection(back, backAfterMs));
    } else if (what == 1) {
        // Adding 1 or 2 modulo 3 never lands on the start again: from address 2 it gives 0 or 1.
        const int away = (start.welderAddress + uniform(random, 1, 2)) % static_cast<int>(kWelderAddresses.size());
        ops.push_back(addressSelection(kWelderAddresses[away], pauseBeforeMs));
        ops.push_back(addressSelection(kWelderAddresses[start.welderAddress], backAfterMs));
    } else {
        ops.push_back(hostSelection(kControllers[1 - start.controller], pauseBeforeMs));
        ops.push_back(hostSelection(kControllers[start.controller], backAfterMs));
    }
    // Marks the second of the two operations just added, the return, and not the way out.
    ops.back().back = true;
}

// The protocol, the welder address or the controller the round starts with,
// selected again.
Operation reselection(Random& random, const StartState& start, int pauseBeforeMs)
{
    // Names what the round started with, not what is selected when the operation is sent. If a
    // change came in between, this is a real change and not a repetition.
    const int what = uniform(random, 0, 2);
    if (what == 0)
        return vendorSelection(start.vendor, pauseBeforeMs);
    if (what == 1)
        return addressSelection(kWelderAddresses[start.welderAddress], pauseBeforeMs);
    return hostSelection(kControllers[start.controller], pauseBeforeMs);
}

// A client's next operation, or two for a change and back.
void nextOperations(Random& random, const Mood& mood, const StartState& start, std::vector<Operation>& ops)
{
    using Kind = Operation::Kind;
    const int pauseBeforeMs = uniform(random, 0, mood.maxPauseMs);
    const int switches = 44, setPoints = 8, readings = 14;
    // The first 66 picks are switches, set points and readings; the changes come on top. With
    // weight 1 they take 3 of 69 picks, with weight 12 they take 36 of 102.
    const int pick = uniform(random, 0, switches + setPoints + readings + 3 * mood.changeWeight - 1);
    Operation op;
    op.pauseBeforeMs = pauseBeforeMs;
    if (pick < switches) {
        op.output = uniform(random, 0, 3);
        op.method = kOutputs[op.output].method;
        const bool on = chance(random, 0.55);
        op.kind = on ? Kind::SwitchOn : Kind::SwitchOff;
        // Off is sent as 2 four times in five and as 0 otherwise; both are planned as a SwitchOff.
        op.params = {on ? 1 : (chance(random, 0.8) ? 2 : 0)};
    } else if (pick < switches + setPoints) {
        op.kind = Kind::SetPoint;
        if (chance(random, 0.5)) {
            op.method = "setCurrent";
            op.params = {uniform(random, 0, 550)};
        } else {
            op.method = "setVoltage";
            // Drawn in tenths, so 237 becomes 23.7 and the range is 0.0 to 50.0.
            op.params = {uniform(random, 0, 500) / 10.0};
        }
    } else if (pick < switches + setPoints + readings) {
        static const char* const readingMethods[]
            = {"getArcSuccessful", "getInWeldingStatus", "getCurrent", "getVoltage", "isHostAccesible"};
        op.kind = Kind::Reading;
        op.method = readingMethods[uniform(random, 0, 4)];
    } else {
        // Splits the picks above 65 into three equal blocks. With weight 6, picks 66 to 71 give 0,
        // a change; 72 to 77 give 1, a change and back; 78 to 83 give 2, a reselection.
        const int which = (pick - switches - setPoints - readings) / mood.changeWeight;
        if (which == 1) {
            // Adds its two operations itself, hence the return: going on would add the unfinished
            // op as a third.
            changeAndBack(random, start, pauseBeforeMs, ops);
            return;
        }
        op = which == 0 ? change(random, pauseBeforeMs) : reselection(random, start, pauseBeforeMs);
    }
    ops.push_back(std::move(op));
}

// Adds steps until their pauses and durations fill the operations' time. The last step may reach
// beyond it, and a time of 0 gives no steps.
std::vector<FaultStep> faultsOfOneController(Random& random, int operationsMs)
{
    using Kind = FaultStep::Kind;
    std::vector<FaultStep> steps;
    int at = 0;
    while (at < operationsMs) {
        FaultStep step;
        step.pauseBeforeMs = uniform(random, 0, operationsMs / 2);
        // Of 100 picks, 35 leave the controller alone, 35 delay its answers, 15 stop it and 15
        // restart it.
        const int pick = uniform(random, 0, 99);
        if (pick < 35) {
            step.kind = Kind::None;
            step.forMs = uniform(random, 500, 3000);
        } else if (pick < 70) {
            step.kind = Kind::Delay;
            // Quick, slow, and slower than weld_agent's request time-out.
            static const int delays[] = {200, 500, 1200, 2500, 3500, 5500, 8000, 12000};
            step.delayMs = delays[uniform(random, 0, 7)];
            step.forMs = uniform(random, 500, 6000);
        } else if (pick < 85) {
            step.kind = Kind::Stop;
            step.forMs = uniform(random, 1000, 8000);
        } else {
            step.kind = Kind::Restart;
            step.forMs = uniform(random, 0, 2000);
        }
        // Counts the step's own time only. How late a delayed answer comes is not part of it.
        at += step.pauseBeforeMs + step.forMs;
        steps.push_back(step);
    }
    return steps;
}

} // namespace

int controllerIndex(const Address& host)
{
    for (std::size_t c = 0; c < kControllers.size(); ++c)
        if (kControllers[c] == host)
            return static_cast<int>(c);
    // Callers must check for this before using the result as an index.
    return -1;
}

std::string Operation::text() const
{
    // Cuts the brackets off the JSON array, so [250] prints as setCurrent(250). Empty params are
    // caught first, because a null would dump as "null" and lose its outer letters.
    return method + "(" + (params.empty() ? std::string() : params.dump().substr(1, params.dump().size() - 2)) + ")";
}

std::string FaultStep::text() const
{
    std::ostringstream out;
    out << "after " << pauseBeforeMs << " ms: ";
    switch (kind) {
    case Kind::None:
        out << "nothing";
        break;
    case Kind::Delay:
        out << "answers in " << delayMs << " ms";
        break;
    case Kind::Stop:
        out << "stopped (SIGSTOP)";
        break;
    case Kind::Restart:
        out << "killed, started again after";
        break;
    }
    out << " for " << forMs << " ms";
    return out.str();
}

std::string StartState::text() const
{
    std::string on;
    for (std::size_t i = 0; i < kOutputs.size(); ++i)
        if (this->on[i])
            on += std::string(on.empty() ? "" : ", ") + kOutputs[i].name;
    // Indexed by the value of Restart, so the entries must stay in the order of that enum. The
    // last one ends in "for " and is completed by the standstill time.
    static const char* const restarts[] = {"", "weld_agent started anew after its end, ",
        "weld_agent started anew after a kill, ", "weld_agent started anew after a kill in the middle of a move, ",
        "weld_agent started anew as an installation of the direct driver opens beside controller A standing still "
        "for "};
    const std::string standstill
        = restart == Restart::AsAnInstallationOpens ? std::to_string(standstillMs) + " ms, " : std::string();
    return restarts[static_cast<int>(restart)] + standstill + "controller " + char('A' + controller) + ", welder "
        + kWelderAddresses[welderAddress].key() + ", vendor \"" + vendor + "\", on: " + (on.empty() ? "nothing" : on);
}

std::string RoundPlan::text() const
{
    std::ostringstream out;
    out << "seed " << seed << ", round " << round << ": start with " << start.text() << "; operations for "
        << operationsMs << " ms, changes weighing " << changeWeight << " each, pauses up to " << maxPauseMs << " ms\n";
    for (std::size_t c = 0; c < faults.size(); ++c) {
        out << "  faults of controller " << char('A' + c) << ":";
        for (const FaultStep& step : faults[c])
            out << " [" << step.text() << "]";
        out << "\n";
    }
    return out.str();
}

RoundPlan planRound(const Settings& settings, int round)
{
    RoundPlan plan;
    plan.seed = settings.seed;
    plan.round = round;
    plan.operationsMs = settings.operationsMs;

    // Streams in use are 0 for the start, 1 and up for the clients, 1000 and up for the faults and
    // 2000 for the restart. They stay apart as long as there are fewer than 1000 clients.
    Random start = randomFor(settings, round, 0);
    plan.start.controller = uniform(start, 0, 1);
    plan.start.welderAddress = uniform(start, 0, 2);
    // Four rounds in seven start with the protocol, two with the direct driver and one with no
    // vendor. The unknown machine is never a start.
    static const int vendorPicks[] = {0, 0, 0, 0, 1, 1, 3};
    plan.start.vendor = kVendorNames[vendorPicks[uniform(start, 0, 6)]];
    for (bool& on : plan.start.on)
        on = chance(start, 0.4);
    // A stream of its own, so that the rest of a round's plan is as before.
    Random restart = randomFor(settings, round, 2000);
    // Gives 10 in 100 to an end, 10 to a kill, 8 to a kill in a move, 8 to an opening
    // installation, and the other 64 to no restart.
    const int restartPick = uniform(restart, 0, 99);
    using Restart = StartState::Restart;
    plan.start.restart = restartPick < 10 ? Restart::AfterAnEnd
        : restartPick < 20                ? Restart::AfterAKill
        : restartPick < 28                ? Restart::AfterAKillMidMove
        : restartPick < 36                ? Restart::AsAnInstallationOpens
                                          : Restart::None;
    // Shorter and longer than weld_agent's request time-out, which its
    // switch-off of the welder left waits at most.
    plan.start.standstillMs = uniform(restart, 1000, 8000);

    // Calm rounds, where a switch-on can often be told from a change, and
    // wild ones.
    static const Mood moods[] = {{1, 400}, {3, 250}, {6, 100}, {12, 50}};
    const Mood mood = moods[uniform(start, 0, 3)];
    plan.changeWeight = mood.changeWeight;
    plan.maxPauseMs = mood.maxPauseMs;
    // One round in four keeps its fault lists empty. It is drawn from the start's stream, so it
    // leaves the clients' operations as they are.
    const bool faultless = chance(start, 0.25);

    // Enough for the clients' time even when every answer is at once.
    const int operations = settings.operationsMs / 20 + 16;
    for (int c = 0; c < settings.clients; ++c) {
        Random random = randomFor(settings, round, 1 + c);
        // May end up one longer than asked for, when a change and back comes last.
        std::vector<Operation> ops;
        while (static_cast<int>(ops.size()) < operations)
            nextOperations(random, mood, plan.start, ops);
        plan.clients.push_back(std::move(ops));
    }
    for (std::size_t c = 0; c < plan.faults.size(); ++c) {
        Random random = randomFor(settings, round, 1000 + static_cast<int>(c));
        if (!faultless)
            plan.faults[c] = faultsOfOneController(random, settings.operationsMs);
    }
    return plan;
}

} // namespace race
