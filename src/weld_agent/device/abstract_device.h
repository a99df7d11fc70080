/*
 * Describes a welding power source as a set of numbers that callers ask for by purpose, so that
 * they need not know the make. Every getter is const and pure virtual: a concrete device must
 * supply them all before it can be created.
 */
#pragma once

#include <string>

// A welder protocol: where one make of welding power source keeps its
// Modbus signals and registers.
class AbstractDevice
{
public:
    // Virtual so that deleting a device through an AbstractDevice pointer runs the destructor of
    // the concrete class.
    virtual ~AbstractDevice() = default;

    virtual std::string vendorName() const = 0;
    // Outputs
    virtual int startWelding() const = 0;
    virtual int robotIsReady() const = 0;
    virtual int weldingPowerSupplyWorkingMode1() const = 0;
    virtual int weldingPowerSupplyWorkingMode2() const = 0;
    virtual int weldingPowerSupplyWorkingMode3() const = 0;
    virtual int gasDetection() const = 0;
    virtual int inchingWireFeeding() const = 0;
    virtual int reverseDrawingAndWireFeeding() const = 0;
    virtual int weldingPowerSupplyFaultReset() const = 0;
    virtual int weldingGivenCurrent() const = 0;
    virtual int weldingGivenVoltage() const = 0;
    // Holding registers
    virtual int setZeroAddrToZero() const = 0;
    virtual int setCurrentAddrToZero() const = 0;
    virtual int setVoltageAddrZeroToZero() const = 0;
    // Inputs
    virtual int arcSuccessful() const = 0;
    virtual int inWeldingStatus() const = 0;
    virtual int communicationReady() const = 0;
    virtual int realTimeWeldingVoltage() const = 0;
    virtual int realTimeWeldingCurrent() const = 0;
    // Input registers
    virtual int getCurrentAddr() const = 0;
    virtual int getVoltageAddr() const = 0;
};
