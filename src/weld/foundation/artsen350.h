#pragma once

#include "foundation/artsen350_para.h"
#include "foundation/welder_class.h"

// The "Atsen 350" power source: 0 to 550 A and 0 to 50 V map linearly onto
// the analog range 0 to 10.
class Artsen350 : public WelderClass
{
public:
    Artsen350();
    // Builds the model without its I/O parameter records.
    explicit Artsen350(Artsen350*& ignored);

    double currentConversion(double current) override;
    double voltageConversion(double voltage) override;

    // The analog value on the 0 to 10 scale the multi-layer weld uses.
    double actualCurrentToAnalogCurrent(double current);

    // Arc start through the controller's I/O: given current and voltage, a
    // front gas puff, then up to arcAttempts tries to strike the arc until
    // the arc-detection input reports success. The port variables
    // gas_port, arc_port and arc_detection_port come from the installation's
    // script preamble.
    void writeArcOnIoScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer, const Artsen350ArcOnPara& para,
        const Artsen350IoControlLinePort& ports, bool actualRun);

private:
    std::shared_ptr<Artsen350ArcOnPara> m_arcOnPara;
    std::shared_ptr<Artsen350ArcOffPara> m_arcOffPara;
    std::shared_ptr<Artsen350IoControlLinePort> m_ioControlLinePort;
};
