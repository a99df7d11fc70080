#pragma once

// What one round of the race does, made from the run's seed and the round's
// number alone: the state weld_agent starts the round in, each client's
// operations and each controller's faults. The same seed and round give the
// same plan on any machine; only the timing of a run varies.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace race {

// One of the welder's four switching outputs, as weld_agent's method, the
// simulated Modbus welder's coil and the direct driver's calls name it.
struct Output
{
    const char* name;
    const char* method;
    int coil;
    const char* driverOn;
    const char* driverOff;
};
extern const std::array<Output, 4> kOutputs;

// An address weld_agent may be told: a controller (its SDK port on
// loopback) or a welder (only a key on the simulated controller).
struct Address
{
    std::string ip;
    int port = 0;
    bool operator==(const Address& other) const { return ip == other.ip && port == other.port; }
    bool operator!=(const Address& other) const { return !(*this == other); }
    // "<ip>,<port>", the simulator's device key.
    std::string key() const { return ip + "," + std::to_string(port); }
};

// The two simulated controllers, and a loopback port where none listens.
extern const std::array<Address, 2> kControllers;
// Which of them is at `host`; -1 for none.
int controllerIndex(const Address& host);
extern const Address kNowhere;
extern const std::array<Address, 3> kWelderAddresses;
extern const std::array<const char*, 4> kVendorNames;
constexpr const char* kModbusVendor = "ArtenPlus350";
constexpr const char* kDirectDriverVendor = "AOTAI";

struct Operation
{
    enum class Kind { SwitchOn, SwitchOff, SetPoint, Reading, Vendor, WelderAddress, Host };
    Kind kind = Kind::Reading;
    std::string method;
    nlohmann::json params = nlohmann::json::array();
    int output = -1; // index into kOutputs for a switch
    int pauseBeforeMs = 0;
    // The way back of a change and back: it goes after the change, even
    // past the clients' time.
    bool back = false;

    bool isChange() const { return kind == Kind::Vendor || kind == Kind::WelderAddress || kind == Kind::Host; }
    std::string text() const;
};

// A fault of one controller, after a pause from the end of the one before.
struct FaultStep
{
    enum class Kind { None, Delay, Stop, Restart };
    Kind kind = Kind::None;
    int pauseBeforeMs = 0;
    int delayMs = 0; // the controller's answer time, for a delay
    int forMs = 0; // how long the fault lasts (for a restart: how long it is gone)
    std::string text() const;
};

struct StartState
{
    // weld_agent started anew before the round, beside the signals the one
    // before left: after its clean end (SIGTERM), after a kill, or after a
    // kill while it moved the signals to another welder address beside its
    // controller stopped (which carries the move out once it goes on); or
    // ended and started anew as an installation of the direct driver opens
    // beside controller A standing still for `standstillMs` (the
    // installation's own selection of "AOTAI" made as it does).
    enum class Restart { None, AfterAnEnd, AfterAKill, AfterAKillMidMove, AsAnInstallationOpens };
    Restart restart = Restart::None;
    int standstillMs = 0;
    int controller = 0; // index into kControllers
    int welderAddress = 0; // index into kWelderAddresses
    std::string vendor = kModbusVendor;
    std::array<bool, 4> on{}; // switched on before the clients begin
    std::string text() const;
};

struct Settings
{
    std::uint64_t seed = 59;
    int clients = 8;
    int operationsMs = 5000; // how long the clients start operations
};

struct RoundPlan
{
    std::uint64_t seed = 0;
    int round = 0;
    StartState start;
    std::vector<std::vector<Operation>> clients;
    std::array<std::vector<FaultStep>, 2> faults;
    int operationsMs = 0;
    // How often the clients change the welder, change it and back, or
    // select the one they start with again (each against 66 other picks),
    // and their longest pause between two operations.
    int changeWeight = 0;
    int maxPauseMs = 0;
    std::string text() const;
};

RoundPlan planRound(const Settings& settings, int round);

} // namespace race
