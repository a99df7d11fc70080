/*
 * Answers each query of the AbstractDevice interface with a constant, so the class holds no state
 * and sends no request itself. DeviceOperationModel keeps the selected device behind a shared_ptr
 * to AbstractDevice.
 */
#pragma once

#include "abstract_device.h"

// The protocol of the one welder family that the controller drives over
// Modbus. Registered as "ArtenPlus350".
class ArtsenPlus350 : public AbstractDevice
{
public:
    // setVendorName() compares this text with the name asked for to tell a reselection from a
    // change, so this spelling counts, not the class's.
    std::string vendorName() const override { return "ArtenPlus350"; }
    int startWelding() const override { return 0; }
    int robotIsReady() const override { return 1; }
    int weldingPowerSupplyWorkingMode1() const override { return 2; }
    int weldingPowerSupplyWorkingMode2() const override { return 3; }
    int weldingPowerSupplyWorkingMode3() const override { return 4; }
    int gasDetection() const override { return 8; }
    int inchingWireFeeding() const override { return 9; }
    int reverseDrawingAndWireFeeding() const override { return 10; }
    int weldingPowerSupplyFaultReset() const override { return 11; }
    int weldingGivenCurrent() const override { return 32; }
    int weldingGivenVoltage() const override { return 48; }
    int setZeroAddrToZero() const override { return 0; }
    int setCurrentAddrToZero() const override { return 2; }
    int setVoltageAddrZeroToZero() const override { return 3; }
    int arcSuccessful() const override { return 0; }
    int inWeldingStatus() const override { return 2; }
    int communicationReady() const override { return 6; }
    // Voltage has 32 and current 48 here, the reverse of weldingGivenCurrent() and
    // weldingGivenVoltage(), so neither pair can stand in for the other.
    int realTimeWeldingVoltage() const override { return 32; }
    int realTimeWeldingCurrent() const override { return 48; }
    int getCurrentAddr() const override { return 3; }
    int getVoltageAddr() const override { return 2; }
};
