#pragma once

// The spot, transition and project screens in a container as the host
// places them, with the host's keyboards (driven with enterText) and a
// robot interaction the test answers.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QVBoxLayout>
#include <QWidget>
#include <set>

#include <gtest/gtest.h>
#include <velk_scope/current_contribution_provider.h>
#include <velk_scope/host_system_api.h>
#include <velk_scope/scripted_user_interaction.h>
#include <velk_scope/touch_keyboard_manager.h>

#include "positioning/transition/transition_program_node_view.h"
#include "spot/spot/spot_program_node_view.h"
#include "spot/spot_test_host.h"
#include "spot/spot_weld_project/spot_weld_project_program_node_view.h"

namespace spot_test {

class ScreenHost : public SpotHost
{
public:
    explicit ScreenHost(SystemApi::UnitType unit = SystemApi::MILLIMETER)
        : SpotHost(true)
        , interaction(std::make_shared<ScriptedUserInteraction>(host.keyboardManager()))
    {
        // The keyboards take the unit when the screen is built.
        host.systemApi()->setUnitType(unit);
        host.setUserInteraction(interaction);
        container.resize(1024, 640);
        new QVBoxLayout(&container);
    }

    // Builds the screen of the node's type into the container (once per
    // type) and opens the node on it.
    template <typename View>
    View* open(const std::shared_ptr<TreeNode>& tree)
    {
        const std::string type = tree->getProgramNode()->getTypeName();
        auto* view = dynamic_cast<View*>(host.programNodeView(type).get());
        if (!view)
            return nullptr;
        const auto provider = host.contributionProvider(type);
        if (!built.count(type)) {
            view->buildUi(reinterpret_cast<long>(&container), provider);
            built.insert(type);
        }
        for (QWidget* other : container.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            other->setVisible(other == view);
        const auto contribution = tree->getProgramNode()->getProgramNodeContribution();
        provider->setCurrent(contribution);
        contribution->openView();
        screen = view;
        return view;
    }

    template <typename T>
    T* w(const char* name) const
    {
        T* found = screen ? screen->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_TRUE(found) << name;
        return found;
    }

    bool enter(const char* field, const QString& text)
    {
        return host.keyboardManager()->enterText(w<QWidget>(field), text);
    }
    QString refusal() const { return host.keyboardManager()->lastMessage(); }

    // A picture of the container for a person to look at; the test checks
    // its size and that it is not blank.
    QImage screenshot(const QString& name)
    {
        container.show();
        QApplication::processEvents();
        const QImage image = container.grab().toImage();
        const QString dir = QString::fromLocal8Bit(qgetenv("WELD_TEST_ARTIFACTS"));
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            image.save(dir + QStringLiteral("/%1.png").arg(name));
        }
        return image;
    }

    static bool hasContent(const QImage& image)
    {
        const QRgb first = image.pixel(0, 0);
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                if (image.pixel(x, y) != first)
                    return true;
        return false;
    }

    std::shared_ptr<ScriptedUserInteraction> interaction;
    QWidget container;
    QWidget* screen = nullptr;
    std::set<std::string> built;
};

} // namespace spot_test
