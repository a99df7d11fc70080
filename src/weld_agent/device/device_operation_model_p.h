#pragma once

// The model's state, shared by the sources of DeviceOperationModel only.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <velk_sdk/rpc_client.h>

#include "abstract_device.h"
#include "controller_gate.h"
#include "device_operation_model.h"
#include "known_controllers.h"
#include "login_pace.h"
#include "shared_readings.h"
#include "switch_off_handover.h"
#include "unread_offs.h"
#include "welder_signal_batch.h"

struct DeviceOperationModel::Private
{
    explicit Private(weld_agent::ControllerCredentials login)
        : credentials(std::move(login))
    { }

    // The connection to the controller driven: a change of controller
    // leaves the one it had, with what it handed over on it, to the
    // controller left (LeftControllers), and takes a new one.
    std::unique_ptr<tesk::velk_sdk::RpcClient> client = std::make_unique<tesk::velk_sdk::RpcClient>(0);
    std::string hostIp = "127.0.0.1";
    int hostPort = 30004;
    std::string robotName;
    int lastConnectionResult = 0;
    // The welder address weld_agent drives until told another.
    static constexpr const char* kDefaultDeviceIp = "192.168.0.2";
    static constexpr int kDefaultDevicePort = 502;
    std::string deviceIp = kDefaultDeviceIp;
    int devicePort = kDefaultDevicePort;
    std::string vendorName = "ArtenPlus350";
    std::shared_ptr<AbstractDevice> device;
    std::set<std::string> rememberedSignals;
    // The controllers weld_agent has been logged into and left: what their
    // signals name there.
    weld_agent::KnownControllers knownControllers;
    // The signals on the controller may name another welder address than
    // the one weld_agent drives (the address changed; or they are not
    // weld_agent's own, as on a controller it comes to unknown, its start
    // included): no welder command is carried out before they have moved.
    bool signalsToMove = true;
    // A batch of the welder's signals handed to the controller whose answer
    // has not come within its turn, and the welder address a move in it
    // was for: what is sent of the signals next waits for that answer, so
    // that batches do not pile up behind a controller that stands still,
    // and takes in what the controller did.
    std::unique_ptr<weld_agent::WelderSignalBatch> signalBatch;
    std::optional<std::string> signalBatchMovesTo;
    // Switching outputs (arc, gas, wire) due to be switched off: asked for
    // and not taken yet, or whose last write was not answered (the
    // controller may take it late). They stay due until the controller has
    // taken an off, or a later write, of them.
    std::set<std::string> owedOffs;
    // Of those, the one whose off went out and was not answered in time,
    // and was not asked for again since: it goes after the other offs due
    // (see nextDueOff).
    std::optional<std::string> offUnanswered;
    // Inputs whose update frequency weld_agent has set since they were
    // registered: the controller keeps it, so a reading is one request.
    std::set<std::string> inputsRefreshed;
    // How often each switching output's off was asked for. A switch-on
    // takes the count as it is asked: taken by the controller after an off
    // asked since, it leaves that off due (again), as the off came last,
    // whoever has the controller's turn next; taken with no off asked
    // since, it settles the output.
    std::map<std::string, unsigned> offsAsked;
    // Of the outputs due off, those whose last write was not answered in
    // time: sending their off is sending it again.
    std::set<std::string> writesUnanswered;
    // Of those, the ones whose last off was answered with what could not
    // be read: each goes again after a pause, in turns.
    weld_agent::UnreadOffs unreadOffs;
    // Selections of the welder weld_agent drives (protocol, direct driver,
    // welder address, controller), counted from the start, a selection of
    // the one driven included: a caller that began with a welder may not
    // tell otherwise that it was switched off, or made anew, and selected
    // again. The selection each of the two welders is named with, and the
    // last that changed it (another protocol, address or controller, the
    // direct driver's made anew): a command asked before that writes
    // nothing to that welder.
    unsigned selections = 0;
    unsigned signalsWelderSelection = 0;
    unsigned driversWelderSelection = 0;
    unsigned signalsWelderChange = 0;
    unsigned driversWelderChange = 0;
    // When the controller last answered as logged in; empty when a request
    // found it gone. A command made soon after needs no login check of its own.
    std::optional<std::chrono::steady_clock::time_point> reachedAt;
    // The controller has answered as logged in since its address was set:
    // weld_agent may have switched something on there.
    bool hostReachedOnce = false;
    // A switch-on of the arc, the gas or the wire went to the controller
    // since its address was set: its offs owed matter for the arc there
    // (see offsMayGo).
    bool switchedOnHere = false;
    // Offs the controller was still owed from an earlier stay came back
    // with it: owed there whether weld_agent reaches it again or not.
    bool offsOwedFromAnEarlierStay = false;
    // The controller has answered weld_agent's login with its session, and
    // no request has found it gone since: it takes writes from here on,
    // while the robot's name may still be due (see offsMayGo).
    bool sessionHeld = false;
    // When the loop's next login may go: after one whose answer could not
    // be read, a pause.
    weld_agent::LoginPace loginPace;
    // weld_agent's login is done, the robot's name included, and no request
    // has found it gone since. Until then a caller's request is not sent:
    // the controller would refuse it, after its whole answer time, and
    // callers that keep coming would keep the login itself from its turn.
    bool loginHeld = false;
    // The loop looks at the controller's signals at its next pass, callers
    // at work or not: weld_agent has just logged in, deleted signals, or a
    // caller's request named one the controller does not hold.
    bool signalsInDoubt = false;
    // How long the controller took to answer the last welder call or loop
    // request timed, and when a caller was last at work (a welder call
    // answered, or a program's start-up call come or answered).
    std::chrono::steady_clock::duration lastAnswerTime{};
    std::optional<std::chrono::steady_clock::time_point> welderCallAnsweredAt;
    // When the calls of a program that runs last came (see kProgramPauseMs).
    std::optional<std::chrono::steady_clock::time_point> programCallAt;
    // Guards the fields above only; never held during a controller request
    // or a driver call.
    std::recursive_mutex lock;
    // Turns on the controller client, each bounded by the request time-out.
    ControllerGate gate{std::chrono::milliseconds(kRequestTimeoutMs)};
    // Readings waiting for their turns share one request per signal.
    SharedReadings readings{gate};
    // Serialises the direct driver's calls (commands and the heartbeat).
    std::mutex driverLock;
    // The turn's holder is writing the offs due: a request of theirs is not
    // one that the offs must go before.
    std::atomic<bool> writingDueOffs{false};
    // An orderly end has begun: no welder command of a caller is carried out.
    std::atomic<bool> ending{false};
    // When it began: its switch-off and logout are bounded from then.
    std::optional<std::chrono::steady_clock::time_point> endBegan;
    // The end's switch-off and logout, handed over together, and each
    // off's code as it stands (a caller's off from the end on answers by it).
    std::unique_ptr<weld_agent::SwitchOffHandover> endHandover;
    std::map<std::string, int> endOffs;
    // The control loop is to end, or never to start.
    bool stopped = false;
    std::mutex loopLock;
    std::condition_variable loopCondition;
    weld_agent::ControllerCredentials credentials;
};
