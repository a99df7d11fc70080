#pragma once

// The installation screen in a small host: a container widget, the host's
// keyboards (driven with enterText), a user interaction whose robot moves
// the test answers, and the installation node built on the screen as the
// host's service would build them.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <velk_scope/reference_view_api.h>
#include <velk_scope/touch_keyboard_manager.h>
#include <velk_scope/user_interaction.h>

#include "installation/screen/weld_installation_node_view.h"
#include "test_node_host.h"

namespace view_test {

using namespace node_test;

// Robot moves asked for by the screen; the test answers them.
class TestUserInteraction : public tesk::velk_scope::UserInteraction
{
public:
    explicit TestUserInteraction(std::shared_ptr<tesk::velk_scope::KeyboardManager> keyboards)
        : m_keyboards(std::move(keyboards))
    { }

    std::shared_ptr<tesk::velk_scope::KeyboardManager> getKeyboardManager() override { return m_keyboards; }
    void getUserDefinedRobotPosition(PositionCallback) override { }
    void requestUserToMoveJoint(const std::vector<double>& joints, MoveCallback callback) override
    {
        requestedJoints.push_back(joints);
        pendingMove = std::move(callback);
    }
    void requestUserToMoveLine(const std::vector<double>&, MoveCallback) override { }
    QPixmap* getRobotThumb(const std::vector<double>&, const std::vector<double>&) override { return nullptr; }

    // Answers the last move request once.
    void answerMove(bool reached)
    {
        auto callback = std::move(pendingMove);
        pendingMove = nullptr;
        if (callback)
            callback(reached, 0);
    }

    std::vector<std::vector<double>> requestedJoints;
    MoveCallback pendingMove;

private:
    std::shared_ptr<tesk::velk_scope::KeyboardManager> m_keyboards;
};

class ViewHost
{
public:
    // `bundleLocation` names the plug-in file whose folder weld_agent starts
    // from; the default keeps weld_agent from starting.
    explicit ViewHost(std::shared_ptr<TestIoModel> io = ioModelWithAnalogInputs("0", "0"))
        : api(std::make_shared<TestInstallationApi>())
        , model(std::make_shared<tesk::velk_scope::MemoryDataModel>())
    {
        api->ioModel = std::move(io);
        keyboards = std::make_shared<tesk::velk_scope::TouchKeyboardManager>();
        interaction = std::make_shared<TestUserInteraction>(keyboards);
        viewApi = std::make_shared<tesk::velk_scope::ReferenceViewApi>(nullptr, interaction);
        container.resize(1147, 707);
        new QVBoxLayout(&container);
    }

    ~ViewHost() { close(); }

    // Builds screen and node as the host does, then shows the screen.
    void open(const std::string& bundleLocation = "/nonexistent/weld.so")
    {
        view = new WeldInstallationNodeView(viewApi, nullptr);
        std::shared_ptr<WeldInstallationNodeView> handle(view, [](WeldInstallationNodeView*) {});
        node = std::make_shared<WeldInstallationNode>(
            api, handle, model, std::make_shared<TestCreationContext>(), bundleLocation);
        view->buildUi(reinterpret_cast<long>(&container), node);
        node->openView();
    }

    void close()
    {
        delete view;
        view = nullptr;
        node.reset();
    }

    template <typename T>
    T* w(const char* name) const
    {
        return view->findChild<T*>(QString::fromLatin1(name));
    }
    QComboBox* combo(const char* name) const { return w<QComboBox>(name); }
    QLineEdit* edit(const char* name) const { return w<QLineEdit>(name); }
    QAbstractButton* button(const char* name) const { return w<QAbstractButton>(name); }
    QString currentPage(const char* stack) const
    {
        QWidget* page = w<QStackedWidget>(stack)->currentWidget();
        return page ? page->objectName() : QString();
    }

    bool enter(QWidget* field, const QString& text) { return keyboards->enterText(field, text); }

    // Everything the host would save, to compare before and after.
    std::string stored() const { return model->toJson().dump(); }

    // A picture of the screen as it stands, for a person to look at; the
    // test checks what it shows.
    QImage screenshot(const QString& name, QWidget* window = nullptr)
    {
        container.show();
        QApplication::processEvents();
        const QImage image = (window ? window : &container)->grab().toImage();
        const QString dir = QString::fromLocal8Bit(qgetenv("WELD_TEST_ARTIFACTS"));
        if (!dir.isEmpty() && QDir().mkpath(dir))
            image.save(dir + QStringLiteral("/installation_%1.png").arg(name));
        return image;
    }

    std::shared_ptr<TestInstallationApi> api;
    std::shared_ptr<tesk::velk_scope::MemoryDataModel> model;
    std::shared_ptr<tesk::velk_scope::TouchKeyboardManager> keyboards;
    std::shared_ptr<TestUserInteraction> interaction;
    std::shared_ptr<tesk::velk_scope::ReferenceViewApi> viewApi;
    QWidget container;
    WeldInstallationNodeView* view = nullptr;
    std::shared_ptr<WeldInstallationNode> node;
};

// Tool inputs TOOL_IO[0..3] at positions 0 to 3, after the analog inputs.
inline std::shared_ptr<TestIoModel> ioModelWithToolInputs()
{
    auto model = ioModelWithAnalogInputs("0", "0");
    for (int port = 0; port < 4; ++port) {
        model->points.push_back(
            std::make_shared<TestDigitalIo>("TOOL_IO[" + std::to_string(port) + "]", port, 1, true));
    }
    return model;
}

} // namespace view_test
