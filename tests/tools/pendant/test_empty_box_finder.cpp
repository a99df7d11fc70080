// The check behind the screens test that a screen shows no empty box: it
// must name a drawn frame whose widgets are all hidden, and stay quiet about
// a frame that shows something, draws nothing, or never held a widget.

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <functional>

#include <gtest/gtest.h>

#include "empty_box_finder.h"

namespace {

// A rounded white box with a border on the grey screen, as the move-type
// choice of the point screens is drawn.
const char* const kBox = "QFrame{border-radius: 15px;border: 1px solid rgba(84,87,92,0.4);background-color: #FFFFFF;}";

QFrame* frameWithButtons(QWidget* screen, const char* sheet, int buttons, bool hideThem)
{
    auto* frame = new QFrame(screen);
    frame->setObjectName(QStringLiteral("frm_move_type_select"));
    frame->setStyleSheet(QString::fromLatin1(sheet));
    frame->setGeometry(300, 10, 200, 30);
    auto* layout = new QHBoxLayout(frame);
    for (int i = 0; i < buttons; ++i) {
        auto* button = new QPushButton(QStringLiteral("MoveL"), frame);
        layout->addWidget(button);
        button->setVisible(!hideThem);
    }
    return frame;
}

TEST(EmptyBoxFinder, NamesADrawnFrameWithNothingShownInIt)
{
    struct Case
    {
        const char* name;
        std::function<void(QWidget*)> place;
        int findings;
    };
    const Case cases[] = {
        {"box whose buttons are all hidden", [](QWidget* s) { frameWithButtons(s, kBox, 3, true); }, 1},
        {"box with its buttons shown", [](QWidget* s) { frameWithButtons(s, kBox, 3, false); }, 0},
        {"box hidden with its buttons", [](QWidget* s) { frameWithButtons(s, kBox, 3, true)->hide(); }, 0},
        {"frame that draws nothing, buttons hidden",
            [](QWidget* s) { frameWithButtons(s, "QFrame{border: none; background: transparent;}", 2, true); }, 0},
        {"box that never held a widget (a divider)", [](QWidget* s) { frameWithButtons(s, kBox, 0, true); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget screen;
        screen.setStyleSheet(QStringLiteral("QWidget#screen{background-color: #F4F4F4;}"));
        screen.setObjectName(QStringLiteral("screen"));
        screen.resize(520, 200);
        c.place(&screen);
        screen.show();
        QTest::qWait(10);
        const QStringList found = EmptyBoxFinder::find(&screen);
        EXPECT_EQ(found.size(), c.findings) << found.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
