#include "simulated_welder.h"

#include <cmath>

namespace controller_sim {

bool SimulatedWelder::coil(int address) const
{
    const auto it = coils_.find(address);
    return it != coils_.end() && it->second;
}

void SimulatedWelder::setCoil(int address, bool value)
{
    coils_[address] = value;
}

uint16_t SimulatedWelder::holdingRegister(int address) const
{
    const auto it = holding_.find(address);
    return it == holding_.end() ? 0 : it->second;
}

void SimulatedWelder::setHoldingRegister(int address, uint16_t value)
{
    holding_[address] = value;
}

bool SimulatedWelder::discreteInput(int address) const
{
    switch (address) {
    case kArcEstablishedInput:
        return coil(kArcCoil) && !arcFails_;
    case kWeldingInput:
        return coil(kArcCoil);
    case kCommunicationReadyInput:
        return communicationReady_;
    default:
        return false;
    }
}

uint16_t SimulatedWelder::inputRegister(int address) const
{
    // Set-point full scales 550 A and 50 V, measurement full scales 1000 A
    // and 100 V: the measured register is the set-point register times
    // 0.55 and 0.5.
    switch (address) {
    case kMeasuredCurrent:
        if (forcedCurrent_)
            return *forcedCurrent_;
        // Current flows only through a burning arc: the set-point alone
        // measures nothing.
        if (!discreteInput(kArcEstablishedInput))
            return 0;
        return static_cast<uint16_t>(std::lround(holdingRegister(kCurrentSetPoint) * 0.55));
    case kMeasuredVoltage:
        if (forcedVoltage_)
            return *forcedVoltage_;
        return static_cast<uint16_t>(std::lround(holdingRegister(kVoltageSetPoint) * 0.5));
    default:
        return 0;
    }
}

} // namespace controller_sim
