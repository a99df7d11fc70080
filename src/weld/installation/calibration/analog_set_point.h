#pragma once

#include <string>

// What a controller analog output is given for a set-point (a welding
// current or voltage through the selected welding machine, a laser's power
// or frequency as it is), and whether the welder then gets the value the
// program names: a machine converts a value below its range, or outside its
// calibration curve, into 0 or the output's cap instead.
struct AnalogSetPoint
{
    // What the controller's analog outputs give.
    static constexpr double kOutputMaximum = 10.0;

    enum class Verdict {
        Produced, // the machine gives the value (a 0 the program asks for included)
        BeyondOutput, // it needs more than the output's 10
        BeyondCurve, // past the curve's last point, where the extended line needs more than 10
        BelowRange, // a built-in machine converts it to 0
        BelowCurve, // below the curve's first point: 0
        OffCurve, // between the curve's segments, or on a flat one: 0
        NoCurve, // the machine has no calibration curve: every value 0
        SinglePointCurve, // its curve has fewer than two points: every value 0
        MachineNotHeld, // the selected machine is none of the installation's: every value 0
        UnreadableCurve, // its stored curve cannot be read (see `unreadable`): every value 0
    };

    double command = 0; // what the output is given
    double needed = 0; // what the value needs on the output, before any cap
    Verdict verdict = Verdict::Produced;
    // Who converts it, as the refusal names it: machine "Atsen 350", laser
    // "Bwt 1000"; empty for "no machine selected".
    std::string converter;
    // The curve's first and last real values (BelowCurve, BeyondCurve).
    double curveStart = 0;
    double curveEnd = 0;
    // Why the curve cannot be read (UnreadableCurve): "its segment 1 holds
    // the slope k "inf", which is not a number".
    std::string unreadable;

    bool produced() const { return verdict == Verdict::Produced; }
};
