// A host may make the installation's screen and never show it (`pendant
// script`, `pendant run`, a host that only loads and saves installations):
// what reaches that screen later, weld_agent's answer to the installation's
// selection of its welder above all, must leave it alone. It crashed the
// host in `QLabel::clear`, the labels of a form never set up.

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <velk_scope/reference_host.h>

#include "foundation/device_rpc_client.h"
#include "foundation/service_type_name.h"
#include "installation/weld_installation_node.h"
#include "installation/weld_installation_node_service.h"
#include "installation/screen/weld_installation_node_view.h"
#include "test_node_host.h"

using namespace node_test;

namespace {

// Counts the queued calls the GUI thread carries out for receivers that are
// plain QObjects: the installation hands weld_agent's answers, which come
// on a thread of their own, to the GUI thread so. The event is counted just
// before it is delivered, within the same pass of the event loop.
class AnswerDeliveries : public QObject
{
public:
    AnswerDeliveries() { QCoreApplication::instance()->installEventFilter(this); }
    ~AnswerDeliveries() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::MetaCall && receiver->metaObject() == &QObject::staticMetaObject)
            ++m_count;
        return false;
    }

private:
    int m_count = 0;
};

bool agentAnswers()
{
    return !WeldDeviceRpcClient::Instance().supportedVendors().empty();
}

} // namespace

// Installations that select the direct driver ("AOTAI") as they start are
// loaded and saved one after another; each one's weld_agent answers the
// selection once it listens, and the answer reaches the screen the host
// made but never built.
TEST(ScreenNeverShown, WeldAgentsAnswerToEachLoadedInstallationLeavesItAlone)
{
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(binDir() + "/weld_agent")));
    ASSERT_FALSE(agentAnswers()) << "another weld_agent already serves port 30303";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string file = folder.filePath(QStringLiteral("aotai.json")).toStdString();
    AnswerDeliveries answers;
    {
        tesk::velk_scope::ReferenceHost host;
        host.setInstallationNodeService(serviceTypeName<WeldInstallationNodeService>(),
            std::make_shared<WeldInstallationNodeService>(binDir() + "/weld.so"));
        host.createInstallation();
        host.installationDataModel()->set("selectWeldingMachineName", std::string("AOTAI"));
        host.saveInstallation(file);

        constexpr int loads = 8;
        for (int load = 1; load <= loads; ++load) {
            SCOPED_TRACE(load);
            const int before = answers.count();
            host.loadInstallation(file);
            auto* view = dynamic_cast<WeldInstallationNodeView*>(host.installationView().get());
            ASSERT_NE(view, nullptr) << "the host makes the screen";
            ASSERT_TRUE(view->findChildren<QWidget*>().isEmpty()) << "the screen was built";
            // The selection is answered on its own thread once the new
            // weld_agent listens (the one before must have ended first).
            ASSERT_TRUE(waitFor([&] { return answers.count() > before; }, 30000))
                << "weld_agent's answer never reached the GUI thread";
            host.saveInstallation(file);
        }
    }
    EXPECT_TRUE(waitFor([] { return !agentAnswers(); }, 15000)) << "weld_agent outlived its host";
}
