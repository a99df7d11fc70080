#pragma once

#include <velk_scope/io.h>

namespace tesk::velk_scope {

class DigitalIo : public Io
{
public:
    virtual bool getValue() const = 0;
    // Outputs only; an input keeps its value and the call answers false.
    virtual bool setValue(bool value) = 0;
};

} // namespace tesk::velk_scope
