#pragma once

#include <string>

namespace tesk::velk_scope {

// One I/O point of the robot (a digital or analog input or output).
class Io
{
public:
    // Where the point is wired: 0 the controller's standard I/O, 1 the tool's.
    enum InterfaceType : int { STANDARD = 0, TOOL = 1, CONFIGURABLE = 2 };

    virtual ~Io() = default;

    // Script name of the point, for example "standard_digital_in[3]".
    virtual std::string getDisplayName() const = 0;
    // The host's fixed name of the point, whatever the user renamed it to
    // ("DI[3]"; the tool's digital inputs are "TOOL_IO[0]".."TOOL_IO[3]").
    virtual std::string getDefaultName() const { return getDisplayName(); }
    // Position of the point within its kind and interface, from 0.
    virtual int getPortNumber() const = 0;
    virtual int getInterfaceType() const = 0;
    virtual bool isInput() const = 0;
    // The current value as text: "0" or "1" for digital points, a number for analog ones.
    virtual std::string getValueStr() const = 0;
};

} // namespace tesk::velk_scope
