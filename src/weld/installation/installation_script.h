#pragma once

#include <QString>
#include <string>
#include <vector>

#include "installation/process_rows/craft_param.h"

// The installation's lines of the robot script: the preamble variables that
// the program nodes' arc and laser lines use by name, and the weave
// parameter line of one process row for the controller's own weaving.
class InstallationScript
{
public:
    struct ArcPorts
    {
        int arc = 0;
        int givenCurrent = 0;
        int givenVoltage = 1;
        int gas = 1;
        int wire = 2;
        int snag = 3;
        int feedCurrent = 0;
        int feedVoltage = 1;
        int addLine = 0;
        int addArc = 1;
        int arcDetection = 0;
    };

    struct LaserPorts
    {
        int arcStartOutput = 0;
        int peakPower = 0;
        int scanningFrequency = 1;
    };

    // The port variables are declared only when the welder is driven through
    // the controller's I/O; the arc-start values always.
    static std::vector<std::string> arcPreamble(const ArcPorts& ports, bool ioMode, int repeatTimes);
    static std::vector<std::string> laserPreamble(const LaserPorts& ports);

    static QString weaveTemplate();

    // Why the row cannot weave, empty when it can: a weave frequency of 0 or
    // below, or any value that is not a finite number, would put "inf",
    // "nan" or a step backwards into the script. The other ranges of the
    // row are judged by the node that uses it (ProcessRowLimits).
    static QString weaveRefusal(const weld_common_datatype::weld_node_management::CraftParam& row);

    // Empty, with the reason of weaveRefusal() in problem, when the row
    // cannot weave.
    static std::string weaveLine(const QString& weaveTemplate,
        const weld_common_datatype::weld_node_management::CraftParam& row, const std::string& weaveKind,
        QString* problem = nullptr);
};
