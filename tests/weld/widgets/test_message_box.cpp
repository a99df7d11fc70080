/*
 * Drives MessageBox as a user and a caller would: buttons are reached through its child
 * QDialogButtonBox and clicked, and the outcome is read from signals, getters, geometry or
 * rendered pixels. The static helpers return only once the box has ended, so a timer armed before
 * the call does the clicking from inside the helper's own wait. That timer picks a visible
 * MessageBox from the application's top-level widgets, so a second visible box would confuse it.
 * The translator and the style sheet are application-wide state, which a test has to take away
 * again before the next one runs.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "support/message_collector.h"
#include "widgets/message_box.h"

namespace {

// Marks every text of the "MessageBox" context so that a test sees which
// texts go through that context.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        // Going through QByteArray compares the characters; == on two plain char pointers would
        // compare addresses. "Ok" in this context comes out as "<Ok>".
        if (QByteArray(context) == "MessageBox")
            return QStringLiteral("<%1>").arg(QString::fromUtf8(sourceText));
        // A null string means "no translation here", so Qt goes on to other translators and in the
        // end to the source text.
        return QString();
    }
    // A QTranslator without loaded data counts as empty, and installTranslator() then reports
    // failure and sends no language change. The texts here are made in code, so the class has to
    // say that it has some.
    bool isEmpty() const override { return false; }
};

// Holds an application style sheet for one scope. The destructor sets an empty sheet rather than
// the earlier one, so scopes must not be nested.
struct StyleSheetScope
{
    explicit StyleSheetScope(const QString& sheet) { qApp->setStyleSheet(sheet); }
    ~StyleSheetScope() { qApp->setStyleSheet(QString()); }
};

MessageBox* visibleBox()
{
    // The list also holds hidden top-level widgets, hence the isVisible() test. Null means that no
    // box is up yet, which whenBoxShows() takes as "ask again".
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<MessageBox*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

// Runs `action` on the box that a static helper shows, once it is up.
void whenBoxShows(std::function<void(MessageBox*)> action)
{
    // On the heap because the timer must outlive this function, which returns before the helper
    // under test is even called.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (MessageBox* box = visibleBox()) {
            // Stopped before the action, so that the action runs once even if it spins an event
            // loop itself. deleteLater() is needed because deleting the timer here would destroy
            // the lambda while it runs.
            timer->stop();
            timer->deleteLater();
            action(box);
        }
    });
    // Timeouts are delivered by an event loop, so the polling does its work inside the helper's
    // wait.
    timer->start(5);
}

QDialogButtonBox* buttonBoxOf(MessageBox& box)
{
    return box.findChild<QDialogButtonBox*>();
}

TEST(MessageBoxButtons, StandardButtonsGetTheBoxsOwnTranslatedTexts)
{
    struct Case
    {
        QMessageBox::StandardButton button;
        const char* text;
    };
    // Texts such as "SaveAll", without a space, differ from Qt's own "Save All", so a match shows
    // that the box's table supplied the text.
    const Case cases[] = {
        {QMessageBox::Ok, "Ok"},
        {QMessageBox::Save, "Save"},
        {QMessageBox::SaveAll, "SaveAll"},
        {QMessageBox::Open, "Open"},
        {QMessageBox::Yes, "Yes"},
        {QMessageBox::YesToAll, "YesToAll"},
        {QMessageBox::No, "No"},
        {QMessageBox::NoToAll, "NoToAll"},
        {QMessageBox::Abort, "Abort"},
        {QMessageBox::Retry, "Retry"},
        {QMessageBox::Ignore, "Ignore"},
        {QMessageBox::Close, "Close"},
        {QMessageBox::Cancel, "Cancel"},
        {QMessageBox::Discard, "Discard"},
        {QMessageBox::Help, "Help"},
        {QMessageBox::Apply, "Apply"},
        {QMessageBox::Reset, "Reset"},
        {QMessageBox::RestoreDefaults, "RestoreDefaults"},
    };
    QMessageBox::StandardButtons all;
    for (const Case& c : cases)
        all |= c.button;

    MessageBox plain;
    plain.setStandardButtons(all);

    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // The order matters: "translated" gets its buttons while the translator is installed, whereas
    // "added" is only constructed then and gets its buttons after the removal. Its unmarked texts
    // show that the lookup happens when a button is added, not when the box is built.
    MessageBox translated;
    translated.setStandardButtons(all);
    MessageBox added;
    QCoreApplication::removeTranslator(&translator);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both enums give a standard button the same value, so the cast through int still names
        // the same button.
        QAbstractButton* button = buttonBoxOf(plain)->button(QDialogButtonBox::StandardButton(int(c.button)));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(plain.standardButton(button), c.button);
        button = buttonBoxOf(translated)->button(QDialogButtonBox::StandardButton(int(c.button)));
        EXPECT_EQ(button->text(), QStringLiteral("<%1>").arg(QString::fromLatin1(c.text)));
        EXPECT_EQ(added.addButton(c.button)->text(), QString::fromLatin1(c.text));
    }
    // Catches surplus or doubled buttons, which the lookups by value above would not notice.
    EXPECT_EQ(buttonBoxOf(plain)->buttons().size(), int(std::size(cases)));
}

TEST(MessageBoxButtons, SetStandardButtonsReplacesTheSet)
{
    MessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // A box that added to its set instead of replacing it would now hold three buttons.
    box.setStandardButtons(QMessageBox::Ok);
    ASSERT_EQ(buttonBoxOf(box)->buttons().size(), 1);
    EXPECT_EQ(box.standardButton(buttonBoxOf(box)->buttons().first()), QMessageBox::Ok);
}

TEST(MessageBoxButtons, ButtonOutsideTheTableIsLeftToTheButtonBox)
{
    MessageBox box;
    EXPECT_EQ(box.addButton(QMessageBox::NoButton), nullptr);
    QPushButton* own = box.addButton(QStringLiteral("Later"), QMessageBox::ActionRole);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->text(), QStringLiteral("Later"));
    // A button with its own text has no standard value, so the lookup answers NoButton, not an
    // error.
    EXPECT_EQ(box.standardButton(own), QMessageBox::NoButton);
    box.removeButton(own);
    EXPECT_TRUE(buttonBoxOf(box)->buttons().isEmpty());
    // removeButton() takes the button out without deleting it, so the test has to free it.
    delete own;
}

TEST(MessageBoxButtons, DefaultButtonOnlyWhenTheBoxHoldsIt)
{
    MessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Cancel); // not in the box: nothing happens
    box.setDefaultButton(QMessageBox::No);
    auto* no = qobject_cast<QPushButton*>(buttonBoxOf(box)->button(QDialogButtonBox::No));
    auto* yes = qobject_cast<QPushButton*>(buttonBoxOf(box)->button(QDialogButtonBox::Yes));
    EXPECT_TRUE(no->isDefault());
    EXPECT_FALSE(yes->isDefault());
}

TEST(MessageBoxButtons, BoxWithoutButtonsGetsAnOkButtonWhenShown)
{
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    MessageBox box;
    box.setText(QStringLiteral("hello"));
    box.show();
    // Removed only after show(), because the fallback button is created and given its text by
    // then. That text is "OK", a different source text from the "Ok" of the standard table.
    QCoreApplication::removeTranslator(&translator);
    const auto buttons = buttonBoxOf(box)->buttons();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.first()->text(), QStringLiteral("<OK>"));
}

TEST(MessageBoxEnding, ClickedButtonEndsTheBoxWithItsValue)
{
    struct Case
    {
        const char* name;
        bool standard;
        int result;
    };
    // Retry ends the box with its own value. A button added by text has none, so finished()
    // carries QDialog::Accepted, which is 1, the same 1 that most rows of kHelpers expect.
    for (const Case& c : {Case{"standard", true, QMessageBox::Retry}, Case{"own", false, QDialog::Accepted}}) {
        SCOPED_TRACE(c.name);
        MessageBox box;
        box.setStandardButtons(QMessageBox::Retry | QMessageBox::Abort);
        QAbstractButton* button = c.standard ? buttonBoxOf(box)->button(QDialogButtonBox::Retry)
                                             : box.addButton(QStringLiteral("Own"), QMessageBox::ActionRole);
        // Must come before the spy is made: QSignalSpy can record an argument only if its type is
        // known to the meta-type system.
        qRegisterMetaType<QAbstractButton*>();
        QSignalSpy clicked(&box, &MessageBox::buttonClicked);
        QSignalSpy finished(&box, &QDialog::finished);
        box.show();
        button->click();
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(box.clickedButton(), button);
        ASSERT_EQ(clicked.count(), 1);
        // The recorded variant holds a QAbstractButton pointer; Qt converts pointers to QObject
        // classes, so it can be read as a plain QObject pointer.
        EXPECT_EQ(qvariant_cast<QObject*>(clicked.first().first()), button);
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.first().first().toInt(), c.result);
    }
}

TEST(MessageBoxEnding, EscapeAndRejectLeaveTheBoxOpen)
{
    MessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.show();
    // Escape, reject() and close() would each dismiss an ordinary QDialog, and a QMessageBox with
    // a Cancel button would take Escape as that answer. This box has to stay up and record no
    // clicked button.
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_TRUE(box.isVisible());
    box.reject();
    EXPECT_TRUE(box.isVisible());
    box.close();
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.clickedButton(), nullptr);
}

TEST(MessageBoxEnding, OpenConnectsTheReceiverToFinished)
{
    MessageBox box;
    box.setStandardButtons(QMessageBox::Ok);
    QTimer receiver; // its start(int) slot keeps the result as its interval
    box.open(&receiver, SLOT(start(int)));
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.windowModality(), Qt::WindowModal);
    buttonBoxOf(box)->button(QDialogButtonBox::Ok)->click();
    EXPECT_TRUE(receiver.isActive());
    // The result travels as the slot's argument: Ok is 1024, so the timer now runs with an
    // interval of 1024 ms.
    EXPECT_EQ(receiver.interval(), int(QMessageBox::Ok));
    receiver.stop();
}

// What the message box helpers log while it is alive.
struct LogCapture
{
    // The prefix filter keeps unrelated Qt messages out, so that the tests can count lines
    // exactly.
    test_support::MessageCollector collector{
        [](QtMsgType, const QString& text) { return text.startsWith(QLatin1String("MessageBox")); }};
};

using Helper = QMessageBox::StandardButton (*)(
    QWidget*, const QString&, const QString&, QMessageBox::StandardButtons, QMessageBox::StandardButton);

// One row for each static helper. The icon width is 22 throughout, so only the height is a column;
// logType and logPrefix are compared only where logs is true.
struct HelperCase
{
    const char* name;
    Helper helper;
    int iconHeight;
    bool logs;
    QtMsgType logType;
    const char* logPrefix;
    int ownButtonAnswer; // what a button added with a text and a role ends the helper with
};

// Two rows stand out: information answers NoButton to an own button where the others pass on the
// raw 1, and shutdown has a taller icon and logs nothing.
const HelperCase kHelpers[] = {
    {"information", &MessageBox::information, 22, true, QtInfoMsg, "MessageBox Information: ", QMessageBox::NoButton},
    {"question", &MessageBox::question, 22, true, QtInfoMsg, "MessageBox Question: ", 1},
    {"warning", &MessageBox::warning, 22, true, QtWarningMsg, "MessageBox Warning: ", 1},
    {"critical", &MessageBox::critical, 22, true, QtCriticalMsg, "MessageBox Critical: ", 1},
    {"shutdown", &MessageBox::shutdown, 26, false, QtDebugMsg, "", 1},
};

TEST(MessageBoxHelpers, StandardButtonAnswerTitleTextIconAndLogLine)
{
    for (const HelperCase& c : kHelpers) {
        SCOPED_TRACE(c.name);
        QString seenTitle, seenText;
        QSize seenIcon;
        bool seenDefault = false;
        // The box is inspected while it is up, as it belongs to the helper and may be gone
        // afterwards. Capturing by reference works because the helper returns only after the
        // click, which therefore comes last.
        whenBoxShows([&](MessageBox* box) {
            seenTitle = box->getWindowTitle();
            seenText = box->getText();
            auto* pic = box->findChild<QLabel*>(QStringLiteral("lbl_pic"));
            // A hidden icon yields the invalid size (-1, -1), which cannot equal the expected one.
            seenIcon = pic->isVisibleTo(box) ? pic->size() : QSize();
            auto* no = qobject_cast<QPushButton*>(buttonBoxOf(*box)->button(QDialogButtonBox::No));
            seenDefault = no->isDefault();
            no->click();
        });
        // Must exist before the helper is called, or the line it logs would be missed.
        LogCapture log;
        const auto answer = c.helper(nullptr, QStringLiteral("Title"), QStringLiteral("Body text"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        EXPECT_EQ(answer, QMessageBox::No);
        EXPECT_EQ(seenTitle, QStringLiteral("Title"));
        EXPECT_EQ(seenText, QStringLiteral("Body text"));
        EXPECT_EQ(seenIcon, QSize(22, c.iconHeight));
        EXPECT_TRUE(seenDefault);
        const auto lines = log.collector.collected();
        if (c.logs) {
            ASSERT_EQ(lines.size(), 1);
            EXPECT_EQ(lines.first().type, c.logType);
            EXPECT_EQ(lines.first().text, QString::fromLatin1(c.logPrefix) + QStringLiteral("Body text"));
        } else {
            EXPECT_TRUE(lines.isEmpty());
        }
    }
}

TEST(MessageBoxHelpers, OwnButtonAnswer)
{
    for (const HelperCase& c : kHelpers) {
        SCOPED_TRACE(c.name);
        whenBoxShows(
            [](MessageBox* box) { box->addButton(QStringLiteral("Later"), QMessageBox::ActionRole)->click(); });
        LogCapture quiet;
        // Compared as int because the answer 1 is not one of the StandardButton enumerators.
        EXPECT_EQ(int(c.helper(nullptr, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Ok, QMessageBox::Ok)),
            c.ownButtonAnswer);
    }
}

TEST(MessageBoxHelpers, ParentDestroyedWhileWaitingEndsTheWait)
{
    auto* parent = new QWidget;
    // Deletes the parent from within the helper's wait, and the waiting box goes with it as its
    // child. The helper has to notice this and answer NoButton without using the destroyed box.
    whenBoxShows([parent](MessageBox*) { delete parent; });
    LogCapture quiet;
    EXPECT_EQ(MessageBox::question(parent, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Ok, QMessageBox::Ok),
        QMessageBox::NoButton);
}

TEST(MessageBoxLook, IconAreaSizeByIcon)
{
    struct Case
    {
        int icon;
        bool shown;
        QSize size;
    };
    // The value 7 is no known icon and has to behave like NoIcon.
    const Case cases[] = {
        {MessageBox::NoIcon, false, {}},
        {MessageBox::Information, true, {22, 22}},
        {MessageBox::Warning, true, {22, 22}},
        {MessageBox::Critical, true, {22, 22}},
        {MessageBox::Question, true, {22, 22}},
        {MessageBox::Shutdown, true, {22, 26}},
        {7, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        MessageBox box;
        box.setIcon(QMessageBox::Icon(c.icon));
        auto* pic = box.findChild<QLabel*>(QStringLiteral("lbl_pic"));
        // The box is not shown here, so isVisible() would be false in each row; isVisibleTo()
        // tells whether the label would appear along with the box.
        EXPECT_EQ(pic->isVisibleTo(&box), c.shown);
        if (c.shown) {
            // Equal minimum and maximum sizes pin the label, so a layout cannot stretch it.
            EXPECT_EQ(pic->minimumSize(), c.size);
            EXPECT_EQ(pic->maximumSize(), c.size);
        }
    }
}

struct SizingCase
{
    const char* name;
    QString text;
    bool wraps;
    bool scrolls;
};

TEST(MessageBoxLook, TextAreaFitsItsTextWithinTheLimits)
{
    // Under the offscreen platform the screen is 800 x 600: limits 400 wide, 450 high.
    const int maxWidth = std::min(500, int(0.5 * QGuiApplication::primaryScreen()->geometry().width()));
    // At 800 x 600 this is min(500, 450) = 450. On a 1920 x 1080 screen both limits would be
    // capped at 500.
    const int maxHeight = std::min(500, int(0.75 * QGuiApplication::primaryScreen()->geometry().height()));
    QStringList manyLines;
    for (int i = 0; i < 80; ++i)
        manyLines << QStringLiteral("line %1").arg(i);
    // Replacing "ww" by "w " turns 300 letters into 150 pairs, still 300 characters but with
    // places to break. The 80 lines would fit into 450 pixels only at less than 6 pixels a line,
    // so they must scroll.
    const SizingCase cases[] = {
        {"short", QStringLiteral("Saved."), false, false},
        {"long single line", QString(300, QLatin1Char('w')).replace(QLatin1String("ww"), QLatin1String("w ")), true,
            false},
        {"many lines", manyLines.join(QLatin1Char('\n')), false, true},
    };
    for (const SizingCase& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBox box;
        box.setStandardButtons(QMessageBox::Ok);
        box.setText(c.text);
        box.show();
        auto* text = box.findChild<QTextBrowser*>(QStringLiteral("txb_content"));
        EXPECT_LE(text->width(), maxWidth);
        EXPECT_GE(text->height(), 35);
        EXPECT_LE(text->height(), maxHeight);
        EXPECT_EQ(text->lineWrapMode() == QTextEdit::WidgetWidth, c.wraps);
        EXPECT_EQ(text->verticalScrollBarPolicy(), c.scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        if (c.wraps) {
            EXPECT_EQ(text->width(), maxWidth);
            // Lays out the same text in the same font at the same width, so the expected height
            // follows the font in use instead of being a fixed number.
            QTextDocument reference;
            reference.setDefaultFont(text->document()->defaultFont());
            reference.setPlainText(c.text);
            reference.setTextWidth(maxWidth);
            EXPECT_GT(text->height(), text->fontMetrics().height() * 2) << "wrapped onto several lines";
            EXPECT_NEAR(text->height(), reference.size().height(), 2) << "as high as the wrapped text";
        }
        if (c.scrolls) {
            EXPECT_EQ(text->height(), maxHeight);
        }
        if (!c.wraps && !c.scrolls) {
            EXPECT_LT(text->width(), maxWidth);
        }
    }
}

TEST(MessageBoxLook, BorderAndTranslucencyOnlyWithAnApplicationStyleSheet)
{
    struct Case
    {
        const char* name;
        QString sheet;
        bool decorated;
    };
    for (const Case& c : {Case{"no sheet", QString(), false}, Case{"sheet", QStringLiteral("QLabel{}"), true}}) {
        SCOPED_TRACE(c.name);
        // Declared before the box, so the sheet is in place when the box is built and is cleared
        // only after the box is destroyed. "QLabel{}" styles nothing; that the sheet is not empty
        // is what counts.
        StyleSheetScope scope(c.sheet);
        MessageBox box;
        box.setStandardButtons(QMessageBox::Ok);
        box.resize(300, 200);
        EXPECT_EQ(box.testAttribute(Qt::WA_TranslucentBackground), c.decorated);
        QImage image(box.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground leaves pixels transparent where the box paints
        // nothing, so alpha shows its own painting. At 300 pixels wide, x = 150 is the middle of
        // the top edge, away from the corners.
        box.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // The n = 4 outline (alpha 120) runs along y = 4, in the 5-pixel margin around the frame.
        const QColor border = image.pixelColor(150, 4);
        if (c.decorated) {
            EXPECT_GT(border.alpha(), 60);
            EXPECT_NEAR(border.red(), border.blue(), 8) << "gray";
            EXPECT_NEAR(border.red(), border.green(), 8) << "gray";
            EXPECT_LT(image.pixelColor(150, 1).alpha(), border.alpha()) << "fading outwards";
        } else {
            EXPECT_EQ(border.alpha(), 0);
        }
    }
}

TEST(MessageBoxLook, DraggingWithTheLeftButtonMovesTheBox)
{
    struct Case
    {
        const char* name;
        Qt::MouseButton button;
        QPoint moved;
    };
    for (const Case& c : {Case{"left", Qt::LeftButton, {20, 15}}, Case{"right", Qt::RightButton, {0, 0}}}) {
        SCOPED_TRACE(c.name);
        MessageBox box;
        box.move(100, 100);
        const QPoint start = box.pos();
        // The fractions show the rounding: (10.4, 9.6) becomes (10, 10), so a move to (30, 25)
        // shifts the box by (20, 15). Cutting off the fraction would give 16 down.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10.4, 9.6), c.button, c.button, Qt::NoModifier);
        QCoreApplication::sendEvent(&box, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(30, 25), Qt::NoButton, c.button, Qt::NoModifier);
        QCoreApplication::sendEvent(&box, &move);
        EXPECT_EQ(box.pos() - start, c.moved);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(30, 25), c.button, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&box, &release);
        const QPoint afterRelease = box.pos();
        // The same event again, still claiming that the button is held, so the box has to go by
        // the release it has seen.
        QCoreApplication::sendEvent(&box, &move);
        EXPECT_EQ(box.pos(), afterRelease) << "no dragging after release";
    }
}

} // namespace
