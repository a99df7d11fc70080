#pragma once

#include "foundation/welder_class.h"

// The "OTC CPVE 500" power source: a slightly curved current command and a
// linear voltage command, both never below 0.
class Cpve500 : public WelderClass
{
public:
    Cpve500() = default;
    explicit Cpve500(Cpve500*& ignored);

    double currentConversion(double current) override;
    double voltageConversion(double voltage) override;
};
