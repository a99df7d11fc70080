#pragma once

#include <velk_scope/io.h>

namespace tesk::velk_scope {

class AnalogIo : public Io
{
public:
    virtual double getValue() const = 0;
    // Outputs only; an input keeps its value and the call answers false.
    virtual bool setValue(double value) = 0;
};

} // namespace tesk::velk_scope
