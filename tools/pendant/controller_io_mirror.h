#pragma once

#include <QObject>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "controller_link.h"

namespace tesk::velk_scope {
class MemoryIoModel;
}

// Mirrors the controller's digital inputs and outputs, standard and at the
// tool flange, into the host's I/O model while the controller answers, as a
// pendant's host does: the plug-in reads them there (the torch buttons of
// the teach-in are controller inputs). They are read on a thread of its
// own, with a controller session of its own, every `interval`, so neither a
// slow controller nor a robot move under way holds the screens up; the
// values reach the model on the GUI thread, where the plug-in reads it.
// While the controller does not answer the model keeps what it last showed.
//
// Its end waits for the request under way (up to the SDK's request time),
// then hands the controller the logout (ControllerLink::endSession): beside
// a controller that answers in seconds that is seconds too, so a stop asks
// for it without waiting, and the owner waits for it once it has set the
// pendant's other ends going (weld_agent's), side by side.
class ControllerIoMirror
{
public:
    static const std::chrono::milliseconds interval;

    ControllerIoMirror(ControllerLink::Settings settings, std::shared_ptr<tesk::velk_scope::MemoryIoModel> model);
    // Stops, and waits until the logout has been handed over.
    ~ControllerIoMirror();
    ControllerIoMirror(const ControllerIoMirror&) = delete;
    ControllerIoMirror& operator=(const ControllerIoMirror&) = delete;

    // Reads no more ports and returns at once; the request under way and
    // the logout after it go on on the mirror's thread.
    void stop();

private:
    void keepReading(ControllerLink::DigitalIo counts);
    void show(const ControllerLink::DigitalIo& values);
    // False when stopped before `delay` has passed.
    bool pause(std::chrono::milliseconds delay);

    std::shared_ptr<tesk::velk_scope::MemoryIoModel> m_model;
    ControllerLink m_link;
    // Lives on the GUI thread; values go through it and die with it.
    std::unique_ptr<QObject> m_gui;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stopped = false;
    std::thread m_thread;
};
