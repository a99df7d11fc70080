/*
 * Computes command values from current and voltage, raising negative results to 0.
 */
#include "foundation/cpve500.h"

Cpve500::Cpve500(Cpve500*&)
{ }

double Cpve500::currentConversion(double current)
{
    const double value = 0.02 * current + (3.6571495445020244e-06 * current) * current - 0.19230769230769232;
    return value < 0.0 ? 0.0 : value;
}

double Cpve500::voltageConversion(double voltage)
{
    // 100 gives 23.31; 12 gives -0.01, hence 0.
    const double value = 0.265 * voltage - 3.19;
    return value < 0.0 ? 0.0 : value;
}
