// The pendant's style sheet as the plug-in's screens and shared widgets rely on it.

#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <memory>

#include "host_style.h"
#include "installation/screen/installation_port_clash_marker.h"
#include "widgets/frameless_widget.h"
#include "widgets/message_box.h"
#include "widgets/plu_label.h"
#include "window_test_support.h"

namespace {

// Each test starts without an application style sheet and leaves none behind.
class HostStyleTest : public ::testing::Test
{
protected:
    // qApp outlives each test, so a sheet left on it would style the widgets of the next one. The
    // fixture is destroyed after a failed ASSERT too, which makes this the place to clear it.
    ~HostStyleTest() override { qApp->setStyleSheet(QString()); }

    static void useHostStyle() { HostStyle::apply(*qApp); }

    // Renders the widget off screen with grab(), so it need not be shown. A pixel counts when red
    // is above 200 and green and blue are below 80: #FF0000 counts, while white fails on green and
    // blue.
    static int redPixels(QWidget& widget)
    {
        const QImage image = widget.grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                    ++count;
            }
        return count;
    }
};

TEST_F(HostStyleTest, SheetComesFromTheResource)
{
    // Checked first because the comparison below would also hold if both sheets were empty.
    EXPECT_FALSE(HostStyle::styleSheet().isEmpty());
    useHostStyle();
    EXPECT_EQ(qApp->styleSheet(), HostStyle::styleSheet());
}

// The installation screen marks clashing ports by the border colour alone.
TEST_F(HostStyleTest, BorderColourMarksShowOnSelectorsAndFields)
{
    struct Case
    {
        const char* name;
        bool selector;
        QString ownSheet;
        bool hostSheet;
        bool red;
    };
    // The last row repeats the first without the host's sheet and expects no red: a border colour
    // shows only where another rule draws a border.
    const Case cases[] = {
        {"port clash", true, QString::fromLatin1(InstallationPortClashMarker::clashStyle), true, true},
        {"port clash cleared", true, QString::fromLatin1(InstallationPortClashMarker::clearStyle), true, false},
        {"laser port clash", true, QStringLiteral("QComboBox{border-color: #FF0000;}"), true, true},
        {"entry field", false, QStringLiteral("QLineEdit{border-color: #FF0000;}"), true, true},
        {"port clash without the host's sheet", true, QString::fromLatin1(InstallationPortClashMarker::clashStyle),
            false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each row, also to empty, or the last row would still run under the sheet of
        // the row before it.
        qApp->setStyleSheet(c.hostSheet ? HostStyle::styleSheet() : QString());
        std::unique_ptr<QWidget> field;
        if (c.selector) {
            auto* selector = new QComboBox;
            selector->addItems({QStringLiteral("DO_00"), QStringLiteral("DO_01")});
            field.reset(selector);
        } else {
            field.reset(new QLineEdit(QStringLiteral("10")));
        }
        field->resize(160, 32);
        field->setStyleSheet(c.ownSheet);
        const int red = redPixels(*field);
        // A field 160 wide and 32 high has about 2 * 160 + 2 * 30 = 380 pixels in a one-pixel
        // outline. One red edge gives at most 160 and does not pass.
        if (c.red)
            EXPECT_GT(red, field->width()) << "a red outline all round";
        else
            EXPECT_EQ(red, 0);
    }
}

TEST_F(HostStyleTest, TitleLabelsGetTheirMarkerAndOthersKeepTheirs)
{
    useHostStyle();
    struct Case
    {
        const char* objectName;
        QString formSheet;
        PluLabel::PluLabelShape shape;
    };
    // A qproperty- rule writes the property when the label is polished, and the value stays once
    // the sheet is replaced. The third row relies on that.
    const QString point = QStringLiteral("PluLabel{qproperty-shape: \"PluLabel::PluLabelShape_Left_Point\";}");
    const Case cases[] = {
        {"lbl_node_title", QString(), PluLabel::PluLabelShape_Left_Line_Right_Triangle},
        {"lbl_add_newnode_title", QString(), PluLabel::PluLabelShape_Left_Point},
        // A section title of a form keeps the form's marker, a plain label none.
        {"lbl_range_image", point, PluLabel::PluLabelShape_Left_Point},
        {"label_8", QString(), PluLabel::PluLabelShape_None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objectName);
        PluLabel label;
        // The name has to be set before the first polish: the rows without a form sheet differ in
        // nothing else.
        label.setObjectName(QString::fromLatin1(c.objectName));
        label.setStyleSheet(c.formSheet);
        // A label that is never shown is not polished by itself. Without this call the form's
        // sheet would be replaced before it had set the shape.
        label.ensurePolished();
        // Screens replace their titles' form style sheets with a plain one.
        label.setStyleSheet(QStringLiteral("QLabel{font-weight: bold; font-size: 14px; color: #212121}"));
        label.ensurePolished();
        EXPECT_EQ(label.shape(), c.shape);
    }
}

// The shared frameless windows are see-through around their panel; the panel
// itself must be painted, or their text would stand on whatever lies behind.
TEST_F(HostStyleTest, FramelessWindowsPaintAnOpaquePanel)
{
    useHostStyle();
    struct Case
    {
        const char* name;
        // Returns a new window that the caller owns, built only when its row runs and so after the
        // host's sheet is in place.
        std::function<QWidget*()> make;
        const char* panel;
        const char* picture;
    };
    const Case cases[] = {
        {"message box",
            [] {
                auto* box = new MessageBox;
                box->setWindowTitle(QStringLiteral("Title"));
                box->setText(QStringLiteral("The calibration curve was saved."));
                box->setStandardButtons(QMessageBox::Ok);
                return box;
            },
            "frm", "pendant_message_box.png"},
        {"frameless window",
            [] {
                auto* frame = new FramelessWidget;
                frame->setTitle(QStringLiteral("About"));
                frame->setCentralWidget(new QWidget);
                return frame;
            },
            "frm_frameless", "pendant_frameless_window.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> window(c.make());
        window->resize(320, 220);
        window->show();
        ASSERT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
        const QImage image = window->grab().toImage();
        // For a person to look at.
        const QString artifacts = QString::fromLocal8Bit(qgetenv("WELD_TEST_ARTIFACTS"));
        // With the variable unset or empty no picture is written. The result of save() is not
        // checked, so a failed write does not fail the test.
        if (!artifacts.isEmpty() && QDir().mkpath(artifacts))
            image.save(QDir(artifacts).filePath(QString::fromLatin1(c.picture)), "PNG");
        const auto* panel = window->findChild<QFrame*>(QString::fromLatin1(c.panel));
        ASSERT_NE(panel, nullptr);
        // Maps the panel's centre into window coordinates, which the image uses. For example, a
        // 300 by 200 panel at (10, 10) has its centre at (149, 99), which becomes (159, 109).
        const QPoint inside = panel->mapTo(window.get(), panel->rect().center());
        EXPECT_EQ(image.pixelColor(inside).alpha(), 255) << "panel painted";
        // The corner pixel stands for the margin. Any alpha below 255 passes, so a faint shadow
        // there would be accepted too.
        EXPECT_LT(image.pixelColor(0, 0).alpha(), 255) << "margin stays see-through";
    }
}

} // namespace
