// The check behind the screens test: it must name what is cut off and stay
// quiet about a form whose layout gives every text its room.

#include <QCheckBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "clipped_text_finder.h"

namespace {

// A screen of 400x300 with one widget placed by hand, as forms without a
// layout place theirs.
struct Screen
{
    // The size is fixed here because the cases below place their widgets by absolute coordinates
    // within it.
    Screen() { top.resize(400, 300); }
    QStringList findings()
    {
        top.show();
        // Lets the event loop handle the show and layout events, so that the finder sees final
        // geometry. Calling findings again after a change is fine: show does nothing on a visible
        // widget.
        QTest::qWait(10);
        return ClippedTextFinder::find(&top);
    }
    QWidget top;
};

// Each case puts a single fault on a fresh screen and expects exactly one finding, so a fault that
// is missed fails as surely as one that is named twice.
TEST(ClippedTextFinder, NamesWhatIsCutOff)
{
    struct Case
    {
        const char* name;
        std::function<void(QWidget*)> place;
    };
    const Case cases[] = {
        {"label narrower than its text",
            [](QWidget* top) {
                auto* label = new QLabel(QStringLiteral("Front gas supply time"), top);
                label->setGeometry(10, 10, 40, 30);
            }},
        {"label lower than its text",
            [](QWidget* top) {
                auto* label = new QLabel(QStringLiteral("Where the arc starts"), top);
                label->setGeometry(10, 10, 300, 6);
            }},
        {"radio squeezed to a strip",
            [](QWidget* top) {
                auto* radio = new QRadioButton(QStringLiteral("Unconstrained"), top);
                radio->setGeometry(10, 10, 200, 4);
            }},
        {"radio half above its parent",
            [](QWidget* top) {
                auto* box = new QWidget(top);
                box->setGeometry(0, 50, 300, 40);
                auto* radio = new QRadioButton(QStringLiteral("Fixed"), box);
                // The box lies wholly inside the screen, so only the box can cut the radio: of its
                // 30 px, the 15 above the box's top edge are lost.
                radio->setGeometry(0, -15, 200, 30);
            }},
        {"check box narrower than its text",
            [](QWidget* top) {
                auto* check = new QCheckBox(QStringLiteral("Imitate run"), top);
                check->setGeometry(10, 10, 40, 30);
            }},
        {"button whose underscores fall below it",
            [](QWidget* top) {
                auto* button = new QPushButton(QStringLiteral("Arc_on_params"), top);
                button->setFlat(true);
                button->setStyleSheet(QStringLiteral("QPushButton{border:0;padding:0;}"));
                // The ascent reaches down to the baseline only. Underscores are drawn below it,
                // and with no border or padding the button has no spare height to show them in.
                const int height = button->fontMetrics().ascent();
                button->setGeometry(10, 10, 300, height);
            }},
        {"field scrolling its value out of sight",
            [](QWidget* top) {
                auto* edit = new QLineEdit(QStringLiteral("9.84252"), top);
                edit->setGeometry(10, 10, 40, 30);
            }},
        {"picture larger than its label",
            [](QWidget* top) {
                auto* label = new QLabel(top);
                // 157 px of picture in a label 120 px wide loses 37 px; the height of 141 is the
                // same in both, so the fault is in the width alone.
                QPixmap picture(157, 141);
                picture.fill(Qt::red);
                label->setPixmap(picture);
                label->setGeometry(10, 10, 120, 141);
            }},
        {"table that never scrolls with a column off",
            [](QWidget* top) {
                auto* table = new QTableWidget(1, 6, top);
                table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                // Six columns of 80 px need 480 px and the table has 400. With the scroll bar
                // switched off the last column cannot be reached.
                table->horizontalHeader()->setDefaultSectionSize(80);
                table->setGeometry(0, 0, 400, 100);
            }},
        // Sized for its text unchecked; checked, its border takes the room
        // of the last letter.
        {"checked button whose checked style cuts its text",
            [](QWidget* top) {
                auto* button = new QPushButton(QStringLiteral("Communicate Config"), top);
                button->setCheckable(true);
                button->setStyleSheet(
                    QStringLiteral("QPushButton{border:0;padding:0;}QPushButton:checked{border:4px solid red;}"));
                // The size hint must be taken before setChecked, while the style has no border.
                // Checking then adds 4 px on each side, and the text is left 8 px short. Taken
                // afterwards, the hint would include the border and nothing would be cut.
                button->setGeometry(QRect(QPoint(10, 10), button->sizeHint()));
                button->setChecked(true);
            }},
        // As wide as its text, its ends rounded: the last letter runs into
        // the rounded end, white on white beyond it.
        {"checked pill whose last letter runs into its rounded end",
            [](QWidget* top) {
                auto* button = new QPushButton(QStringLiteral("Communicate Config"), top);
                button->setCheckable(true);
                button->setStyleSheet(
                    QStringLiteral("QPushButton{background:#FFFFFF;color:#FF7400;border:1px solid #FFFFFF;}"
                                   "QPushButton:checked{background:#FF7400;color:#FFFFFF;border:1px solid "
                                   "#FF7400;border-radius:14px;}"));
                // A height of 28 px with a radius of 14 px makes each end a half circle once
                // checked, while the width is still the one hinted for the unchecked style with
                // its square corners.
                button->setGeometry(10, 10, button->sizeHint().width(), 28);
                button->setChecked(true);
            }},
        {"word-wrapped label whose colon stands on a line of its own",
            [](QWidget* top) {
                auto* label = new QLabel(QStringLiteral("Welding Machine Type :"), top);
                label->setWordWrap(true);
                // Room for the three words and 2 px more, but not for the space and the colon,
                // which therefore wrap to a second line.
                const int width = label->fontMetrics().horizontalAdvance(QStringLiteral("Welding Machine Type")) + 2;
                // heightForWidth gives both lines their room, so the lone colon is the only fault
                // and not a cut in height.
                label->setGeometry(10, 10, width, label->heightForWidth(width));
            }},
        {"cell narrower than its value",
            [](QWidget* top) {
                auto* table = new QTableWidget(1, 1, top);
                table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("-1234.567890")));
                // The table itself is wide enough; just the column, at 30 px, is too narrow for
                // the twelve characters of the value.
                table->setColumnWidth(0, 30);
                table->setGeometry(0, 0, 400, 100);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew in every round: the widget a case places is a child of this screen and is
        // deleted with it, so no fault carries over to the next case.
        Screen screen;
        c.place(&screen.top);
        // The findings are printed on failure, and the trace above adds the name of the case.
        EXPECT_EQ(screen.findings().size(), 1) << screen.findings().join(QLatin1Char('\n')).toStdString();
    }
}

TEST(ClippedTextFinder, QuietAboutALaidOutFormAndWhatIsHidden)
{
    Screen screen;
    // The layout belongs to the screen, so every widget added as a row becomes the screen's child
    // and needs no parent when it is made.
    auto* form = new QFormLayout(&screen.top);
    form->addRow(QStringLiteral("Speed:"), new QLineEdit(QStringLiteral("9.84252")));
    form->addRow(new QRadioButton(QStringLiteral("Unconstrained")));
    form->addRow(new QPushButton(QStringLiteral("Arc_on_params")));
    auto* table = new QTableWidget(1, 6);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Six columns of 120 px make 720 px, more than the 400 px screen can show. It must not be
    // reported, since the scroll bar can bring the rest into view.
    table->horizontalHeader()->setDefaultSectionSize(120);
    form->addRow(table); // made to scroll sideways
    auto* hidden = new QLabel(QStringLiteral("Waypoint is not reachable need to be reset!"));
    // Far too narrow for its text on purpose: the label would be a finding if it were visible.
    hidden->setMaximumWidth(10);
    form->addRow(hidden);
    hidden->hide();
    EXPECT_TRUE(screen.findings().isEmpty()) << screen.findings().join(QLatin1Char('\n')).toStdString();
    // Shows that the silence above came from the label being hidden and not from its text fitting;
    // hiding it again must bring the silence back.
    hidden->show();
    EXPECT_EQ(screen.findings().size(), 1) << "the hidden label was not looked at once shown";
    hidden->hide();
    EXPECT_TRUE(screen.findings().isEmpty()) << screen.findings().join(QLatin1Char('\n')).toStdString();
}

// A wrapped label whose colon stays on the line of its last word, a button
// checked within its room and a pill whose text keeps clear of its rounded
// ends are whole.
TEST(ClippedTextFinder, QuietAboutAColonKeptWithItsWordAndCheckedButtonsWithRoom)
{
    Screen screen;
    auto* label = new QLabel(QStringLiteral("Welding Machine Type :"), &screen.top);
    label->setWordWrap(true);
    // "Welding Machine" on the first line, "Type :" on the second.
    const int width = label->fontMetrics().horizontalAdvance(QStringLiteral("Welding Machine")) + 2;
    label->setGeometry(10, 10, width, label->heightForWidth(width));
    auto* button = new QPushButton(QStringLiteral("Communicate Config"), &screen.top);
    button->setCheckable(true);
    // The border is the same in both states, so the size hint taken unchecked already holds the 8
    // px that the checked style needs.
    button->setStyleSheet(
        QStringLiteral("QPushButton{border:4px solid red;}QPushButton:checked{border:4px solid red;}"));
    button->setGeometry(QRect(QPoint(10, 100), button->sizeHint()));
    button->setChecked(true);
    auto* pill = new QPushButton(QStringLiteral("Communicate Config"), &screen.top);
    pill->setCheckable(true);
    // The 10 px of padding on the left and right is what sets this pill apart from the failing one
    // above: it widens the hint and holds the text away from the rounded ends.
    pill->setStyleSheet(QStringLiteral(
        "QPushButton{background:#FFFFFF;color:#FF7400;border:1px solid #FFFFFF;padding:0px 10px;}"
        "QPushButton:checked{background:#FF7400;color:#FFFFFF;border:1px solid #FF7400;border-radius:14px;}"));
    pill->setGeometry(10, 150, pill->sizeHint().width(), 28);
    pill->setChecked(true);
    // All three widgets share one screen, so a single false finding on any of them fails the test
    // and is printed.
    EXPECT_TRUE(screen.findings().isEmpty()) << screen.findings().join(QLatin1Char('\n')).toStdString();
}

} // namespace
