#pragma once

#include <cstdint>

// Arc start through the controller's I/O on an Artsen 350.
struct Artsen350ArcOnPara
{
    double givenCurrent = 180.0; // script variable given_current
    double givenVoltage = 0.0; // script variable given_voltage
    std::int16_t arcAttempts = 1; // tries of the arc-detection loop
    double attemptWait = 0.01; // s between two tries
    double frontGasSupplyTime = 0.1; // s, script variable font_gas_supply_time
    double reserved = 0.1;
};

struct Artsen350ArcOffPara
{
    double endCurrent = 0.0;
    double endVoltage = 0.0;
    double burnBackTime = 0.1;
    double backGasSupplyTime = 0.1;
    double arcOffWait = 0.1;
    double reserved = 0.0;
};

// Controller I/O ports of the welder's control lines.
struct Artsen350IoControlLinePort
{
    int gasPort = 0;
    int wirePort = 0;
    int arcPort = 0;
    int arcDetectionPort = 0;
    int currentPort = 0;
    int voltagePort = 0;
};
