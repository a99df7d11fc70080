// Pictures of the pendant window with the weld plug-in in the pendant's own
// look, for a person to look at, and the checks that need the real screens.

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <iostream>

#include <velk_scope/keypad_dialog.h>

#include "styled_weld_window.h"
#include "window_test_support.h"

namespace {

// WELD_TEST_ARTIFACTS names the folder for the pictures. Unset and empty read the same, since
// qgetenv gives an empty text for both, and the system's temporary folder is used then.
QString artifacts()
{
    const QString folder = QString::fromLocal8Bit(qgetenv("WELD_TEST_ARTIFACTS"));
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

// True as soon as one sampled pixel differs from the top left one, so a picture of a single colour
// fails. Only each seventh pixel of each seventh row is read, so a thin line between the samples
// goes unseen. The image must hold at least one pixel, as that corner is read before the size is
// looked at.
bool hasContent(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

// Counts each pixel, unlike hasContent, as an outline may be one pixel thin. The limits are
// strict: (255, 0, 0) counts, while an edge pixel blended with white to (255, 128, 128) does not.
int redPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                ++count;
        }
    return count;
}

// ASSERT_TRUE returns from this helper alone: without a folder no picture is written, the test is
// marked failed, and the caller goes on with its checks.
void save(const QImage& image, const char* file)
{
    ASSERT_TRUE(QDir().mkpath(artifacts()));
    const QString path = QDir(artifacts()).filePath(QString::fromLatin1(file));
    EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
    std::cout << "screenshot: " << path.toStdString() << "\n";
}

// GoogleTest builds the fixture anew for each test, so each one starts on the first tab, the
// installation screen, after the layout wait.
class PendantScreenshot : public StyledWeldWindow
{
protected:
    PendantScreenshot()
    {
        tabs->setCurrentIndex(0);
        settle(300); // let the screens lay themselves out
    }

    // The condition never holds, so the wait runs for its full time. Its result says nothing and
    // is dropped.
    static void settle(int ms)
    {
        waitFor([] { return false; }, ms);
    }
};

TEST_F(PendantScreenshot, WindowWithTheWeldPlugin)
{
    // The weld root may not be able to make its node yet; the window says so.
    window->insertNode("22WeldProgramNodeService");
    const struct
    {
        int tab;
        const char* file;
    } shots[] = {{0, "pendant_window.png"}, {1, "pendant_window_node.png"}, {2, "pendant_window_script.png"}};
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.file);
        tabs->setCurrentIndex(shot.tab);
        settle(100);
        const QImage image = window->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(1280, 800));
        EXPECT_TRUE(hasContent(image));
        save(image, shot.file);
    }

    // The installation screen's other pages in the pendant's look.
    tabs->setCurrentIndex(0);
    const struct
    {
        const char* button;
        const char* then; // a button on the page that fills it, or null
        const char* file;
    } pages[] = {{"pbn_process_config", "pb_add", "pendant_installation_process.png"},
        {"pbn_force_config", nullptr, "pendant_installation_options.png"}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.file);
        // The page's button is clicked before the one that fills the page. Both clicks come before
        // the single wait below, and a null second name is skipped.
        for (const char* name : {page.button, page.then}) {
            if (!name)
                continue;
            auto* button = child<QAbstractButton>(name);
            ASSERT_NE(button, nullptr) << name;
            button->click();
        }
        settle(100);
        const QImage image = window->grab().toImage();
        EXPECT_EQ(image.size(), QSize(1280, 800));
        EXPECT_TRUE(hasContent(image));
        save(image, page.file);
    }
}

// Makes two clashes, arc with gas and voltage with current, then undoes the first. The count of
// zero taken beforehand shows that the red found later comes from the mark and not from the
// selector's usual look.
TEST_F(PendantScreenshot, PortClashMarksShowOnTheInstallationScreen)
{
    auto* wiring = child<QAbstractButton>("rdo_alter_io");
    auto* arc = child<QComboBox>("cmb_arc");
    auto* gas = child<QComboBox>("cmb_gas");
    auto* voltage = child<QComboBox>("cmb_voltage");
    auto* current = child<QComboBox>("cmb_current");
    ASSERT_TRUE(wiring && arc && gas && voltage && current) << "the installation screen is not in the window";
    wiring->click();
    settle(100);
    EXPECT_EQ(redPixels(gas->grab().toImage()), 0) << "no clash yet";

    gas->setCurrentIndex(arc->currentIndex());
    current->setCurrentIndex(voltage->currentIndex());
    settle(100);
    save(window->grab().toImage(), "pendant_window_port_clash.png");
    for (QComboBox* selector : {arc, gas, voltage, current}) {
        // For a selector 120 pixels wide, a top edge one pixel thick gives at most 120 red pixels,
        // which is not enough: red must show elsewhere too.
        SCOPED_TRACE(selector->objectName().toStdString());
        // A red outline, more than one long side of it (the corners are round).
        EXPECT_GT(redPixels(selector->grab().toImage()), selector->width()) << "clash mark not visible";
    }

    // Arc stays put, so gas one entry further on no longer shares its index. Voltage and current
    // still clash here, which is why gas alone is checked.
    gas->setCurrentIndex(arc->currentIndex() + 1);
    settle(100);
    EXPECT_EQ(redPixels(gas->grab().toImage()), 0) << "the mark goes with the clash";
}

TEST_F(PendantScreenshot, AboutWindowInThePendantsLook)
{
    auto* about = child<QAbstractButton>("pbn_about");
    ASSERT_NE(about, nullptr);
    about->click();
    settle(100);
    QWidget* frame = window->findChild<QWidget*>(QStringLiteral("frmless_WeldAbout"));
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->isVisible());
    // The box is grabbed by itself, so the picture keeps its own alpha channel, which the check
    // below reads.
    const QImage image = frame->grab().toImage();
    save(image, "pendant_about.png");
    // Its panel is opaque, so the text stands on white, not on whatever lies behind.
    const QPoint middle(image.width() / 2, image.height() / 2);
    EXPECT_EQ(image.pixelColor(middle).alpha(), 255);
}

// The About box opens over the installation screen that opened it, whole
// and clear of the window's tool bar. Before, it opened at the screen's top
// left corner, over the tool bar's Run, Pause and Stop.
TEST_F(PendantScreenshot, AboutWindowOpensOverTheInstallationScreen)
{
    // Away from the screen's corner, a position in the window and one on the screen differ by (40,
    // 30), so a box placed by the wrong one of them can show.
    window->move(40, 30);
    settle(100);
    auto* about = child<QAbstractButton>("pbn_about");
    ASSERT_NE(about, nullptr);
    QWidget* frame = nullptr;
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening == 0 ? "opened" : "opened again after it was dragged away and closed");
        about->click();
        settle(100);
        frame = window->findChild<QWidget*>(QStringLiteral("frmless_WeldAbout"));
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(frame->isVisible());
        // A child widget's own geometry is relative to its parent, so it is mapped to the screen
        // before it is compared with the box's frame.
        const auto global
            = [](const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); };
        const QRect box = frame->frameGeometry();
        const QToolBar* bar = window->findChild<QToolBar*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(box.intersects(global(bar))) << "over the tool bar";
        QWidget* screen = child<QWidget>("wd_installation_container");
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(global(screen).contains(box)) << "not over the installation screen";
        // The window stands at (40, 30), so (0, 0) is outside the installation screen. A second
        // opening that kept this place would fail the check above.
        frame->move(0, 0);
        frame->findChild<QAbstractButton*>(QStringLiteral("pbn_close"))->click();
        settle(50);
    }
}

TEST_F(PendantScreenshot, InstallationFieldOpensTheKeypad)
{
    auto* field = child<QLineEdit>("le_manual_give_current");
    ASSERT_NE(field, nullptr);
    const QString before = field->text();
    QTest::mouseClick(field, Qt::LeftButton);
    // A QPointer turns null when its dialog is deleted, so the check after confirm() can tell a
    // deleted keypad from one still open, before anything reads through it.
    QPointer<tesk::velk_scope::KeypadDialog> keypad;
    ASSERT_TRUE(waitFor([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<tesk::velk_scope::KeypadDialog*>(widget); dialog && dialog->isVisible())
                keypad = dialog;
        return !keypad.isNull();
    })) << "touching the field opened no keypad";

    keypad->setEntry(QStringLiteral("99999"));
    keypad->confirm();
    settle(100);
    ASSERT_FALSE(keypad.isNull());
    EXPECT_TRUE(keypad->isVisible()) << "the screen's range refuses the entry";
    EXPECT_TRUE(keypad->message().startsWith(QStringLiteral("Error: The value is between")))
        << keypad->message().toStdString();
    // The refused entry must not reach the field. It is compared with the text read before the
    // click, so the test relies on no particular starting value.
    EXPECT_EQ(field->text(), before);
    save(keypad->grab().toImage(), "pendant_keypad.png");
    keypad->close();
}

} // namespace
