// A weld-parameters node whose values no arc is struck with: in a dry run,
// under a weld start whose arc is switched off, or one suppressed by its own
// flag. Its values are judged nowhere there, so none of them may be sent:
// the welder or an analog output would be given what it cannot take (9999 A,
// a fraction of an ampere through weld_agent, 55 on an output of 0 to 10)
// after the robot moved, and the run would end on it. The run goes to its
// end, and what the welder and the outputs were given is judged on the
// simulated controller: its analog outputs, the calls to weld_agent and the
// direct driver's trace, in every welder form.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "weld_start_run_fixture.h"

using namespace weldstart_test;

namespace {

enum class NoStrike { DryRun, ArcOff, WeldStartSuppressed };

const char* nameOf(NoStrike where)
{
    switch (where) {
    case NoStrike::DryRun:
        return "dry run";
    case NoStrike::ArcOff:
        return "arc switched off";
    case NoStrike::WeldStartSuppressed:
        return "weld start suppressed by its own flag";
    }
    return "?";
}

class WeldParametersWhereNothingStrikes : public WeldStartRun
{
protected:
    // A set-point given to the welder or to an analog output.
    struct Given
    {
        enum class Kind { Output, Amperes, Volts } kind;
        std::string through; // the output's role, the weld_agent method or the driver's call
        double value = 0;

        // Why the welder or the output cannot take it; empty when it can.
        std::string notTaken() const
        {
            switch (kind) {
            case Kind::Output:
                return value < 0 || value > 10 ? "outside the analog output's 0 to 10" : "";
            case Kind::Amperes:
                return value < 0 || value > 550 || std::trunc(value) != value ? "not whole amperes from 0 to 550" : "";
            case Kind::Volts:
                return value < 0 || value > 50 ? "outside 0 to 50 V" : "";
            }
            return "";
        }
    };

    // Every set-point the last run gave, and the direct driver's welder was
    // given since its first `driverCallsBefore` calls.
    std::vector<Given> given(std::size_t driverCallsBefore)
    {
        using Kind = Given::Kind;
        std::vector<Given> found;
        for (const auto& event : sim.admin().call("getTimeline", {0})) {
            const std::string kind = event.value("kind", std::string());
            if (kind == "output") {
                const std::string role = event.value("role", std::string());
                if (role == "current set-point" || role == "voltage set-point" || role == "peak power"
                    || role == "scanning frequency")
                    found.push_back({Kind::Output, role, event.value("value", -1.0)});
            } else if (kind == "device" && event.contains("params") && !event["params"].empty()
                && event["params"][0].is_number()) {
                const std::string method = event.value("method", std::string());
                const double value = event["params"][0].get<double>();
                if (method == "setCurrent")
                    found.push_back({Kind::Amperes, method, value});
                else if (method == "setVoltage" || method == "setVoltageSeparationModel")
                    found.push_back({Kind::Volts, method, value});
            }
        }
        const std::vector<std::string> calls = driverCalls();
        for (std::size_t i = driverCallsBefore; i < calls.size(); ++i) {
            const std::string& call = calls[i];
            const auto value = [&call] { return std::stod(call.substr(call.find('(') + 1)); };
            if (call.rfind("givenCurrent(", 0) == 0)
                found.push_back({Kind::Amperes, call, value()});
            else if (call.rfind("givenVoltage(", 0) == 0)
                found.push_back({Kind::Volts, call, value()});
        }
        return found;
    }
};

} // namespace

TEST_F(WeldParametersWhereNothingStrikes, NothingIsSentThatTheWelderCannotTake)
{
    struct Case
    {
        Form form;
        NoStrike where;
        double current; // A; laser: peak power
        double voltage; // V; laser: scanning frequency
    };
    // Each case's values its own, as an output records a change only: 9999 A
    // and 999 V are 181.8 and 199.8 on the analog outputs of the
    // installation's machine; weld_agent takes whole amperes up to 550 and
    // volts up to 50.
    const Case cases[] = {
        {Form::Io, NoStrike::DryRun, 9999, 999},
        {Form::Io, NoStrike::ArcOff, 9000, 900},
        {Form::Io, NoStrike::WeldStartSuppressed, 8000, 800},
        {Form::Device, NoStrike::DryRun, 9999, 22},
        {Form::Device, NoStrike::ArcOff, 150.5, 22},
        {Form::Device, NoStrike::WeldStartSuppressed, 180, 99},
        {Form::DirectDriver, NoStrike::DryRun, 150.5, 22},
        {Form::DirectDriver, NoStrike::ArcOff, 9999, 22},
        {Form::DirectDriver, NoStrike::WeldStartSuppressed, 180, 99},
        {Form::Laser, NoStrike::DryRun, 55, 60},
        {Form::Laser, NoStrike::ArcOff, 50, 50},
        {Form::Laser, NoStrike::WeldStartSuppressed, 45, 40},
    };
    auto laser = laserRow(3, 4, 2, 0, 0);
    laser.craft_speed = 10;
    fixture->setLaserRows({laser});
    auto arc = arcRow(3, 180, 22, 100, 18, 0.3);
    arc.craft_speed = 10;
    fixture->setArcRows({arc});
    const auto node = fixture->add(fixture->weldStartTree, serviceTypeName<WeldParametersProgramNodeService>());
    const auto parameters = WeldStartHost::contributionOf<WeldParametersProgramNodeContribution>(node);
    ASSERT_TRUE(parameters);
    std::optional<Form> agentFor;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.form)) + ", " + nameOf(c.where) + ": " + std::to_string(c.current) + ", "
            + std::to_string(c.voltage));
        driveWith(c.form);
        const bool throughAgent = c.form == Form::Device || c.form == Form::DirectDriver;
        if (throughAgent && agentFor != c.form) {
            startAgent(c.form == Form::DirectDriver);
            if (HasFatalFailure())
                return;
            agentFor = c.form;
        }
        parameters->onCurrentPara = c.current;
        parameters->onVoltagePara = c.voltage;
        parameters->peakPowerNumber = c.current;
        parameters->scanningFrequencyNumber = c.voltage;
        fixture->root->weldImitateRun = c.where == NoStrike::DryRun;
        fixture->weldStart->chk_whethere_to_arc = c.where != NoStrike::ArcOff;
        fixture->weldStart->isSuppress = c.where == NoStrike::WeldStartSuppressed;

        const std::size_t driverCallsBefore = driverCalls().size();
        const std::string script = fixture->runScript();
        const auto state = run(script);
        EXPECT_EQ(state["state"], "finished") << state.dump() << "\n" << script;
        for (const Given& set : given(driverCallsBefore))
            EXPECT_EQ(set.notTaken(), "") << set.through << " was given " << set.value;
    }
}
