#include "device_operation_model.h"

#include "agent_log.h"
#include "device_operation_model_p.h"
#include "device_registry.h"
#include "guarded_call.h"

#include <powersource/welding_machine.h>
#include <velk_sdk/register_control.h>
#include <velk_sdk/runtime_machine.h>
#include <velk_sdk/velk_exception.h>

#include <algorithm>
#include <chrono>
#include <exception>

namespace {

using weld_agent::guarded;

const char *const kDirectDriverVendor = "AOTAI";
const char *const kDirectDriverIp = "192.168.1.2";
const int kDirectDriverPort = 502;
const int kModbusSlave = 1;

using tesk::common_interface::ModbusInput;
using tesk::common_interface::ModbusInputRegister;
using tesk::common_interface::ModbusOutput;

struct SignalSpec {
  const char *name;
  tesk::common_interface::ModbusSignalType kind;
  int (AbstractDevice::*address)() const;
};

// In the order in which the check visits them.
const SignalSpec kSignals[] = {
    {"ROBOTREADY", ModbusOutput, &AbstractDevice::robotIsReady},
    {"STARTWELDING", ModbusOutput, &AbstractDevice::startWelding},
    {"GASDETECTION", ModbusOutput, &AbstractDevice::gasDetection},
    {"INCHINGWIREFEEDING", ModbusOutput, &AbstractDevice::inchingWireFeeding},
    {"REVERSEDRAWINGANDWIREFEEDING", ModbusOutput, &AbstractDevice::reverseDrawingAndWireFeeding},
    {"WELDPOWERSUPPLYFAULTRESET", ModbusOutput, &AbstractDevice::weldingPowerSupplyFaultReset},
    {"WELDPOWERSUPPLYWORKMODE1", ModbusOutput, &AbstractDevice::weldingPowerSupplyWorkingMode1},
    {"WELDPOWERSUPPLYWORKMODE2", ModbusOutput, &AbstractDevice::weldingPowerSupplyWorkingMode2},
    {"WELDPOWERSUPPLYWORKMODE3", ModbusOutput, &AbstractDevice::weldingPowerSupplyWorkingMode3},
    {"ARCSUCCESSFUL", ModbusInput, &AbstractDevice::arcSuccessful},
    {"INWELDINGSTATUS", ModbusInput, &AbstractDevice::inWeldingStatus},
    {"COMMUNICATIONREADY", ModbusInput, &AbstractDevice::communicationReady},
    {"GETCURRENTADDR", ModbusInputRegister, &AbstractDevice::getCurrentAddr},
    {"GETVOLTAGEADDR", ModbusInputRegister, &AbstractDevice::getVoltageAddr},
};

int connectionErrorCode(const std::exception &e) {
  if (const auto *velk = dynamic_cast<const tesk::common_interface::VelkException *>(&e))
    return velk->code();
  return tesk::common_interface::NotConnected;
}

} // namespace


DeviceOperationModel &DeviceOperationModel::Instance() {
  static DeviceOperationModel model(weld_agent::ControllerCredentials::fromEnvironment());
  return model;
}

DeviceOperationModel::DeviceOperationModel(weld_agent::ControllerCredentials credentials)
    : d(std::make_unique<Private>(std::move(credentials))), machine_(std::make_unique<WeldingMachine>()) {
  setVendorName(d->vendorName);
}

DeviceOperationModel::~DeviceOperationModel() {
  stop();
  {
    std::lock_guard<std::mutex> heartbeat(heartbeatLock_);
    stopHeartbeat();
  }
  machine_.reset();
  std::lock_guard<std::recursive_mutex> lock(d->lock);
  d->device.reset();
}

// ---------------------------------------------------------------- loop

int DeviceOperationModel::exec() {
  {
    std::lock_guard<std::mutex> loop(d->loopLock);
    d->running = true;
  }
  for (;;) {
    {
      std::unique_lock<std::mutex> loop(d->loopLock);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
      d->loopCondition.wait_until(loop, deadline, [this] { return !d->running; });
      if (!d->running)
        break;
    }
    runLoopPass();
  }
  return 0;
}

void DeviceOperationModel::stop() {
  {
    std::lock_guard<std::mutex> loop(d->loopLock);
    d->running = false;
  }
  d->loopCondition.notify_all();
}

void DeviceOperationModel::runLoopPass() {
  std::lock_guard<std::recursive_mutex> lock(d->lock);
  d->lastConnectionResult = 0;
  if (!isHostAccesible())
    d->lastConnectionResult = connectHost(d->hostIp, d->hostPort, 5000);
  if (!isHostAccesible())
    return;
  guarded("signal check", 0, [this] {
    const int status = d->client.getRuntimeMachine()->getStatus();
    if (status == tesk::common_interface::Idle || status == tesk::common_interface::Running)
      checkAllModbusSignal(d->client.getRegisterControl()->modbusGetSignalNames());
    return 0;
  });
}

// ---------------------------------------------------------------- controller connection

int DeviceOperationModel::connectHost(const std::string &ip, int port, int timeoutMs) {
  std::lock_guard<std::recursive_mutex> lock(d->lock);
  try {
    if (const int result = d->client.connect(ip, port))
      return result;
    if (const int result = d->client.login(d->credentials.user, d->credentials.password))
      return result;
    d->client.setRequestTimeout(timeoutMs);
    const auto names = d->client.getRobotNames();
    if (!names.empty())
      d->robotName = names.front();
  } catch (const std::exception &e) {
    WELD_AGENT_LOG(std::string("connectHost failed: ") + e.what());
    return connectionErrorCode(e);
  }
  weld_agent::writePlainLine("robot_name_:" + d->robotName);
  return 0;
}

bool DeviceOperationModel::isHostAccesible() {
  std::lock_guard<std::recursive_mutex> lock(d->lock);
  const bool accessible = guarded("isHostAccesible", false, [this] {
    return d->client.hasConnected() && d->client.hasLogined();
  });
  if (!accessible)
    WELD_AGENT_LOG("The velk control is not connected: " + d->hostIp + "," + std::to_string(d->hostPort));
  return accessible;
}

std::string DeviceOperationModel::getHostConnectResult() {
  std::lock_guard<std::recursive_mutex> lock(d->lock);
  switch (d->lastConnectionResult) {
  case tesk::common_interface::ConnectionDenied: return "The connection to the host is denied";
  case 0: return "Host: OK";
  case tesk::common_interface::VersionMismatch: return "The SDK version is not compatible with the server version";
  default: return "Unknown error";
  }
}

int DeviceOperationModel::setHost(const std::string &ip, int port) {
  std::lock_guard<std::recursive_mutex> lock(d->lock);
  if (ip == d->hostIp && port == d->hostPort)
    return 0;
  d->hostIp = ip;
  d->hostPort = port;
  return disconnectHost();
}

int DeviceOperationModel::disconnectHost() {
  std::lock_guard<std::recursive_mutex> lock(d->lock);
  return guarded("disconnectHost", static_cast<int>(tesk::common_interface::NotConnected), [this] {
    int result = 0;
    if (d->client.hasLogined())
      result = d->client.logout();
    if (d->client.hasConnected())
      result = d->client.disconnect();
    return result;
  });
}

std::string DeviceOperationModel::getHostIP() {
  std::lock_guard<std::recursive_mutex> lock(d->lock);
  return d->hostIp;
}

int DeviceOperationModel::getHostPort() {
  std::lock_guard<std::recursive_mutex> lock(d->lock);
  return d->hostPort;
}

bool DeviceOperationModel::getHostConnectStatus() {
  std::lock_guard<std::recursive_mutex> lock(d->lock);
  return guarded("getHostConnectStatus", false, [this] { return d->client.hasConnected(); });
}

bool DeviceOperationModel::getHostLoginStatus() {
  std::lock_guard<std::recursive_mutex> lock(d->lock);
  return guarded("getHostLoginStatus", false, [this] { return d->client.hasLogined(); });
}

int DeviceOperationModel::deviceIsConnectedNormally() {
  std::lock_guard<std::recursive_mutex> lock(d->lock);
  if (!d->device)
    return 1;
  return isHostAccesible() ? 6 : -1;
}

void DeviceOperationModel::getArcInitiationSuccessSignal() {}

// ---------------------------------------------------------------- welder signals

std::string DeviceOperationModel::getDeviceIpPort() {
  std::lock_guard<std::recursive_mutex> lock(d->lock);
  return d->deviceIp + "," + std::to_string(d->devicePort);
}

void DeviceOperationModel::addModbusSignal(int address, const std::string &name) {
  std::lock_guard<std::recursive_mutex> lock(d->lock);
  auto registers = d->client.getRegisterControl();
  registers->modbusAddSignal(getDeviceIpPort(), kModbusSlave, address, ModbusOutput, name, false);
  registers->modbusSetOutputRunstate(d->robotName, name, tesk::common_interface::StandardOutputRunState::None);
  d->rememberedSignals.insert(name);
  WELD_AGENT_LOG("Add signal: " + name + " addr: " + std::to_string(address));
}

void DeviceOperationModel::addModbusSignalInput(int address, const std::string &name) {
  std::lock_guard<std::recursive_mutex> lock(d->lock);
  d->client.getRegisterControl()->modbusAddSignal(getDeviceIpPort(), kModbusSlave, address, ModbusInput, name, false);
}

void DeviceOperationModel::addModbusSignalregisterInput(int address, const std::string &name) {
  std::lock_guard<std::recursive_mutex> lock(d->lock);
  d->client.getRegisterControl()->modbusAddSignal(getDeviceIpPort(), kModbusSlave, address, ModbusInputRegister, name,
                                                  false);
}

int DeviceOperationModel::checkAllModbusSignal(const std::vector<std::string> &present) {
  std::lock_guard<std::recursive_mutex> lock(d->lock);
  if (!d->device)
    return 1;
  if (!isHostAccesible())
    return -1;
  return guarded("checkAllModbusSignal", -1, [&] {
    for (const auto &signal : kSignals) {
      if (exist(present, signal.name))
        continue;
      const int address = ((*d->device).*signal.address)();
      switch (signal.kind) {
      case ModbusOutput: addModbusSignal(address, signal.name); break;
      case ModbusInput: addModbusSignalInput(address, signal.name); break;
      default: addModbusSignalregisterInput(address, signal.name); break;
      }
    }
    return 0;
  });
}

int DeviceOperationModel::addAllModbusSignal() {
  checkAllModbusSignal({});
  return 0;
}

int DeviceOperationModel::deleteAllModbusSignal() {
  std::lock_guard<std::recursive_mutex> lock(d->lock);
  if (!d->device)
    return 1;
  if (!isHostAccesible())
    return -1;
  return guarded("deleteAllModbusSignal", -1, [this] {
    auto registers = d->client.getRegisterControl();
    // Forget each name only once the controller took the deletion, so a
    // failure part-way leaves the rest remembered for the next attempt.
    while (!d->rememberedSignals.empty()) {
      const std::string name = *d->rememberedSignals.begin();
      registers->modbusDeleteSignal(name);
      WELD_AGENT_LOG("Delete signal: " + name);
      d->rememberedSignals.erase(d->rememberedSignals.begin());
    }
    return 0;
  });
}

int DeviceOperationModel::setDeviceIpPort(const std::string &ip, int port) {
  std::lock_guard<std::recursive_mutex> lock(d->lock);
  if (ip == d->deviceIp && port == d->devicePort)
    return 0;
  d->deviceIp = ip;
  d->devicePort = port;
  WELD_AGENT_LOG("Set ip,port success: " + getDeviceIpPort());
  deleteAllModbusSignal();
  return 0;
}

std::string DeviceOperationModel::getDeviceIP() {
  std::lock_guard<std::recursive_mutex> lock(d->lock);
  return d->deviceIp;
}

int DeviceOperationModel::getDevicePort() {
  std::lock_guard<std::recursive_mutex> lock(d->lock);
  return d->devicePort;
}

bool DeviceOperationModel::exist(const std::vector<std::string> &list, const std::string &value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// ---------------------------------------------------------------- protocol selection

std::set<std::string> DeviceOperationModel::supportedVendors() { return DeviceRegistry::Instance().allNames(); }

std::string DeviceOperationModel::getVendorName() {
  std::lock_guard<std::recursive_mutex> lock(d->lock);
  return d->device ? d->device->vendorName() : std::string();
}

int DeviceOperationModel::setVendorName(const std::string &name) {
  std::lock_guard<std::mutex> heartbeat(heartbeatLock_);
  if (name == kDirectDriverVendor) {
    selectDirectDriver();
    return 0;
  }
  // Never wait for the heartbeat while holding the model lock: the heartbeat
  // may be waiting for it.
  stopHeartbeat();

  std::lock_guard<std::recursive_mutex> lock(d->lock);
  if (d->device && d->device->vendorName() == name) {
    d->vendorName = name;
    WELD_AGENT_LOG("The vendor agreement has been set to " + name);
    return 0;
  }
  if (!d->device && name.empty()) {
    WELD_AGENT_LOG("The vendor agreement has been set to " + name);
    return 0;
  }
  d->device = DeviceRegistry::Instance().create(name);
  if (!d->device) {
    WELD_AGENT_LOG("Set the vendor agreement to " + name + "error!");
    return -1;
  }
  d->vendorName = d->device->vendorName();
  checkAllModbusSignal({});
  WELD_AGENT_LOG("Set the vendor agreement to " + name);
  return 0;
}

// ---------------------------------------------------------------- direct driver

bool DeviceOperationModel::directDriverMode() const { return d->vendorName == kDirectDriverVendor; }

void DeviceOperationModel::selectDirectDriver() {
  {
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    d->vendorName = kDirectDriverVendor;
    guarded("direct driver selection", 0, [this] {
      machine_->createWeldingMachine(WeldingMachineType::DigitalInverter);
      const std::string ip = kDirectDriverIp;
      const int port = kDirectDriverPort;
      const int slave = 0;
      machine_->connect(ip, port, slave);
      machine_->robotReady();
      const WorkingMode mode = WorkingMode::RobotNetwork;
      machine_->setWorkingMode(mode);
      return 0;
    });
  }
  stopHeartbeat();
  startHeartbeat();
}

void DeviceOperationModel::startHeartbeat() {
  heartbeatStop_ = false;
  heartbeat_ = std::thread([this] {
    while (!heartbeatStop_) {
      {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        guarded("heartbeat", 0, [this] {
          bool ready = true;
          return machine_->robotIsReady(ready);
        });
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200000));
    }
  });
  heartbeatRunning_ = true;
}

void DeviceOperationModel::stopHeartbeat() {
  if (!heartbeatRunning_)
    return;
  heartbeatStop_ = true;
  if (heartbeat_.joinable())
    heartbeat_.join();
  heartbeatRunning_ = false;
}

int DeviceOperationModel::disconnect() {
  std::lock_guard<std::mutex> heartbeat(heartbeatLock_);
  stopHeartbeat();
  return 0;
}
