#pragma once

#include <map>
#include <string>

// The machine limits file, a TOML array of welding_configuration tables with
// maximum_welding_current and maximum_welding_voltage. Users edit it by
// hand, so reading never throws: whatever cannot be read is logged and both
// limits read 0, which the process table takes as its default limits.
class WeldingConfigurationFile
{
public:
    static const char* const currentKey;
    static const char* const voltageKey;

    // Creates the file with its default content when it is missing. The
    // result lacks both entries only when a missing file cannot be created.
    static std::map<std::string, int> read(const std::string& path);

    static std::string defaultContent();
};
