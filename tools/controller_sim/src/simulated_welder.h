#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace controller_sim {

// A welding power source on the fieldbus, with the register map of the
// usual arc welders: coils 0 arc on, 1 robot ready, 2-4 working mode,
// 8 gas, 9 wire inching, 10 wire retract, 11 fault reset; discrete inputs
// 0 arc established, 2 welding, 6 communication ready; holding registers
// 2 current set-point (65535 = 550 A), 3 voltage set-point (65535 = 50 V);
// input registers 3 measured current (65535 = 1000 A), 2 measured voltage
// (65535 = 100 V). The measured values follow the set-points. Not
// thread-safe: the registry that owns it locks.
class SimulatedWelder
{
public:
    static constexpr int kArcCoil = 0;
    static constexpr int kGasCoil = 8;
    static constexpr int kArcEstablishedInput = 0;
    static constexpr int kWeldingInput = 2;
    static constexpr int kCommunicationReadyInput = 6;
    static constexpr int kCurrentSetPoint = 2;
    static constexpr int kVoltageSetPoint = 3;
    static constexpr int kMeasuredVoltage = 2;
    static constexpr int kMeasuredCurrent = 3;

    bool coil(int address) const;
    void setCoil(int address, bool value);
    uint16_t holdingRegister(int address) const;
    void setHoldingRegister(int address, uint16_t value);
    bool discreteInput(int address) const;
    uint16_t inputRegister(int address) const;

    // Faults tests can provoke: an arc that never establishes, a welder
    // that does not report ready.
    bool arcFails() const { return arcFails_; }
    void setArcFails(bool fails) { arcFails_ = fails; }
    bool communicationReady() const { return communicationReady_; }
    void setCommunicationReady(bool ready) { communicationReady_ = ready; }

    // A measured register held at a value instead of following its
    // set-point; nothing lets it follow again.
    void forceMeasuredCurrent(std::optional<uint16_t> value) { forcedCurrent_ = value; }
    void forceMeasuredVoltage(std::optional<uint16_t> value) { forcedVoltage_ = value; }

    const std::map<int, bool>& coils() const { return coils_; }
    const std::map<int, uint16_t>& holdingRegisters() const { return holding_; }

private:
    std::map<int, bool> coils_;
    std::map<int, uint16_t> holding_;
    bool arcFails_ = false;
    bool communicationReady_ = true;
    std::optional<uint16_t> forcedCurrent_;
    std::optional<uint16_t> forcedVoltage_;
};

} // namespace controller_sim
