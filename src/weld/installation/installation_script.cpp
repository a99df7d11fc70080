/*
 * Builds script lines as text from port numbers and process rows. The two preambles declare local
 * variables, and weaveLine() fills the weave template once weaveRefusal() has found nothing
 * against the row. No state is kept between calls, so the same input gives the same lines.
 */
#include "installation/installation_script.h"

#include <QCoreApplication>
#include <cmath>

#include "foundation/script_number.h"

namespace {

// The template is read as UTF-8 and its %1 becomes the number: "local gas_port = %1" with 1 gives
// "local gas_port = 1".
std::string line(const char* templ, int value)
{
    return QString::fromUtf8(templ).arg(value).toStdString();
}

} // namespace

std::vector<std::string> InstallationScript::arcPreamble(const ArcPorts& ports, bool ioMode, int repeatTimes)
{
    std::vector<std::string> lines;
    if (ioMode) {
        // This assigns the whole vector, so it has to come before the lines appended below. The
        // result is 15 lines in I/O mode and 3 otherwise.
        lines = {
            "--接线端口显示",
            line("local arc_port = %1", ports.arc),
            line("local given_current_port = %1", ports.givenCurrent),
            line("local given_voltage_port = %1", ports.givenVoltage),
            line("local gas_port = %1", ports.gas),
            line("local wire_port = %1", ports.wire),
            line("local snag_port = %1", ports.snag),
            line("local feed_current_port = %1", ports.feedCurrent),
            line("local feed_voltage_port = %1", ports.feedVoltage),
            line("local add_line = %1", ports.addLine),
            line("local add_arc = %1", ports.addArc),
            line("local arc_detection_port = %1", ports.arcDetection),
        };
    }
    lines.push_back("--起弧参数初始值 ：");
    lines.push_back(line("local on_arc_repeat_times=%1", repeatTimes));
    // One second per attempt; the weld-parameters node may assign its own
    // preparation time later in the script.
    lines.push_back(line("local on_arc_prepare_time=%1", 1));
    return lines;
}

std::vector<std::string> InstallationScript::laserPreamble(const LaserPorts& ports)
{
    return {
        "--接线端口显示",
        line("local laser_arc_start_output_io = %1", ports.arcStartOutput),
        line("local peak_power_io = %1", ports.peakPower),
        line("local scanning_frequency_io = %1", ports.scanningFrequency),
    };
}

QString InstallationScript::weaveTemplate()
{
    // The doubled escapes leave \" in the script, so the variable there is a string that holds
    // JSON. %1 and %2 both take the weave kind, and %4, %5 and %6 each fill both entries of their
    // pair.
    return QStringLiteral("local weave_%1_param = \"{\\\"type\\\":\\\"%2\\\",\\\"step\\\":%3,"
                          "\\\"amplitude\\\":[%4,%4],\\\"hold_distance\\\":[%5,%5],"
                          "\\\"hold_time\\\":[%6,%6],\\\"angle\\\":%7,\\\"direction\\\":%8}\"");
}

QString InstallationScript::weaveRefusal(const weld_common_datatype::weld_node_management::CraftParam& row)
{
    // Dividing before the frequency check does no harm: in floating point a frequency of 0 gives
    // inf or nan, and the check below returns before step is looked at.
    const double step = double(row.craft_speed) / row.craft_frequency / 1200.0;
    // A negative frequency gives a negative step: the weave would run
    // backwards along the seam.
    if (!(row.craft_frequency > 0.0) || !std::isfinite(row.craft_frequency)) {
        return QCoreApplication::translate(
            "QObject", "Process row %1: the weave frequency must be a number greater than 0.")
            .arg(row.id);
    }
    if (!std::isfinite(step) || !std::isfinite(row.craft_angle)) {
        return QCoreApplication::translate("QObject", "Process row %1: the weave values must be finite numbers.")
            .arg(row.id);
    }
    return QString();
}

std::string InstallationScript::weaveLine(const QString& weaveTemplate,
    const weld_common_datatype::weld_node_management::CraftParam& row, const std::string& weaveKind, QString* problem)
{
    // The same formula as in weaveRefusal(), and the two must stay alike, or the step that was
    // checked is not the step that is written. A speed of 1200 at frequency 2 gives 1200 / 2 /
    // 1200 = 0.5.
    const double step = double(row.craft_speed) / row.craft_frequency / 1200.0;
    // A stored amplitude of 1500 is written as 1.5.
    const double amplitude = double(row.craft_amplitude) / 1000.0;
    const QString refusal = weaveRefusal(row);
    if (!refusal.isEmpty()) {
        // problem may be null. It is written only on a refusal, so a caller that reuses the string
        // must clear it or go by the empty return value.
        if (problem) {
            *problem = refusal;
        }
        return std::string();
    }
    // One pass over the template, so a value can never be read as a
    // placeholder of a later one.
    const QString kind = QString::fromStdString(weaveKind);
    return weaveTemplate
        .arg(kind, kind, ScriptNumber::qText(step), ScriptNumber::qText(amplitude),
            ScriptNumber::qText(double(row.craft_hold_distance)), ScriptNumber::qText(double(row.craft_standing_time)),
            ScriptNumber::qText(row.craft_angle), ScriptNumber::qText(double(row.craft_direction)))
        .toStdString();
}
