// A picture of the pendant window with the weld plug-in, for a person to look at.

#include "pendant_session.h"
#include "pendant_window.h"
#include "window_test_support.h"

#include <QDir>
#include <QImage>
#include <QTabWidget>

namespace {

QString artifacts()
{
    const QString folder = QString::fromLocal8Bit(qgetenv("WELD_TEST_ARTIFACTS"));
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

bool hasContent(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

TEST(PendantScreenshot, WindowWithTheWeldPlugin)
{
    PendantSession session;
    session.load(QDir(QString::fromLocal8Bit(qgetenv("WELD_BIN_DIR"))).filePath("weld.so").toStdString());
    PendantWindow window(session);
    window.newInstallation();
    // The weld root may not be able to make its node yet; the window says so.
    window.insertNode("22WeldProgramNodeService");
    window.resize(1280, 800);
    window.show();
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("tab_screens"));
    tabs->setCurrentIndex(0);
    waitFor([] { return false; }, 300); // let the screens lay themselves out

    ASSERT_TRUE(QDir().mkpath(artifacts()));
    const struct {
        int tab;
        const char* file;
    } shots[] = {{0, "pendant_window.png"}, {1, "pendant_window_node.png"}, {2, "pendant_window_script.png"}};
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.file);
        tabs->setCurrentIndex(shot.tab);
        waitFor([] { return false; }, 100);
        const QImage image = window.grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(1280, 800));
        EXPECT_TRUE(hasContent(image));
        const QString path = QDir(artifacts()).filePath(QString::fromLatin1(shot.file));
        EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
        std::cout << "screenshot: " << path.toStdString() << "\n";
    }
}

} // namespace

PENDANT_GUI_TEST_MAIN
