#pragma once

#include "foundation/welder_class.h"

// The "OTC DM 350" power source: linear commands above a threshold, 0 below.
class Otcmd350 : public WelderClass
{
public:
    Otcmd350() = default;
    explicit Otcmd350(Otcmd350*& ignored);

    double currentConversion(double current) override;
    double voltageConversion(double voltage) override;
};
