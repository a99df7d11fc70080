#pragma once

#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "installation/calibration/analog_set_point.h"

// Calibration of a user-defined welding machine: measured points of analog
// command ("simulated", 0 to 10) against the real current or voltage, stored
// as label:value/ records, and the piecewise-linear curve derived from them.
// A conversion looks up the segment holding a wanted real value and solves
// its line for the analog command.
class CalibrationCurves
{
public:
    using LabelledValues = std::vector<std::pair<std::string, std::string>>;
    enum class Quantity { Voltage, Current };

    // Why these points cannot be calibrated, or an empty text when they can:
    // unequal columns, fewer than two points, a value that is not a finite
    // number, or simulated or real values that do not increase from point to
    // point (two equal simulated ones would make an infinite slope, two equal
    // real ones a flat segment).
    static QString problemWith(const std::vector<double>& simulated, const std::vector<double>& real);

    static std::string tableRecord(const std::string& name, Quantity quantity, const std::vector<double>& simulated,
        const std::vector<double>& real);
    static std::string segmentRecord(const std::string& name, Quantity quantity, const std::vector<double>& simulated,
        const std::vector<double>& real);

    // The stored record of a machine is the one whose first pair,
    // "Welding_machine_name", carries its name.
    static bool isRecordOf(const std::string& record, const std::string& name);
    static LabelledValues parsedRecordOf(const std::vector<std::string>& records, const std::string& name);
    static void removeRecordsOf(std::vector<std::string>& records, const std::string& name);

    // A stored list whose first text is empty is the data model's "no
    // entries yet" default.
    static bool isEmptyList(const std::vector<std::string>& list);
    static std::vector<std::string> emptyList();

    // One segment of a parsed segment record: the real values it joins
    // (`from`, the point it starts at; `min`, where its range starts, 0.01
    // above `from` after the first segment; `max`) and its line A = k B + b.
    struct Segment
    {
        double from = 0;
        double min = 0;
        double max = 0;
        double k = 0;
        double b = 0;
        bool rises() const { return k > 0; }
    };
    static std::vector<Segment> segmentsOf(const LabelledValues& record);

    // A stretch between two calibration points where the real value stays or
    // falls (earlier versions saved such curves): no command of its own
    // gives a value there. Points count from 1.
    struct Stretch
    {
        std::size_t fromPoint = 0;
        double fromValue = 0;
        double toValue = 0;
    };
    static std::optional<Stretch> firstStretchNotRising(const LabelledValues& record);

    // Analog command (0 to 10) for a wanted real value on one parsed segment
    // record; 0 without segments, below the first point or inside a gap.
    static double analogFor(const LabelledValues& segments, double wanted);
    // The same command, with whether the curve gives the wanted value: on a
    // rising stretch (its first point's value included, which 0 gives), or
    // beyond the last point where the last stretch rises and the output
    // reaches it; not below the first point, in a gap or on a flat or falling
    // stretch that no rising one shares the value with (the command is then
    // 0, or capped at 10), nor without two points.
    static AnalogSetPoint setPointFor(const LabelledValues& segments, double wanted);
};
