/*
 * Builds a WeldInstallationNode on in-memory models, so that a test can prepare what the node
 * reads and inspect what it leaves behind. NodeHost holds the node, the API object and the data
 * model; makeNode replaces the node and keeps the other two, so what one node stored is there for
 * the next. The API object hands out the same I/O points and payload list that the test reaches
 * through its public fields, so both sides work on one state. waitFor handles the calling thread's
 * Qt events while it waits, which a test body without an event loop would otherwise leave queued.
 */
#pragma once

// A small stand-in for the host around one installation node: its data
// model, an I/O model whose points the test sets, payload models that
// record what the node asks for, and the plug-in file's location.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <velk_scope/analog_io.h>
#include <velk_scope/digital_io.h>
#include <velk_scope/installation_api.h>
#include <velk_scope/installation_api_provider.h>
#include <velk_scope/installation_creation_context.h>
#include <velk_scope/io_model.h>
#include <velk_scope/memory_data_model.h>
#include <velk_scope/payload_contribution_model.h>
#include <velk_scope/payload_model.h>

#include "installation/weld_installation_node.h"
#include "support/wait_support.h"

namespace node_test {

using namespace tesk::velk_scope;

class TestDigitalIo : public DigitalIo
{
public:
    TestDigitalIo(std::string name, int port, int interfaceType, bool input)
        : m_name(std::move(name))
        , m_port(port)
        , m_type(interfaceType)
        , m_input(input)
    { }
    std::string getDisplayName() const override { return m_name; }
    int getPortNumber() const override { return m_port; }
    int getInterfaceType() const override { return m_type; }
    bool isInput() const override { return m_input; }
    std::string getValueStr() const override { return m_value ? "1" : "0"; }
    bool getValue() const override { return m_value; }
    // The value is stored for inputs too, so a test can drive an input through this call. The
    // result tells only the direction: setValue(true) on an input returns false, yet getValue() is
    // true afterwards.
    bool setValue(bool value) override
    {
        m_value = value;
        return !m_input;
    }

private:
    std::string m_name;
    int m_port;
    int m_type;
    bool m_input;
    bool m_value = false;
};

class TestAnalogIo : public AnalogIo
{
public:
    TestAnalogIo(int port, int interfaceType, bool input, std::string value)
        : m_port(port)
        , m_type(interfaceType)
        , m_input(input)
        , m_value(std::move(value))
    { }
    std::string getDisplayName() const override { return "analog[" + std::to_string(m_port) + "]"; }
    int getPortNumber() const override { return m_port; }
    int getInterfaceType() const override { return m_type; }
    bool isInput() const override { return m_input; }
    std::string getValueStr() const override { return m_value; }
    // Parsed anew on each call. Text that doesn't start with a number makes std::stod throw
    // std::invalid_argument, while trailing text is ignored: "3.5V" reads as 3.5.
    double getValue() const override { return std::stod(m_value); }
    // Refuses outputs as well as inputs and leaves the text alone; a test changes the value
    // through setText.
    bool setValue(double) override { return false; }
    void setText(std::string value) { m_value = std::move(value); }

private:
    int m_port;
    int m_type;
    bool m_input;
    std::string m_value;
};

class TestIoModel : public IoModel
{
public:
    std::vector<std::shared_ptr<Io>> getIos() const override { return points; }
    // Keeps the order of `points`, so a caller that takes the first match depends on the order in
    // which the test added them.
    std::vector<std::shared_ptr<Io>> getIos(const Filter& filter) const override
    {
        std::vector<std::shared_ptr<Io>> passed;
        for (const auto& io : points) {
            if (filter(io)) {
                passed.push_back(io);
            }
        }
        return passed;
    }
    std::vector<std::shared_ptr<Io>> points;
};

class TestPayload : public Payload
{
public:
    TestPayload(std::string name, double mass, std::vector<double> cog)
        : m_name(std::move(name))
        , m_mass(mass)
        , m_cog(std::move(cog))
    { }
    std::string getDisplayName() const override { return m_name; }
    double getMass() const override { return m_mass; }
    std::vector<double> getCenterOfGravity() const override { return m_cog; }
    // Fixed values, whatever the mass and centre of gravity.
    std::vector<double> getInertiaMatrix() const override { return {0.1, 0.2, 0.3, 0, 0, 0}; }

private:
    std::string m_name;
    double m_mass;
    std::vector<double> m_cog;
};

// The installation's payloads; what the node adds and removes lands here.
class TestPayloads : public PayloadModel, public PayloadContributionModel
{
public:
    std::vector<std::shared_ptr<Payload>> getPayloads() const override { return payloads; }
    std::shared_ptr<Payload> getPayload(const std::string& name) const override
    {
        for (const auto& payload : payloads) {
            if (payload->getDisplayName() == name) {
                return payload;
            }
        }
        return nullptr;
    }
    // The default is whichever payload is first: removing that one makes the next the default, and
    // an empty list gives null.
    std::shared_ptr<Payload> getDefaultPayload() const override
    {
        return payloads.empty() ? nullptr : payloads.front();
    }
    // Names aren't checked for duplicates. Adding "tool" twice leaves two entries, of which
    // getPayload finds the older and removePayload takes out just that one.
    std::shared_ptr<Payload> addPayload(
        const std::string& idKey, const std::string& name, double mass, const std::vector<double>& cog) override
    {
        lastIdKey = idKey;
        payloads.push_back(std::make_shared<TestPayload>(name, mass, cog));
        return payloads.back();
    }
    bool removePayload(const std::string& name) override
    {
        for (auto it = payloads.begin(); it != payloads.end(); ++it) {
            if ((*it)->getDisplayName() == name) {
                // Erasing invalidates `it`, so the loop has to be left here.
                payloads.erase(it);
                return true;
            }
        }
        return false;
    }
    std::vector<std::shared_ptr<Payload>> payloads;
    std::string lastIdKey;
};

// Features, TCPs, variables and the value factory are null here, so code under test that asks for
// one must cope with that.
class TestInstallationApi : public InstallationApi, public InstallationApiProvider
{
public:
    std::shared_ptr<InstallationNodeContribution> getInstallationNode(const std::string&) override { return nullptr; }
    std::shared_ptr<IoModel> getIoModel() override { return ioModel; }
    std::shared_ptr<FeatureModel> getFeatureModel() override { return nullptr; }
    std::shared_ptr<TcpModel> getTcpModel() override { return nullptr; }
    std::shared_ptr<VariableModel> getVariableModel() override { return nullptr; }
    std::shared_ptr<PayloadModel> getPayloadModel() override { return payloads; }
    std::shared_ptr<ValueFactory> getValueFactory() override { return nullptr; }
    std::shared_ptr<PayloadContributionModel> getPayloadContributionModel() override { return payloads; }
    std::shared_ptr<InstallationApi> getInstallationApi() override
    {
        // An aliasing pointer with an empty owner: it points at this object without counting as a
        // reference. It doesn't keep the object alive, so whoever uses it needs another owner to
        // do so, here NodeHost::api.
        return std::shared_ptr<InstallationApi>(std::shared_ptr<InstallationApi>{}, this);
    }

    // Null until a test assigns a model, unlike `payloads`; assign it before making a node that is
    // to see I/O points.
    std::shared_ptr<TestIoModel> ioModel;
    std::shared_ptr<TestPayloads> payloads = std::make_shared<TestPayloads>();
};

class TestCreationContext : public InstallationCreationContext
{
public:
    // Stays NEW even when the data model already holds values from an earlier node.
    NodeCreationType getNodeCreationType() const override { return NEW; }
};

// The standard analog inputs VI0 and VI1 with the given value texts.
inline std::shared_ptr<TestIoModel> ioModelWithAnalogInputs(const std::string& first, const std::string& second)
{
    auto model = std::make_shared<TestIoModel>();
    // An output with the port and interface type of VI0, placed ahead of it: a lookup that ignores
    // direction gets "0" instead of `first`.
    model->points.push_back(std::make_shared<TestAnalogIo>(0, 0, false, "0"));
    model->points.push_back(std::make_shared<TestAnalogIo>(0, 0, true, first));
    model->points.push_back(std::make_shared<TestAnalogIo>(1, 0, true, second));
    // An input on port 0 like VI0, but of interface type 1: a lookup that ignores the type can
    // pick up "7".
    model->points.push_back(std::make_shared<TestAnalogIo>(0, 1, true, "7"));
    return model;
}

// Runs the event loop until `done` holds or the time is up.
inline bool waitFor(const std::function<bool()>& done, int milliseconds)
{
    return test_support::waitUntil(done, std::chrono::milliseconds(milliseconds), [] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns early when nothing is pending; the sleep keeps the wait from
        // spinning on the processor.
        QThread::msleep(10);
    });
}

// Where the build puts weld.so, weld_agent and the simulator: $WELD_BIN_DIR,
// or the bin folder beside the tests folder that holds this program.
inline std::string binDir()
{
    const char* dir = std::getenv("WELD_BIN_DIR");
    // A variable that is set but empty counts as unset.
    if (dir && *dir) {
        return dir;
    }
    // With the program in /build/tests this gives /build/bin. cleanPath only edits the text, so
    // the folder need not exist.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../bin").toStdString();
}

// One installation node in its own little host. `bundleLocation` names the
// plug-in file whose folder weld_agent is started from; a folder without
// weld_agent keeps the node from starting one.
struct NodeHost
{
    explicit NodeHost(const std::string& bundleLocation = "/nonexistent/weld.so")
        : api(std::make_shared<TestInstallationApi>())
        , model(std::make_shared<MemoryDataModel>())
    {
        makeNode(bundleLocation);
    }

    void makeNode(const std::string& bundleLocation, std::shared_ptr<WeldInstallationNodeView> view = nullptr)
    {
        // Drops the old node before the new one is constructed; assignment alone would build the
        // new one while the old still lived. If the constructor throws, `node` stays null.
        node.reset();
        node = std::make_shared<WeldInstallationNode>(
            api, view, model, std::make_shared<TestCreationContext>(), bundleLocation);
    }

    // Makes the node from the stored values as loading does; the reason it
    // refuses them, or "" when it takes them.
    std::string refusalOnLoad()
    {
        try {
            makeNode("/nonexistent/weld.so");
        } catch (const std::invalid_argument& refusal) {
            return refusal.what();
        }
        return std::string();
    }

    // Members are destroyed in reverse order, so the host lets go of `node` before the model and
    // the API object.
    std::shared_ptr<TestInstallationApi> api;
    std::shared_ptr<MemoryDataModel> model;
    std::shared_ptr<WeldInstallationNode> node;
};

} // namespace node_test
