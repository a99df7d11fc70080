#pragma once

// The rule the race holds weld_agent to: a command weld_agent answers 0 was
// carried out by the welder it names as driven (getDrivenWelder: vendor,
// address, controller, and the selection since which it is driven as it
// is) when the command was asked, and stays carried out until weld_agent
// itself undoes it; whatever it leaves, it leaves off, also when it comes
// back to it; and it counts every selection it carries out, one by one.
// Judged on the simulated welders after the round's quiet period, against
// every call of the round. Each finding is a sentence that names what is
// wrong where.

#include <string>
#include <vector>

#include "driven_welder.h"
#include "race_observation.h"
#include "recorded_call.h"

namespace race {

class RaceJudge
{
public:
    RaceJudge(std::vector<RecordedCall> calls, Clock::time_point roundStart);

    // The welders as weld_agent leaves them: nothing on at a controller it
    // does not report, nor at a welder address it does not report there,
    // nor behind the signals while the direct driver or no welder is
    // driven, nor at the direct driver's welder once it is left; a session
    // at the reported controller only; what is on at the reported welder
    // put on by a switch-on answered 0 that nothing asked to undo since.
    std::vector<std::string> judgeState(const Observation& o) const;
    // The round's switch-ons answered 0, each against the welder named just
    // before it was sent: where the same welder and selection are named
    // just after it, it lit that welder's output while it was under way,
    // and the output stayed on until a switch-off or a change asked after
    // the switch-on was sent; where a selection came meanwhile (and none
    // came as it was sent), it lit that welder before any change of it
    // asked later, never the welder after the change. Then every welder a
    // change left with an output on was switched off before anything
    // switched it on again (a change alone, beside a controller that
    // answers at once, by its answer), and the selection named grew by one for each
    // selection carried out between two looks, and never went down.
    // `judged` counts the switch-ons whose welder could be told.
    std::vector<std::string> judgeHistory(const Observation& o, int* judged = nullptr) const;

private:
    std::string explainModbusCoil(
        const Observation& o, std::size_t controller, const std::string& key, int output) const;
    std::string explainDriverOutput(const Observation& o, int output) const;
    void judgeSwitchOn(const Observation& o, const RecordedCall& on, const DrivenWelder& named,
        std::vector<std::string>& findings) const;
    void judgeDriverSwitchOn(
        const Observation& o, const RecordedCall& on, long long litAt, std::vector<std::string>& findings) const;
    // A selection came while the switch-on was under way.
    void judgeSwitchOnAcrossASelection(const Observation& o, const RecordedCall& on, const DrivenWelder& named,
        std::vector<std::string>& findings) const;
    // A change, asked as the switch-on was sent, may have come before weld_agent
    // took it, for the welder after that change.
    bool mayBeForAnotherWelder(const RecordedCall& on) const;
    // No other change was under way while it was.
    bool aloneAmongChanges(const RecordedCall& change) const;
    void judgeLeftModbusWelders(const Observation& o, std::vector<std::string>& findings) const;
    void judgeLeftDriversWelder(const Observation& o, std::vector<std::string>& findings) const;
    void judgeSelectionCount(std::vector<std::string>& findings) const;
    // The writes of the switch-on's output, at any welder, while it was
    // under way.
    std::string writesMeanwhile(const Observation& o, const RecordedCall& on) const;
    // Calls that were under way, or asked, from `from` until `until`.
    std::vector<const RecordedCall*> callsBetween(long long fromMs, long long untilMs) const;
    std::string since(long long ms) const;

    std::vector<RecordedCall> calls_;
    Clock::time_point roundStart_;
};

} // namespace race
