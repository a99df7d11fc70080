#include "foundation/otcmd350.h"

Otcmd350::Otcmd350(Otcmd350*&)
{ }

double Otcmd350::currentConversion(double current)
{
    return current > 30.0 ? (current - 30.0) / 37.0 : 0.0;
}

// The machine's voltage line is offset by 10 V but only switches on above
// 12 V, so the command jumps from 0 to about 0.667 there.
double Otcmd350::voltageConversion(double voltage)
{
    return voltage > 12.0 ? (voltage - 10.0) / 3.0 : 0.0;
}
