// The check behind the screens test that a person reaches every control of
// a screen without scrolling: it must name a control below the view, an
// area that scrolls over nothing and a screen wider than its view, and stay
// quiet otherwise.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include <gtest/gtest.h>

#include "out_of_sight_finder.h"

namespace {

// A 400x300 window whose screen scrolls, the screen's content placed by
// hand in a 380x`contentHeight` area.
struct ScrollingScreen
{
    explicit ScrollingScreen(int contentHeight)
    {
        top.resize(400, 300);
        auto* layout = new QVBoxLayout(&top);
        layout->setContentsMargins(0, 0, 0, 0);
        area = new QScrollArea;
        area->setWidgetResizable(true);
        layout->addWidget(area);
        content = new QWidget;
        content->setMinimumSize(360, contentHeight);
        area->setWidget(content);
    }
    QStringList outOfSight()
    {
        top.show();
        QTest::qWait(10);
        return OutOfSightFinder::find(&top);
    }
    QStringList emptyScrolling()
    {
        top.show();
        QTest::qWait(10);
        return OutOfSightFinder::emptyScrolling(&top);
    }
    QStringList sidewaysScrolling()
    {
        top.show();
        QTest::qWait(10);
        return OutOfSightFinder::sidewaysScrolling(&top);
    }
    QWidget top;
    QScrollArea* area = nullptr;
    QWidget* content = nullptr;
};

TEST(OutOfSightFinder, NamesTheControlsBelowTheViewOnly)
{
    struct Case
    {
        const char* name;
        std::function<QWidget*(QWidget*)> make;
        int y;
        int findings;
    };
    const Case cases[] = {
        {"button below the view", [](QWidget* p) { return new QPushButton(QStringLiteral("+ Approach"), p); }, 700, 1},
        {"field half out of the view", [](QWidget* p) { return new QLineEdit(QStringLiteral("60"), p); }, 280, 1},
        {"selector below the view", [](QWidget* p) { return new QComboBox(p); }, 500, 1},
        {"spin box below the view, one finding", [](QWidget* p) { return new QSpinBox(p); }, 500, 1},
        {"button in sight", [](QWidget* p) { return new QPushButton(QStringLiteral("Edit Point"), p); }, 100, 0},
        {"label below the view", [](QWidget* p) { return new QLabel(QStringLiteral("note"), p); }, 700, 0},
        {"disabled button below the view",
            [](QWidget* p) {
                auto* button = new QPushButton(QStringLiteral("MoveL to Point"), p);
                button->setEnabled(false);
                return button;
            },
            700, 0},
        {"hidden button below the view",
            [](QWidget* p) {
                auto* button = new QPushButton(QStringLiteral("Rename"), p);
                button->hide();
                return button;
            },
            700, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollingScreen screen(1000);
        c.make(screen.content)->setGeometry(10, c.y, 120, 30);
        const QStringList found = screen.outOfSight();
        EXPECT_EQ(found.size(), c.findings) << found.join(QLatin1Char('\n')).toStdString();
        // Scrolled down to it, the control is in sight.
        if (c.findings > 0) {
            screen.area->verticalScrollBar()->setValue(c.y - 10);
            EXPECT_TRUE(screen.outOfSight().isEmpty()) << screen.outOfSight().join(QLatin1Char('\n')).toStdString();
        }
    }

    // The rows of a table scroll by nature.
    ScrollingScreen screen(250);
    auto* table = new QTableWidget(40, 1, screen.content);
    table->setGeometry(0, 0, 360, 250);
    for (int row = 0; row < 40; ++row)
        table->setCellWidget(row, 0, new QPushButton(QStringLiteral("row %1").arg(row)));
    EXPECT_TRUE(screen.outOfSight().isEmpty()) << screen.outOfSight().join(QLatin1Char('\n')).toStdString();
}

TEST(OutOfSightFinder, NamesAnAreaThatScrollsOverNothing)
{
    ScrollingScreen empty(1000);
    (new QLabel(QStringLiteral("Weld patterns"), empty.content))->setGeometry(10, 10, 200, 30);
    // A bare page stretched to fill shows nothing.
    (new QWidget(empty.content))->setGeometry(0, 40, 360, 960);
    EXPECT_EQ(empty.emptyScrolling().size(), 1);

    ScrollingScreen tall(1000);
    (new QLabel(QStringLiteral("Weld patterns"), tall.content))->setGeometry(10, 10, 200, 30);
    (new QLabel(QStringLiteral("Transition speed"), tall.content))->setGeometry(10, 900, 200, 30);
    EXPECT_TRUE(tall.emptyScrolling().isEmpty()) << tall.emptyScrolling().join(QLatin1Char('\n')).toStdString();

    ScrollingScreen fits(100);
    (new QLabel(QStringLiteral("Weld patterns"), fits.content))->setGeometry(10, 10, 200, 30);
    EXPECT_TRUE(fits.emptyScrolling().isEmpty());
}

// A screen 20 px wider than its view must be scrolled sideways: named. A
// table's columns scroll sideways by nature and are left alone.
TEST(OutOfSightFinder, NamesAScreenWiderThanItsView)
{
    ScrollingScreen wide(250);
    wide.top.show();
    QTest::qWait(10);
    wide.content->setMinimumWidth(wide.area->viewport()->width() + 20);
    const QStringList found = wide.sidewaysScrolling();
    ASSERT_EQ(found.size(), 1) << found.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(found.first().contains(QStringLiteral("20 px"))) << found.first().toStdString();

    ScrollingScreen fits(250);
    auto* table = new QTableWidget(3, 8, fits.content);
    table->setGeometry(0, 0, 200, 120);
    EXPECT_TRUE(fits.sidewaysScrolling().isEmpty()) << fits.sidewaysScrolling().join(QLatin1Char('\n')).toStdString();
}

} // namespace
