/*
 * Tests a frameless window that wraps a widget, then the about panel that lives in such a window.
 * A widget is put into its frame by embed() or setCentralWidget(), and from then on showing or
 * hiding the widget is what shows or hides the frame, so the tests act on the widget and look at
 * the frame. Deletion is observed through QPointer, which turns null when its object dies. Mouse
 * input and deferred deletes are sent by hand, since no event loop runs here.
 */
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include "widgets/frameless_widget.h"
#include "widgets/weldabout.h"

namespace {

// Sets the style sheet of the whole application for one scope. The destructor clears it even when
// an assertion leaves the test early, but puts back an empty sheet rather than the previous one,
// so scopes must not be nested.
struct StyleSheetScope
{
    explicit StyleSheetScope(const QString& sheet) { qApp->setStyleSheet(sheet); }
    ~StyleSheetScope() { qApp->setStyleSheet(QString()); }
};

// The frame must contain a label named lbl_title, because the search result is dereferenced
// unchecked.
QString titleOf(const QWidget* frame)
{
    return frame->findChild<QLabel*>(QStringLiteral("lbl_title"))->text();
}

TEST(FramelessWidgetEmbed, FrameTakesTheParentAndIsNamedAfterTheWidget)
{
    struct Case
    {
        const char* name;
        QString widgetName;
        QString title;
        QString frameName;
        QString shownTitle;
    };
    const Case cases[] = {
        {"named", QStringLiteral("WeldAbout"), QStringLiteral("About"), QStringLiteral("frmless_WeldAbout"),
            QStringLiteral("About")},
        {"unnamed, no title", QString(), QString(), QStringLiteral("frmless_"), QStringLiteral("title")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget screen;
        // The widget starts as a child of the screen, and embedding puts the frame between the
        // two. The screen therefore still owns both and deletes them at the end of each round.
        auto* widget = new QWidget(&screen);
        widget->setObjectName(c.widgetName);
        // A null title picks the overload without one, which leaves the label at "title".
        FramelessWidget* frame
            = c.title.isNull() ? FramelessWidget::embed(widget) : FramelessWidget::embed(widget, c.title);
        EXPECT_EQ(frame->parentWidget(), &screen);
        EXPECT_TRUE(frame->isWindow());
        EXPECT_TRUE(frame->isAncestorOf(widget));
        EXPECT_FALSE(frame->isVisible());
        EXPECT_EQ(frame->objectName(), c.frameName);
        EXPECT_EQ(titleOf(frame), c.shownTitle);
        EXPECT_TRUE(frame->testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_TRUE(frame->windowFlags() & Qt::FramelessWindowHint);
    }
}

// The screen is never shown: the frame is a window of its own, so it can be visible while its
// parent is hidden.
TEST(FramelessWidgetEmbed, FrameFollowsTheVisibilityOfItsWidget)
{
    QWidget screen;
    auto* widget = new QWidget(&screen);
    FramelessWidget* frame = FramelessWidget::embed(widget);
    widget->show();
    EXPECT_TRUE(frame->isVisible());
    widget->hide();
    EXPECT_FALSE(frame->isVisible());
    widget->show();
    EXPECT_TRUE(frame->isVisible());
}

TEST(FramelessWidgetEmbed, ReplacedWidgetIsDetachedAndDeleted)
{
    FramelessWidget frame;
    QPointer<QWidget> first = new QWidget;
    first->setObjectName(QStringLiteral("first"));
    frame.setCentralWidget(first);
    auto* second = new QWidget;
    second->setObjectName(QStringLiteral("second"));
    frame.setCentralWidget(second);
    frame.setCentralWidget(nullptr); // changes nothing

    EXPECT_EQ(frame.objectName(), QStringLiteral("frmless_second"));
    // Replacing a widget only schedules its deletion, so it can still be examined here.
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_FALSE(first->isVisible());
    first->show(); // no longer drives the frame
    EXPECT_FALSE(frame.isVisible());
    first->hide();

    // Delivers the pending deferred deletes to every receiver (nullptr); without this the replaced
    // widget would outlive the check below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    second->show();
    EXPECT_TRUE(frame.isVisible());
}

// If the same widget were treated as a replacement, it would be scheduled for deletion; flushing
// the deferred deletes brings that to light.
TEST(FramelessWidgetEmbed, SettingTheSameWidgetAgainKeepsIt)
{
    FramelessWidget frame;
    QPointer<QWidget> widget = new QWidget;
    frame.setCentralWidget(widget);
    frame.setCentralWidget(widget);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(widget.isNull());
    EXPECT_TRUE(frame.isAncestorOf(widget));
    widget->show();
    EXPECT_TRUE(frame.isVisible());
}

TEST(FramelessWidgetLook, ShadowOnlyWithAnApplicationStyleSheet)
{
    struct Case
    {
        const char* name;
        QString sheet;
        bool shadow;
    };
    for (const Case& c : {Case{"no sheet", QString(), false}, Case{"sheet", QStringLiteral("QLabel{}"), true}}) {
        SCOPED_TRACE(c.name);
        // Declared before the frame, so the sheet is in place when the frame is built and is
        // cleared only after the frame is gone.
        StyleSheetScope scope(c.sheet);
        FramelessWidget frame;
        frame.resize(300, 200);
        QImage image(frame.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, so pixels that nothing paints keep
        // the transparent fill.
        frame.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Along the top margin: the outlines for n = 1 .. 9 lie at y = n.
        int strongest = 0;
        // x = 150 is the middle of the 300 pixel width, away from the rounded corners.
        for (int y = 0; y < 10; ++y)
            strongest = std::max(strongest, image.pixelColor(150, y).alpha());
        if (c.shadow) {
            EXPECT_GT(strongest, 0);
            // 15 % of full opacity is int(38.25) = 38; the 2 on top allows for rounding, so up to
            // 40 passes.
            EXPECT_LE(strongest, int(0.15 * 255) + 2);
            EXPECT_EQ(image.pixelColor(150, 9).red(), 0) << "black shadow";
            EXPECT_GT(image.pixelColor(150, 9).alpha(), image.pixelColor(150, 2).alpha())
                << "darkest next to the window, fading outwards";
        } else {
            EXPECT_EQ(strongest, 0) << "margin stays transparent";
        }
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "corner outside the rounded outlines";
    }
}

TEST(FramelessWidgetLook, OnlyTheLeftButtonDrags)
{
    struct Case
    {
        const char* name;
        Qt::MouseButton button;
        QPoint moved;
    };
    for (const Case& c : {Case{"left", Qt::LeftButton, {-12, 30}}, Case{"right", Qt::RightButton, {0, 0}},
             Case{"middle", Qt::MiddleButton, {0, 0}}}) {
        SCOPED_TRACE(c.name);
        FramelessWidget frame;
        frame.move(200, 200);
        const QPoint start = frame.pos();
        // The press position rounds to (51, 20), so the move to (39, 50) shifts the frame by (-12,
        // 30).
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(50.5, 20.2), c.button, c.button, Qt::NoModifier);
        QCoreApplication::sendEvent(&frame, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(39, 50), Qt::NoButton, c.button, Qt::NoModifier);
        QCoreApplication::sendEvent(&frame, &move);
        EXPECT_EQ(frame.pos() - start, c.moved);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(39, 50), c.button, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&frame, &release);
        const QPoint afterRelease = frame.pos();
        // The same event still reports the button as held, so the frame has to forget the drag on
        // release and not go by the event's buttons.
        QCoreApplication::sendEvent(&frame, &move);
        EXPECT_EQ(frame.pos(), afterRelease);
    }
}

// Each test gets a new screen with a hidden about panel. The screen owns the panel through the
// frame, so `about` is a plain pointer, and `screen` has to stay declared before it because its
// address is used to build the panel.
struct AboutFixture : ::testing::Test
{
    AboutFixture()
        : about(new WeldAbout(&screen))
    {
        about->hide();
    }

    // Null when the screen holds no frame, hence the assertion in the first test that uses it.
    FramelessWidget* frame() const { return screen.findChild<FramelessWidget*>(); }
    QString version() const { return about->findChild<QLabel*>(QStringLiteral("lbl_version_information"))->text(); }

    QWidget screen;
    WeldAbout* about;
};

TEST_F(AboutFixture, LivesInAFramelessAboutWindowOfTheScreen)
{
    ASSERT_NE(frame(), nullptr);
    EXPECT_EQ(frame()->parentWidget(), &screen);
    EXPECT_EQ(frame()->objectName(), QStringLiteral("frmless_WeldAbout"));
    EXPECT_EQ(titleOf(frame()), QStringLiteral("About"));
    EXPECT_FALSE(frame()->isVisible());
}

// The resize asks for 1200 by 900, and the frame's maximum size cuts it down.
TEST_F(AboutFixture, WindowIsNeverLargerThan600By290)
{
    about->show();
    frame()->resize(1200, 900);
    EXPECT_LE(frame()->width(), 600);
    EXPECT_LE(frame()->height(), 290);
    EXPECT_EQ(frame()->maximumSize(), QSize(600, 290));
}

TEST_F(AboutFixture, CloseButtonHidesTheWholeWindow)
{
    about->show();
    ASSERT_TRUE(frame()->isVisible());
    about->findChild<QPushButton*>(QStringLiteral("pbn_close"))->click();
    // isVisible() would be false for any panel in a hidden frame; isVisibleTo() shows that the
    // panel itself was hidden and the frame followed.
    EXPECT_FALSE(about->isVisibleTo(frame()));
    EXPECT_FALSE(frame()->isVisible());
}

TEST_F(AboutFixture, UpdateDataShowsUtf8TextUpToTheFirstZeroByte)
{
    struct Case
    {
        const char* name;
        std::string text;
        QString shown;
    };
    // The embedded zero case passes its length, 3 + 1 + 6 = 10 bytes, because a string built from
    // the bare literal would already end at the zero.
    const Case cases[] = {
        {"version", ": 1.0.8", QStringLiteral(": 1.0.8")},
        {"utf-8", "\xe7\x89\x88\xe6\x9c\xac 1.0", QString::fromUtf8("\xe7\x89\x88\xe6\x9c\xac 1.0")},
        {"embedded zero", std::string("1.0\0hidden", 10), QStringLiteral("1.0")},
        {"empty", "", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts a known text in the label first, so that the empty case proves the old text is
        // replaced.
        about->updateData(": old");
        about->updateData(c.text);
        EXPECT_EQ(version(), c.shown);
    }
}

// Two screens with a panel each: deleting one must take its own panel and leave the fixture's
// alive.
TEST_F(AboutFixture, DestroyingTheScreenTakesThePanelAlong)
{
    QPointer<WeldAbout> panel = about;
    auto* other = new QWidget;
    auto* secondAbout = new WeldAbout(other);
    QPointer<WeldAbout> second = secondAbout;
    delete other;
    EXPECT_TRUE(second.isNull());
    EXPECT_FALSE(panel.isNull());
}

} // namespace
