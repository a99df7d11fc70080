/*
 * Checks the markers of PluLabel by rendering the label into an image and reading pixels. The
 * fixture's label shows black text on white, so the column where dark pixels begin tells how far
 * the text was moved. What the font itself adds to that column is measured on a second, unmarked
 * label and taken into account, which keeps the expectations independent of the installed font.
 * The later tests reach the same settings through style sheets, properties and their change
 * signals.
 */
#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <functional>

#include <gtest/gtest.h>

#include "widgets/plu_label.h"

namespace {

// The colours expected before any property is set. The bar and the dot share a value but have
// separate properties.
const QColor kTriangle(241, 136, 25);
const QColor kLeftLine(255, 129, 0);
const QColor kBand(255, 234, 210);
const QColor kDot(255, 129, 0);

struct LabelFixture : ::testing::Test
{
    LabelFixture()
    {
        QFont font = label.font();
        // A size in pixels does not depend on the screen's resolution, as a size in points would.
        // The upright strokes of "IIII" give the text a clear left edge.
        font.setPixelSize(16);
        label.setFont(font);
        label.setText(QStringLiteral("IIII"));
        label.resize(200, 30);
        QPalette palette = label.palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        label.setPalette(palette);
    }

    QImage paint()
    {
        QImage image(label.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        // Empty flags leave out the window background, so the white fill stays wherever the label
        // paints nothing.
        label.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    }

    // Left-most column holding text ink (dark pixels); the markers are never dark.
    static int firstInkColumn(const QImage& image)
    {
        // Going column by column makes the first hit the left-most one.
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y) {
                const QColor c = image.pixelColor(x, y);
                // All three channels must be low: the triangle colour (241, 136, 25) has a blue of
                // 25 but fails on red.
                if (c.red() < 90 && c.green() < 90 && c.blue() < 90)
                    return x;
            }
        // No ink at all; the -1 then fails a check such as "at least 5".
        return -1;
    }

    int fh() const { return label.fontMetrics().height(); }

    // Where the text starts when no marker is drawn: offset 5 plus the glyph's own bearing.
    int bearing()
    {
        // A fresh label is needed because the fixture's one keeps the offset of its last marker.
        // Ink starting at column 6 gives a bearing of 1.
        PluLabel plain;
        plain.setFont(label.font());
        plain.setText(label.text());
        plain.resize(label.size());
        plain.setPalette(label.palette());
        QImage image(plain.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        plain.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return firstInkColumn(image) - 5;
    }

    PluLabel label;
};

TEST_F(LabelFixture, DefaultShapePaintsOnlyTextFiveFromTheLeft)
{
    EXPECT_EQ(label.shape(), PluLabel::PluLabelShape_None);
    const QImage image = paint();
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < image.height(); ++y)
            ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
    EXPECT_GE(firstInkColumn(image), 5);
    // Leaves up to two pixels for the glyph's bearing.
    EXPECT_LE(firstInkColumn(image), 7);
}

// Offset and probe are functions because they depend on the font height, which is known only at
// run time.
struct MarkerCase
{
    const char* name;
    PluLabel::PluLabelShape shape;
    std::function<int(int fh)> textOffset;
    // A pixel well inside the marker and the colour it must have.
    std::function<QPoint(int fh, QSize size)> probe;
    QColor colour;
};

TEST_F(LabelFixture, EachMarkerPaintsItsShapeAndMovesTheTextRightOfIt)
{
    // With a font height of 20 the text offsets are 8 + 5 = 13 for the triangle, 4 + 5 = 9 for bar
    // and band, and 15 for the dot. The band is then probed at x = 200 - 8 - 3 = 189. Bar and band
    // are two parts of one shape, hence two rows.
    const MarkerCase cases[] = {
        {"corner triangle", PluLabel::PluLabelShape_Triangle_Left_Top, [](int fh) { return int(fh * 0.42) + 5; },
            [](int, QSize) { return QPoint(1, 1); }, kTriangle},
        {"bar", PluLabel::PluLabelShape_Left_Line_Right_Triangle, [](int fh) { return int(fh * 0.23) + 5; },
            [](int fh, QSize s) { return QPoint(int(fh * 0.23) - 1, s.height() - 2); }, kLeftLine},
        {"arrow band", PluLabel::PluLabelShape_Left_Line_Right_Triangle, [](int fh) { return int(fh * 0.23) + 5; },
            [](int fh, QSize s) { return QPoint(s.width() - int(fh * 0.42) - 3, 2); }, kBand},
        {"dot", PluLabel::PluLabelShape_Left_Point, [](int) { return 15; },
            [](int, QSize s) { return QPoint(7, s.height() / 2); }, kDot},
    };
    const int glyphBearing = bearing();
    // The rows share one label, so each shape must also replace the offset left by the one before.
    for (const MarkerCase& c : cases) {
        SCOPED_TRACE(c.name);
        label.set_shape(c.shape);
        const QImage image = paint();
        EXPECT_EQ(image.pixelColor(c.probe(fh(), label.size())), c.colour);
        EXPECT_NEAR(firstInkColumn(image), c.textOffset(fh()) + glyphBearing, 1);
    }
}

TEST_F(LabelFixture, ArrowBandEndsInAPointAtTheRightEdge)
{
    label.set_shape(PluLabel::PluLabelShape_Left_Line_Right_Triangle);
    const QImage image = paint();
    const int right = label.width() - 1;
    // At 200 x 30 this probes x = 198: band colour at half height, white in the top and bottom
    // rows, where the point has already narrowed.
    EXPECT_EQ(image.pixelColor(right - 1, label.height() / 2), kBand);
    EXPECT_EQ(image.pixelColor(right - 1, 0), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(right - 1, label.height() - 1), QColor(Qt::white));
}

TEST_F(LabelFixture, ShapeBackToNoneKeepsTheLastMarkersTextOffset)
{
    const int glyphBearing = bearing();
    label.set_shape(PluLabel::PluLabelShape_Left_Point);
    // The image is not needed; the dot is painted once so that its offset of 15 has been in use
    // before the shape goes back to None.
    paint();
    label.set_shape(PluLabel::PluLabelShape_None);
    const QImage image = paint();
    EXPECT_EQ(image.pixelColor(7, label.height() / 2), QColor(Qt::white)) << "no dot any more";
    EXPECT_NEAR(firstInkColumn(image), 15 + glyphBearing, 1);
}

TEST_F(LabelFixture, StyleSheetChoosesTheMarkerByName)
{
    // Qt's style-sheet parser drops a bare "A::B" value, so forms quote the qualified name.
    const char* sheets[] = {
        "PluLabel{qproperty-shape: \"PluLabel::PluLabelShape_Left_Line_Right_Triangle\";}",
        "PluLabel{qproperty-shape: PluLabelShape_Left_Line_Right_Triangle;}",
    };
    for (const char* sheet : sheets) {
        SCOPED_TRACE(sheet);
        PluLabel styled;
        styled.setStyleSheet(QString::fromLatin1(sheet));
        // Qt applies qproperty values when a widget is polished, which otherwise waits until it is
        // shown.
        styled.ensurePolished();
        EXPECT_EQ(styled.shape(), PluLabel::PluLabelShape_Left_Line_Right_Triangle);
    }
}

TEST_F(LabelFixture, ColourPropertiesRepaintTheirMarker)
{
    label.setProperty("shape", int(PluLabel::PluLabelShape_Left_Point));
    label.setProperty("shape_left_point_color", QBrush(Qt::blue));
    EXPECT_EQ(paint().pixelColor(7, label.height() / 2), QColor(Qt::blue));

    label.setProperty("shape", int(PluLabel::PluLabelShape_Triangle_Left_Top));
    label.setProperty("shape_triangle_left_top_color", QBrush(Qt::green));
    EXPECT_EQ(paint().pixelColor(1, 1), QColor(Qt::green));
}

TEST_F(LabelFixture, EveryWriterEmitsItsOwnSignal)
{
    struct Case
    {
        const char* property;
        QVariant value;
        const char* signal;
    };
    // The SIGNAL() strings let the signal be a column of the table, next to the property's name.
    const Case cases[] = {
        {"shape", int(PluLabel::PluLabelShape_Left_Point), SIGNAL(sig_shape_changed())},
        {"shape_triangle_left_top_color", QBrush(Qt::red), SIGNAL(sig_shape_triangle_left_top_color_changed())},
        {"shape_left_line_color", QBrush(Qt::red), SIGNAL(sig_shape_left_line_color_changed())},
        {"shape_right_triangle_color", QBrush(Qt::red), SIGNAL(sig_shape_right_triangle_color_changed())},
        {"shape_left_point_color", QBrush(Qt::red), SIGNAL(sig_shape_left_point_color_changed())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        QSignalSpy own(&label, c.signal);
        QSignalSpy shapeSignal(&label, SIGNAL(sig_shape_changed()));
        // setProperty() returns false for a name that is not a declared property, so a misspelt
        // row stops here.
        ASSERT_TRUE(label.setProperty(c.property, c.value));
        EXPECT_EQ(own.count(), 1);
        // In the "shape" row both spies watch the same signal, so expecting no shape signal makes
        // sense only for the colours.
        if (QByteArray(c.property) != "shape") {
            EXPECT_EQ(shapeSignal.count(), 0);
        }
        EXPECT_EQ(label.property(c.property), c.value);
    }
}

} // namespace
