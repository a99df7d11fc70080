// The spot forms of WelderFormScript: the lines of one spot weld.

#include <QString>

#include <velk_scope/script_writer.h>

#include "foundation/script_number.h"
#include "program_common/script_lines.h"
#include "program_common/welder_form_script.h"

namespace {

void line(tesk::velk_scope::ScriptWriter& writer, const QString& text)
{
    writer.appendLine(text.toStdString());
}

void deviceCall(tesk::velk_scope::ScriptWriter& writer, const char* call, const QString& argument)
{
    line(writer,
        QStringLiteral("%1.%2(%3)")
            .arg(QString::fromLatin1(WelderFormScript::deviceProxyName()), QString::fromLatin1(call), argument));
}

void sleepLine(tesk::velk_scope::ScriptWriter& writer, double seconds)
{
    line(writer, QStringLiteral("sleep(%1)").arg(ScriptNumber::qText(seconds)));
}

void writeIoArcSpot(tesk::velk_scope::ScriptWriter& writer, const WelderFormScript::ArcSpot& spot)
{
    line(writer,
        QStringLiteral("setStandardAnalogOutput(given_current_port,%1)").arg(ScriptNumber::qText(spot.analogCurrent)));
    line(writer,
        QStringLiteral("setStandardAnalogOutput(given_voltage_port,%1)").arg(ScriptNumber::qText(spot.analogVoltage)));
    line(writer, QStringLiteral("setStandardDigitalOutput(arc_port,true)"));
    sleepLine(writer, spot.time);
    line(writer, QStringLiteral("setStandardDigitalOutput(arc_port,false)"));
    line(writer, QStringLiteral("setStandardAnalogOutput(given_current_port,%1)").arg(ScriptNumber::qText(0)));
    line(writer, QStringLiteral("setStandardAnalogOutput(given_voltage_port,%1)").arg(ScriptNumber::qText(0)));
}

void writeDeviceArcSpot(tesk::velk_scope::ScriptWriter& writer, const WelderFormScript::ArcSpot& spot)
{
    using Form = WelderFormScript::Form;
    // The strike every seam makes, its pre-flow included (a pause in it
    // gives the gas its whole time again). 1 switches on, 2 off.
    ScriptLines::append(writer,
        WelderFormScript::setPointLines(
            Form::Device, ScriptNumber::text(spot.current), ScriptNumber::text(spot.voltage)));
    ScriptLines::append(
        writer, WelderFormScript::preFlowAndStrikeLines(Form::Device, ScriptNumber::text(spot.preFlowTime)));
    sleepLine(writer, spot.time);
    writer.sleep(0.0);
    if (!spot.fullEnd) {
        deviceCall(writer, "setWeldingStatus", QStringLiteral("2"));
        return;
    }
    deviceCall(writer, "setCurrent", ScriptNumber::qText(spot.offCurrent));
    deviceCall(writer, "setVoltageSeparationModel", ScriptNumber::qText(spot.offVoltage));
    sleepLine(writer, spot.extinguishingTime);
    deviceCall(writer, "setWeldingStatus", QStringLiteral("2"));
    deviceCall(writer, "setCurrent", QStringLiteral("0"));
    deviceCall(writer, "setVoltageSeparationModel", QStringLiteral("0"));
    deviceCall(writer, "setGasStatus", QStringLiteral("1"));
    sleepLine(writer, spot.extinguishingTime);
    deviceCall(writer, "setGasStatus", QStringLiteral("2"));
}

} // namespace

void WelderFormScript::writeArcSpot(tesk::velk_scope::ScriptWriter& writer, Form form, const ArcSpot& spot)
{
    // A pause in the spot strikes it again with the spot's pre-flow, not
    // with that of a seam before it.
    if (form != Form::Laser && spot.notesPreFlow)
        writer.appendLine(preFlowNoteLine(ScriptNumber::text(spot.preFlowTime)));
    switch (form) {
    case Form::Io:
        writeIoArcSpot(writer, spot);
        return;
    case Form::Device:
        writeDeviceArcSpot(writer, spot);
        return;
    case Form::Laser:
        // A laser has no arc; its spot is writeLaserSpot.
        return;
    }
}

void WelderFormScript::writeLaserSpot(tesk::velk_scope::ScriptWriter& writer, const LaserSpot& spot)
{
    // The laser values in force, as a seam's start sets them: a pause in the
    // middle of the spot puts the laser out, and play lights it again with
    // these for the rest of the spot. Every laser start after the spot gives
    // them its own values again.
    ScriptLines::append(writer, laserValueLines({spot.peakPower, spot.scanningFrequency, 0.0, 0.0}));
    // A spot has no rise: the laser goes on at its peak.
    ScriptLines::append(
        writer, laserSwitchOnLines(ScriptNumber::text(spot.peakPower), ScriptNumber::text(spot.scanningFrequency)));
    sleepLine(writer, spot.time);
    line(writer, QStringLiteral("setStandardDigitalOutput(laser_arc_start_output_io,false)"));
    line(writer, QStringLiteral("setStandardAnalogOutput(peak_power_io,0.0)"));
    line(writer, QStringLiteral("setStandardAnalogOutput(scanning_frequency_io,0.0)"));
}

void WelderFormScript::writeDryRunSpot(tesk::velk_scope::ScriptWriter& writer, double time)
{
    sleepLine(writer, time);
}
