#include "controller_io_mirror.h"

#include <QMetaObject>

#include <velk_scope/memory_io_model.h>

const std::chrono::milliseconds ControllerIoMirror::interval{100};

namespace {

constexpr int kStandard = 0;
constexpr int kTool = 1;

} // namespace

ControllerIoMirror::ControllerIoMirror(
    ControllerLink::Settings settings, std::shared_ptr<tesk::velk_scope::MemoryIoModel> model)
    : m_model(std::move(model))
    , m_link(std::move(settings))
    , m_gui(std::make_unique<QObject>())
{
    using Model = tesk::velk_scope::MemoryIoModel;
    ControllerLink::DigitalIo counts;
    counts.standardInputs.resize(Model::kStandardDigitalCount);
    counts.standardOutputs.resize(Model::kStandardDigitalCount);
    counts.toolInputs.resize(Model::kToolDigitalInputCount);
    counts.toolOutputs.resize(Model::kToolDigitalOutputCount);
    m_thread = std::thread([this, counts] { keepReading(counts); });
}

ControllerIoMirror::~ControllerIoMirror()
{
    stop();
    // The request under way ends within the controller's request time-out;
    // the thread then hands the logout over (a login under way waited for
    // first, 5 s at most).
    m_thread.join();
    // Values still on their way to the GUI thread go with it.
    m_gui.reset();
}

void ControllerIoMirror::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopped = true;
    }
    m_wake.notify_all();
    m_link.cancel();
}

void ControllerIoMirror::keepReading(ControllerLink::DigitalIo counts)
{
    do {
        if (auto values = m_link.readDigitalIo(counts)) {
            QMetaObject::invokeMethod(
                m_gui.get(), [this, values = std::move(*values)] { show(values); }, Qt::QueuedConnection);
        }
    } while (pause(interval));
    // Logged out as soon as it stops, not only when the object goes.
    m_link.endSession();
}

void ControllerIoMirror::show(const ControllerLink::DigitalIo& values)
{
    const auto mirror = [this](int interfaceType, bool input, const std::vector<bool>& ports) {
        for (std::size_t port = 0; port < ports.size(); ++port)
            if (const auto point = m_model->digital(interfaceType, input, int(port)))
                point->simulateValue(ports[port]);
    };
    mirror(kStandard, true, values.standardInputs);
    mirror(kStandard, false, values.standardOutputs);
    mirror(kTool, true, values.toolInputs);
    mirror(kTool, false, values.toolOutputs);
}

bool ControllerIoMirror::pause(std::chrono::milliseconds delay)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return !m_wake.wait_for(lock, delay, [this] { return m_stopped; });
}
