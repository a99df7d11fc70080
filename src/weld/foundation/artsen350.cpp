/*
 * Scales welding current and voltage to the analog range and generates the script text that starts
 * the arc. The conversions are plain arithmetic and touch no member. The script lines go to the
 * caller's writer in the order they will run: parameter values are written in as numbers, while
 * the ports stay script variables, resolved when the script runs.
 */
#include "foundation/artsen350.h"

#include <velk_scope/script_writer.h>

#include "foundation/script_number.h"

Artsen350::Artsen350()
    : m_arcOnPara(std::make_shared<Artsen350ArcOnPara>())
    , m_arcOffPara(std::make_shared<Artsen350ArcOffPara>())
    , m_ioControlLinePort(std::make_shared<Artsen350IoControlLinePort>())
{ }

Artsen350::Artsen350(Artsen350*&)
{ }

// 275 A gives 275 / 550 * 10 = 5.
double Artsen350::currentConversion(double current)
{
    return current / 550.0 * 10.0;
}

// 25 V gives 25 / 50 * 10 = 5.
double Artsen350::voltageConversion(double voltage)
{
    return voltage / 50.0 * 10.0;
}

// The same scale as currentConversion in one division: 110 A gives 2.
double Artsen350::actualCurrentToAnalogCurrent(double current)
{
    return current / 55.0;
}

void Artsen350::writeArcOnIoScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer,
    const Artsen350ArcOnPara& para, const Artsen350IoControlLinePort&, bool actualRun)
{
    writer->appendLine("-- 起弧开始");
    writer->appendLine("local given_current = " + ScriptNumber::shortestText(para.givenCurrent));
    writer->appendLine("local given_voltage = " + ScriptNumber::shortestText(para.givenVoltage));
    writer->appendLine("local font_gas_supply_time = " + ScriptNumber::shortestText(para.frontGasSupplyTime));
    writer->appendLine("setStandardDigitalOutput(gas_port,true)");
    writer->sleep(para.frontGasSupplyTime);
    writer->appendLine("setStandardDigitalOutput(gas_port,false)");
    writer->appendLine(std::string("local actual_run = ") + (actualRun ? "true" : "false"));
    writer->appendLine("local arc_successed = getStandardDigitalInput(arc_detection_port)");
    writer->forCondition(para.arcAttempts, 1);
    // Each try stops at a detected arc and strikes the arc again otherwise.
    writer->ifCondition("arc_successed");
    writer->appendLine("break");
    writer->elseCondition();
    writer->sleep(para.attemptWait);
    writer->appendLine("setStandardDigitalOutput(arc_port,true)");
    // The first end closes the if, the second the loop.
    writer->end();
    writer->end();
    writer->appendLine("-- 起弧结束");
}
