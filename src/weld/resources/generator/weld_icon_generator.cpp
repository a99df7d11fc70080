// Draws the plug-in's icons into a folder: weld_icon_generator <folder>.
// The pictures are committed; run this again only to change them. Each is a
// plain line drawing in a handful of colours, saved as an indexed PNG, so the
// images stay small.
#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Antialiasing blends these with the white or clear background, so a picture holds more shades
// than the few named here. The plates and beads add two pale fills of their own.
const QColor kOrange(240, 140, 0);
const QColor kGreen(46, 173, 75);
const QColor kRed(224, 56, 62);
const QColor kBlue(47, 111, 208);
const QColor kGrey(128, 128, 128);
const QColor kLight(215, 215, 215);
const QColor kDark(40, 40, 40);

using Draw = std::function<void(QPainter&, double w, double h)>;

// One row of the table that icons() builds. main creates an image of this size, runs draw on it
// once and saves it under name in the target folder.
struct Icon
{
    QString name;
    int width;
    int height;
    bool opaque; // diagrams on white; small button icons on a clear background
    // Gets the pixel size again and places its shapes mostly as fractions of it, so one drawing
    // serves several sizes.
    Draw draw;
};

// Round caps reach half the pen width past each end of a line, so strokes that meet at a point
// join without a notch.
QPen pen(const QColor& color, double width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen p(color, width, style, Qt::RoundCap, Qt::RoundJoin);
    return p;
}

// Writes one line of text centred vertically on the point. The alignment says which part of the
// text sits at the point: its left end, its right end or its middle.
void text(QPainter& p, const QPointF& at, const QString& s, double size, const QColor& color = kDark,
    Qt::Alignment align = Qt::AlignCenter)
{
    QFont font("DejaVu Sans");
    // The size loses its fraction, so 17.91 becomes 17 pixels. The floor of 6 also keeps the value
    // positive, which setPixelSize needs.
    font.setPixelSize(qMax(6, int(size)));
    p.setFont(font);
    p.setPen(color);
    // The box is far wider than the labels, so it only anchors them. Moving its left or right edge
    // to the point keeps the width of 2000 and lets the alignment flag do the rest.
    QRectF box(at.x() - 1000, at.y() - size, 2000, 2 * size);
    int flags = Qt::AlignVCenter;
    if (align & Qt::AlignLeft) {
        box.moveLeft(at.x());
        flags |= Qt::AlignLeft;
    } else if (align & Qt::AlignRight) {
        box.moveRight(at.x());
        flags |= Qt::AlignRight;
    } else {
        flags |= Qt::AlignHCenter;
    }
    p.drawText(box, flags, s);
}

// Draws the shaft, then a filled head at the target and, if asked, one at the start too. It leaves
// its pen set and the brush empty.
void arrow(QPainter& p, QPointF from, QPointF to, const QColor& color, double width, bool bothEnds = false)
{
    p.setPen(pen(color, width));
    p.drawLine(from, to);
    auto head = [&](QPointF tip, QPointF tail) {
        // The angle runs from tail to tip, and the two rear corners lie back from the tip, 0.4
        // radians to each side. For a level arrow of width 1 the size is 8, so they sit about 7.4
        // behind the tip and 3.1 above and below it.
        const double angle = qAtan2(tip.y() - tail.y(), tip.x() - tail.x());
        // The constant 4 keeps the head visible on very thin arrows, where a multiple of the width
        // alone would nearly vanish.
        const double size = width * 4 + 4;
        QPolygonF triangle;
        triangle << tip << tip - QPointF(size * qCos(angle - 0.4), size * qSin(angle - 0.4))
                 << tip - QPointF(size * qCos(angle + 0.4), size * qSin(angle + 0.4));
        p.setBrush(color);
        p.drawPolygon(triangle);
        // Without this reset, outlines drawn later, such as the inset box of a weave, would be
        // filled with the arrow's colour.
        p.setBrush(Qt::NoBrush);
    };
    head(to, from);
    if (bothEnds)
        head(from, to);
}

// Drawn without an outline so that the radius is exact. The painter is left with no pen, so a
// caller must set one before it draws lines again.
void dot(QPainter& p, QPointF at, double r, const QColor& color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(at, r, r);
    p.setBrush(Qt::NoBrush);
}

// ---- weave diagrams -------------------------------------------------------

/// A weave pattern along the seam with its dimensions labelled.
void weave(QPainter& p, double w, double h, bool crescent, int periods, bool labels, bool inset)
{
    // One hundredth of the shorter side; line widths, text and gaps are multiples of it. For 1640
    // by 680 it is 6.8.
    const double unit = qMin(w, h) / 100.0;
    // With an inset the weave stops at 72% of the width, which leaves room for the box that starts
    // at 77%.
    const double left = w * 0.12, right = w * (inset ? 0.72 : 0.9);
    // The weave is flatter when labelled, to leave space above and below it for the text.
    const double mid = h * 0.5, amp = h * (labels ? 0.22 : 0.32);
    // Length of one full period. At 800 wide with an inset and 3 periods, left is 96, right is 576
    // and the step is 160.
    const double step = (right - left) / periods;

    p.setPen(pen(kLight, unit * 0.6, Qt::DashLine));
    p.drawLine(QPointF(left - unit * 4, mid), QPointF(right + unit * 4, mid));

    QPainterPath path(QPointF(left, mid - amp));
    // Each pass draws half a period. Even passes go from the upper edge to the lower one and odd
    // passes go back, since y grows downwards. In the 800 by 800 case the path runs through (96,
    // 224), (176, 576) and (256, 224).
    for (int i = 0; i < periods * 2; ++i) {
        const double x0 = left + i * step / 2;
        const double y0 = (i % 2 == 0) ? mid - amp : mid + amp;
        const double x1 = x0 + step / 2;
        const double y1 = (i % 2 == 0) ? mid + amp : mid - amp;
        if (crescent) {
            // Each stroke bows forward: the crescent shape.
            path.quadTo(QPointF(x0 + step * 0.9, mid), QPointF(x1, y1));
        } else {
            // A short flat run at the edge comes before each crossing, 12.8 pixels for a step of
            // 160. Both control points lie level with their ends, so the curve leaves and meets
            // the edges flat and the strokes join without a corner.
            const double dwell = step * 0.08;
            path.lineTo(QPointF(x0 + dwell, y0));
            path.cubicTo(QPointF(x0 + step * 0.25, y0), QPointF(x1 - step * 0.25 + dwell, y1), QPointF(x1, y1));
        }
    }
    p.setPen(pen(kOrange, unit * 1.2));
    p.drawPath(path);

    // This return skips the inset box as well, so an inset needs labels to appear; the table asks
    // for one only together with labels.
    if (!labels)
        return;
    const double size = unit * 4.2;
    // Amplitude: from the seam to one edge of the weave.
    arrow(p, QPointF(left - unit * 6, mid), QPointF(left - unit * 6, mid - amp), kDark, unit * 0.5, true);
    text(p, QPointF(left - unit * 7, mid - amp / 2), "Amplitude", size, kDark, Qt::AlignRight);
    // Step: one weave period along the seam.
    const double top = mid - amp - unit * 8;
    arrow(p, QPointF(left, top), QPointF(left + step, top), kDark, unit * 0.5, true);
    text(p, QPointF(left + step / 2, top - size), "Step", size);
    if (crescent) {
        const double bow = left + step / 2 + step * 0.45;
        arrow(p, QPointF(left + step / 2, mid), QPointF(bow, mid), kDark, unit * 0.5, true);
        text(p, QPointF(bow + unit * 2, mid + size * 1.4), "Arc depth", size, kDark, Qt::AlignLeft);
    }
    // The dots sit where strokes end: the second stroke reaches the upper edge after one step, the
    // third the lower edge after one and a half. This needs at least two periods, the fewest the
    // table uses.
    dot(p, QPointF(left + step, mid - amp), unit * 1.4, kDark);
    text(p, QPointF(left + step, mid - amp - size * 1.2), "Left dwell", size);
    dot(p, QPointF(left + step * 1.5, mid + amp), unit * 1.4, kDark);
    text(p, QPointF(left + step * 1.5, mid + amp + size * 1.4), "Right dwell", size);

    // Two arrows leave the centre of the box in opposite directions and stop three units short of
    // its sides. Each label shares the colour of its arrow, which is what ties the two together.
    if (inset) {
        const QRectF box(w * 0.77, h * 0.3, w * 0.2, h * 0.4);
        p.setPen(pen(kGrey, unit * 0.4));
        p.drawRect(box);
        arrow(p, QPointF(box.center().x(), box.center().y()), QPointF(box.right() - unit * 3, box.center().y()),
            kOrange, unit * 0.6);
        arrow(p, QPointF(box.center().x(), box.center().y()), QPointF(box.left() + unit * 3, box.center().y()), kBlue,
            unit * 0.6);
        text(p, QPointF(box.center().x(), box.top() + size * 1.3), "Right", size * 0.9, kOrange);
        text(p, QPointF(box.center().x(), box.bottom() - size * 1.3), "Left", size * 0.9, kBlue);
    }
}

// ---- seam sketches ---------------------------------------------------------

void plate(QPainter& p, double w, double h)
{
    QPolygonF top;
    // The lower edge is shifted right by 30% of the width, so the plate looks like a flat surface
    // seen at a slant.
    top << QPointF(w * 0.08, h * 0.62) << QPointF(w * 0.62, h * 0.62) << QPointF(w * 0.92, h * 0.86)
        << QPointF(w * 0.38, h * 0.86);
    // Below a width of 200 the division gives less than one pixel, for example 0.9 at 180, so the
    // floor takes over.
    p.setPen(pen(kGrey, qMax(1.0, w / 200)));
    p.setBrush(QColor(238, 238, 238));
    p.drawPolygon(top);
    p.setBrush(Qt::NoBrush);
}

// Draws the torch upright above the origin, after moving the origin to the tip and turning about
// it. A positive angle leans the body to the right, a negative one to the left; save and restore
// keep the move and turn from reaching later drawing.
void torch(QPainter& p, QPointF tip, double length, double angleDegrees)
{
    p.save();
    p.translate(tip);
    p.rotate(angleDegrees);
    const double width = length * 0.18;
    p.setPen(pen(kDark, qMax(1.0, length / 60)));
    p.setBrush(kGrey);
    // All heights are negative because the body stands above the tip. For a length of 100 the body
    // spans 100 to 30 above it, and the nozzle narrows from 18 to 7.2 wide and ends 5 short of the
    // tip.
    p.drawRect(QRectF(-width / 2, -length, width, length * 0.7));
    p.setBrush(kLight);
    QPolygonF nozzle;
    nozzle << QPointF(-width / 2, -length * 0.3) << QPointF(width / 2, -length * 0.3)
           << QPointF(width * 0.2, -length * 0.05) << QPointF(-width * 0.2, -length * 0.05);
    p.drawPolygon(nozzle);
    p.setBrush(Qt::NoBrush);
    p.restore();
}

// The start dot is black while the caller picks the colour of the end dot. The plate has to come
// first, as the seam, dots and torch are painted over it.
void linearSeam(QPainter& p, double w, double h, const QColor& end, bool torchAtEnd, bool direction)
{
    const double unit = qMin(w, h) / 100.0;
    plate(p, w, h);
    const QPointF a(w * 0.25, h * 0.74), b(w * 0.72, h * 0.74);
    p.setPen(pen(kOrange, unit * 1.6));
    p.drawLine(a, b);
    dot(p, a, unit * 3, kDark);
    dot(p, b, unit * 3, end);
    torch(p, torchAtEnd ? b : a, h * 0.5, 25);
    if (direction) {
        arrow(p, QPointF(w * 0.3, h * 0.93), QPointF(w * 0.7, h * 0.93), kBlue, unit * 0.8);
        // The label sits just above the arrow: at 578 by 398 its centre is at about 354 and the
        // arrow at about 370.
        text(p, QPointF(w * 0.5, h * 0.97 - unit * 8), "Welding direction", unit * 4.5, kBlue);
    }
}

// The curve is a parabola that meets the via point halfway along. With a (22, 80), via (50, 64)
// and b (78, 80) the control point is (50, 48), and (a + 2 * control + b) / 4 gives (50, 64)
// again.
QPainterPath arcThrough(QPointF a, QPointF via, QPointF b)
{
    QPainterPath path(a);
    // A quadratic curve through the via point: its control point lies twice as
    // far from the chord's middle.
    const QPointF control = via * 2 - (a + b) / 2;
    path.quadTo(control, b);
    return path;
}

// The curved counterpart of linearSeam, with a coloured via point between the ends. The torch, if
// wanted, stands at the start.
void circularSeam(QPainter& p, double w, double h, const QColor& via, const QColor& end, bool withTorch, bool direction)
{
    const double unit = qMin(w, h) / 100.0;
    plate(p, w, h);
    const QPointF a(w * 0.22, h * 0.8), v(w * 0.5, h * 0.64), b(w * 0.78, h * 0.8);
    p.setPen(pen(kOrange, unit * 1.6));
    p.drawPath(arcThrough(a, v, b));
    dot(p, a, unit * 3, kDark);
    dot(p, v, unit * 3, via);
    dot(p, b, unit * 3, end);
    if (withTorch)
        torch(p, a, h * 0.5, 20);
    if (direction) {
        arrow(p, QPointF(w * 0.35, h * 0.95), QPointF(w * 0.65, h * 0.95), kBlue, unit * 0.8);
        text(p, QPointF(w * 0.5, h * 0.95 - unit * 7), "Welding direction", unit * 4.5, kBlue);
    }
}

/// A segment's start point in black and its taught points, green or red.
void pointState(QPainter& p, double w, double h, bool circle, const QColor& via, const QColor& end)
{
    // A straight segment ignores the via colour, as it has no such point; the table passes the
    // same colour twice there.
    const double unit = qMin(w, h) / 100.0;
    const QPointF a(w * 0.15, h * 0.7), v(w * 0.5, h * 0.35), b(w * 0.85, h * 0.7);
    p.setPen(pen(kGrey, unit * 1.5));
    if (circle)
        p.drawPath(arcThrough(a, v, b));
    else
        p.drawLine(a, b);
    dot(p, a, unit * 4, kDark);
    dot(p, b, unit * 4, end);
    // The label is centred a little left of the point, which itself lies at 85% of the width,
    // close to the border.
    text(p, b + QPointF(-unit * 8, unit * 12), "End point", unit * 9, end, Qt::AlignCenter);
    if (circle) {
        dot(p, v, unit * 4, via);
        text(p, v - QPointF(0, unit * 12), "Via point", unit * 9, via);
    }
}

// ---- other diagrams --------------------------------------------------------

void chart(QPainter& p, double w, double h)
{
    // Draws two axes, a rising line and two sample points on it with dashed guides to both axes.
    const double unit = qMin(w, h) / 100.0;
    const QPointF origin(w * 0.12, h * 0.85);
    arrow(p, origin, QPointF(w * 0.95, origin.y()), kDark, unit * 0.8);
    arrow(p, origin, QPointF(origin.x(), h * 0.06), kDark, unit * 0.8);
    const QPointF from(w * 0.18, h * 0.75), to(w * 0.88, h * 0.15);
    p.setPen(pen(kBlue, unit * 1.4));
    p.drawLine(from, to);
    for (double t : {0.3, 0.72}) {
        // Moves the fraction t along the line. At 290 by 180 the line starts at (52.2, 135) and
        // ends at (255.2, 27), so t = 0.3 gives (113.1, 102.6).
        const QPointF at = from + (to - from) * t;
        p.setPen(pen(kGrey, unit * 0.8, Qt::DashLine));
        p.drawLine(at, QPointF(at.x(), origin.y()));
        p.drawLine(at, QPointF(origin.x(), at.y()));
        // Painted after the guides so that it covers the spot where they meet.
        dot(p, at, unit * 2.4, kRed);
    }
}

// Draws a groove filled with six numbered beads. The order must hold at least six numbers, because
// they are read by index without a check.
void beads(QPainter& p, QRectF area, const std::vector<int>& order, const QString& title)
{
    // Scaled by the height of the area alone, so a wide area gets a wider groove but beads of the
    // same size.
    const double unit = area.height() / 60.0;
    QPolygonF groove;
    // The walls start 14 units below the top, which keeps the title clear of them, and end at a
    // flat root 8 units wide.
    groove << area.topLeft() + QPointF(0, unit * 14) << QPointF(area.center().x() - unit * 4, area.bottom())
           << QPointF(area.center().x() + unit * 4, area.bottom()) << area.topRight() + QPointF(0, unit * 14);
    p.setPen(pen(kGrey, unit * 0.8));
    p.drawPolyline(groove);
    // Rows of beads from the root up: 1, 2, 3 beads.
    int n = 0;
    for (int row = 0; row < 3; ++row) {
        for (int i = 0; i <= row; ++i) {
            // Subtracting row / 2.0 centres each row: the top row gets offsets of -12, 0 and 12
            // units. Beads are 12 units wide and 10 high, so neighbours touch while rows, 11
            // apart, keep a small gap.
            const QPointF at(area.center().x() + (i - row / 2.0) * unit * 12, area.bottom() - unit * (7 + row * 11));
            p.setPen(pen(kOrange, unit * 0.8));
            p.setBrush(QColor(255, 226, 186));
            p.drawEllipse(at, unit * 6, unit * 5);
            p.setBrush(Qt::NoBrush);
            // Numbers are taken from the root up and from left to right. The order 1, 3, 2, 4, 6,
            // 5 therefore puts 3 left of 2 in the middle row.
            text(p, at, QString::number(order[n++]), unit * 5);
        }
    }
    text(p, QPointF(area.center().x(), area.top() + unit * 3), title, unit * 5.5);
}

void fillet(QPainter& p, double w, double h)
{
    const double unit = qMin(w, h) / 100.0;
    p.setPen(pen(kGrey, unit * 1.2));
    p.setBrush(QColor(238, 238, 238));
    p.drawRect(QRectF(w * 0.1, h * 0.8, w * 0.8, h * 0.1));
    p.drawRect(QRectF(w * 0.1, h * 0.15, w * 0.1, h * 0.65));
    p.setBrush(Qt::NoBrush);
    const QPointF corner(w * 0.2, h * 0.8);
    // The tip is set off from the corner by equal amounts across and up, so it stays on the 45
    // degree line the torch leans along.
    torch(p, corner + QPointF(unit * 3, -unit * 3), h * 0.6, 45);
    p.setPen(pen(kBlue, unit * 0.8));
    // drawArc counts in sixteenths of a degree, anticlockwise from the right, so 45 * 16 sweeps
    // from the floor plate up to the torch's line.
    p.drawArc(QRectF(corner.x() - unit * 30, corner.y() - unit * 30, unit * 60, unit * 60), 0, 45 * 16);
    text(p, corner + QPointF(unit * 36, -unit * 10), "45°", unit * 8, kBlue);
}

/// A six-axis arm carrying a torch, standing on base at the given scale.
void robot(QPainter& p, QPointF base, double scale, const QColor& color)
{
    // Each joint is placed relative to the one before, in parts of scale, with negative y going
    // up. The wrist ends 0.8 right of the base and 0.7 above it.
    const QPointF shoulder = base + QPointF(0, -scale * 0.35);
    const QPointF elbow = shoulder + QPointF(scale * 0.35, -scale * 0.45);
    const QPointF wrist = elbow + QPointF(scale * 0.45, scale * 0.1);
    p.setPen(pen(kDark, scale * 0.02));
    p.setBrush(kGrey);
    p.drawRect(QRectF(base.x() - scale * 0.18, base.y() - scale * 0.08, scale * 0.36, scale * 0.08));
    p.setPen(pen(color, scale * 0.09));
    p.drawLine(base, shoulder);
    p.drawLine(shoulder, elbow);
    p.setPen(pen(color, scale * 0.07));
    p.drawLine(elbow, wrist);
    // The joints are painted after the arm so that they cover the places where its segments meet.
    // The torch length of 0.35 at 20 degrees spans about 0.12 across and 0.33 down, so its upper
    // end meets the wrist.
    for (const QPointF& joint : {shoulder, elbow, wrist})
        dot(p, joint, scale * 0.06, kDark);
    // The torch hangs from the wrist, leaning back along the seam.
    torch(p, wrist + QPointF(scale * 0.12, scale * 0.33), scale * 0.35, -20);
}

void robotMissing(QPainter& p, double w, double h)
{
    // The arm reaches about a scale to the right of its base, the torch a
    // little further: a base at a fifth of the width keeps it all in sight.
    robot(p, QPointF(w * 0.2, h * 0.92), h * 0.85, kLight);
    p.setPen(pen(kRed, h * 0.05));
    p.drawEllipse(QPointF(w * 0.5, h * 0.5), h * 0.4, h * 0.4);
    // Half the slash is 0.28 * 1.414, about 0.396 of the height, so it ends on the circle of
    // radius 0.4.
    p.drawLine(QPointF(w * 0.5 - h * 0.28, h * 0.22), QPointF(w * 0.5 + h * 0.28, h * 0.78));
}

// ---- small icons -----------------------------------------------------------

void info(QPainter& p, double w, double h, const QColor& color)
{
    p.setPen(pen(color, w * 0.08));
    p.drawEllipse(QRectF(w * 0.08, h * 0.08, w * 0.84, h * 0.84));
    dot(p, QPointF(w * 0.5, h * 0.3), w * 0.06, color);
    // The pen must be set again here because dot leaves none.
    p.setPen(pen(color, w * 0.1));
    p.drawLine(QPointF(w * 0.5, h * 0.45), QPointF(w * 0.5, h * 0.72));
}

void tick(QPainter& p, double w, double h, const QColor& color)
{
    // The floor matters only for icons narrower than about 7 pixels; at 9 the width is already
    // 1.62.
    p.setPen(pen(color, qMax(1.2, w * 0.18)));
    p.drawPolyline(QPolygonF({QPointF(w * 0.12, h * 0.55), QPointF(w * 0.4, h * 0.82), QPointF(w * 0.88, h * 0.2)}));
}

void cross(QPainter& p, double w, double h, const QColor& color)
{
    p.setPen(pen(color, qMax(1.2, w * 0.18)));
    p.drawLine(QPointF(w * 0.18, h * 0.18), QPointF(w * 0.82, h * 0.82));
    p.drawLine(QPointF(w * 0.82, h * 0.18), QPointF(w * 0.18, h * 0.82));
}

void bin(QPainter& p, double w, double h, const QColor& color)
{
    // Widths follow the shorter side, so the bin keeps its shape in a wide icon. At 36 by 28 the
    // can is 15.68 wide, centred on 18.
    const double s = qMin(w, h);
    const QRectF can(w / 2 - s * 0.28, h * 0.3, s * 0.56, h * 0.6);
    p.setPen(pen(color, s * 0.07));
    p.drawRect(can);
    p.drawLine(QPointF(w / 2 - s * 0.38, h * 0.22), QPointF(w / 2 + s * 0.38, h * 0.22));
    p.drawLine(QPointF(w / 2 - s * 0.1, h * 0.12), QPointF(w / 2 + s * 0.1, h * 0.12));
    for (double dx : {-0.1, 0.1})
        p.drawLine(QPointF(w / 2 + s * dx, h * 0.42), QPointF(w / 2 + s * dx, h * 0.78));
}

void pencil(QPainter& p, double w, double h, const QColor& color)
{
    p.save();
    p.translate(w / 2, h / 2);
    // The pencil is drawn upright with its tip down; the turn of 45 degrees then points the tip to
    // the lower left.
    p.rotate(45);
    p.setPen(pen(color, w * 0.06));
    p.drawRect(QRectF(-w * 0.1, -h * 0.38, w * 0.2, h * 0.58));
    p.drawPolyline(QPolygonF({QPointF(-w * 0.1, h * 0.2), QPointF(0, h * 0.38), QPointF(w * 0.1, h * 0.2)}));
    p.restore();
}

void chain(QPainter& p, double w, double h, const QColor& color)
{
    p.setPen(pen(color, w * 0.08));
    p.save();
    p.translate(w / 2, h / 2);
    p.rotate(-45);
    // The two links overlap by 8% of the width around the centre. A corner radius of half the
    // height gives them fully round ends.
    p.drawRoundedRect(QRectF(-w * 0.42, -h * 0.12, w * 0.46, h * 0.24), h * 0.12, h * 0.12);
    p.drawRoundedRect(QRectF(-w * 0.04, -h * 0.12, w * 0.46, h * 0.24), h * 0.12, h * 0.12);
    p.restore();
}

void renameIcon(QPainter& p, double w, double h)
{
    text(p, QPointF(w * 0.4, h * 0.5), "A", h * 0.6, kDark);
    p.setPen(pen(kBlue, w * 0.06));
    p.drawLine(QPointF(w * 0.75, h * 0.18), QPointF(w * 0.75, h * 0.82));
}

void sliders(QPainter& p, double w, double h, const QColor& color)
{
    for (int i = 0; i < 3; ++i) {
        const double y = h * (0.25 + 0.25 * i);
        p.setPen(pen(color, h * 0.08));
        p.drawLine(QPointF(w * 0.12, y), QPointF(w * 0.88, y));
        // The term (i * 2) % 3 yields 0, 2, 1, so the knobs stand at 30%, 70% and 50% of the
        // width.
        dot(p, QPointF(w * (0.3 + 0.2 * ((i * 2) % 3)), y), h * 0.1, color);
    }
}

void torchIcon(QPainter& p, double w, double h)
{
    torch(p, QPointF(w * 0.4, h * 0.78), h * 0.8, 25);
    p.setPen(pen(kOrange, w * 0.08));
    p.drawLine(QPointF(w * 0.2, h * 0.9), QPointF(w * 0.85, h * 0.9));
    dot(p, QPointF(w * 0.42, h * 0.84), w * 0.08, kOrange);
}

void lamp(QPainter& p, double w, double h, const QColor& color)
{
    p.setPen(pen(kDark, w * 0.06));
    p.setBrush(color);
    p.drawEllipse(QRectF(w * 0.1, h * 0.1, w * 0.8, h * 0.8));
    p.setBrush(Qt::NoBrush);
}

void defaultMarker(QPainter& p, double w, double h)
{
    QPolygonF flag;
    flag << QPointF(w * 0.15, h * 0.08) << QPointF(w * 0.85, h * 0.08) << QPointF(w * 0.85, h * 0.92)
         << QPointF(w * 0.5, h * 0.7) << QPointF(w * 0.15, h * 0.92);
    p.setPen(pen(kDark, w * 0.06));
    p.setBrush(kOrange);
    p.drawPolygon(flag);
    p.setBrush(Qt::NoBrush);
}

// Builds the table main works through. The small factories bind the settings of a drawing and
// return a function that needs only the painter and the size.
std::vector<Icon> icons()
{
    const auto crescent = [](int periods, bool labels, bool inset) {
        // Captured by copy because the returned function outlives the factory call; references to
        // its arguments would dangle.
        return [=](QPainter& p, double w, double h) { weave(p, w, h, true, periods, labels, inset); };
    };
    const auto sine = [](int periods, bool labels, bool inset) {
        return [=](QPainter& p, double w, double h) { weave(p, w, h, false, periods, labels, inset); };
    };
    const auto line = [](QColor end, bool torchAtEnd, bool direction) {
        return [=](QPainter& p, double w, double h) { linearSeam(p, w, h, end, torchAtEnd, direction); };
    };
    const auto circle = [](QColor via, QColor end, bool withTorch, bool direction) {
        return [=](QPainter& p, double w, double h) { circularSeam(p, w, h, via, end, withTorch, direction); };
    };
    const auto state = [](bool isCircle, QColor via, QColor end) {
        return [=](QPainter& p, double w, double h) { pointState(p, w, h, isCircle, via, end); };
    };
    // Takes a plain function pointer, so a drawing must have exactly this signature, with a single
    // colour, to be wrapped here.
    const auto small = [](void (*f)(QPainter&, double, double, const QColor&), QColor color) {
        return [=](QPainter& p, double w, double h) { f(p, w, h, color); };
    };
    const QColor pressed = kBlue;
    const QColor normal = kDark;

    return {
        {"12.png", 800, 800, true, crescent(3, true, true)},
        {"Line_normal_jiachang.png", 578, 398, true, line(kGreen, false, true)},
        {"Line_normal_red.png", 578, 578, true, line(kRed, false, true)},
        {"about_normal.png", 38, 38, false, small(info, normal)},
        {"circle_all_detech_1.png", 150, 150, true, state(true, kGreen, kGreen)},
        {"circle_end_detech_1.png", 150, 150, true, state(true, kRed, kGreen)},
        {"circle_normal_via_green_end_green.png", 180, 180, true, circle(kGreen, kGreen, true, false)},
        {"circle_normal_via_green_end_red.png", 180, 180, true, circle(kGreen, kRed, true, false)},
        {"circle_normal_via_red_end_green.png", 180, 180, true, circle(kRed, kGreen, true, false)},
        {"circle_normal_via_red_end_red.png", 180, 180, true, circle(kRed, kRed, true, false)},
        {"circle_not_detech_1.png", 150, 150, true, state(true, kRed, kRed)},
        {"circle_via_detech_1.png", 150, 150, true, state(true, kGreen, kRed)},
        {"circular_normal_jiachang.png", 578, 398, true, circle(kGreen, kGreen, true, true)},
        {"circular_picture.png", 270, 160, true, circle(kGreen, kGreen, false, false)},
        {"confirm_normal.png", 9, 9, false, small(tick, kGreen)},
        {"coordinate.png", 290, 180, true, chart},
        {"coordinate_last.png", 350, 220, true, chart},
        {"crescent_jiachang.png", 1640, 680, true, crescent(4, true, true)},
        {"default_2_normal.png", 19, 25, false, [](QPainter& p, double w, double h) { defaultMarker(p, w, h); }},
        {"delete.png", 36, 28, false, small(bin, normal)},
        {"delete_2_press.png", 43, 36, false, small(bin, pressed)},
        {"edit_3_normal.png", 36, 36, false, small(pencil, normal)},
        {"edit_3_press.png", 36, 36, false, small(pencil, pressed)},
        {"error_normal.png", 9, 9, false, small(cross, kRed)},
        {"jiaofen.png", 247, 247, true, fillet},
        {"line_normal_green_1.png", 180, 180, true, line(kGreen, false, false)},
        {"line_normal_green_2.png", 180, 180, true, line(kGreen, true, false)},
        {"line_normal_red_1.png", 180, 180, true, line(kRed, false, false)},
        {"line_normal_red_2.png", 180, 180, true, line(kRed, true, false)},
        {"linear_detech_1.png", 150, 150, true, state(false, kGreen, kGreen)},
        {"linear_not_detech_1.png", 150, 150, true, state(false, kRed, kRed)},
        {"link_normal.png", 36, 36, false, small(chain, normal)},
        {"link_press.png", 36, 36, false, small(chain, pressed)},
        {"multi_layer_picture.png", 270, 160, true,
            [](QPainter& p, double w, double h) {
                beads(p, QRectF(w * 0.2, h * 0.05, w * 0.6, h * 0.9), {1, 2, 3, 4, 5, 6}, "");
            }},
        {"multi_weld_normal.png", 578, 278, true,
            [](QPainter& p, double w, double h) {
                // The two grooves take 4% to 46% and 54% to 96% of the width, side by side with a
                // gap between.
                beads(p, QRectF(w * 0.04, h * 0.05, w * 0.42, h * 0.9), {1, 2, 3, 4, 5, 6}, "Fixed order");
                beads(p, QRectF(w * 0.54, h * 0.05, w * 0.42, h * 0.9), {1, 3, 2, 4, 6, 5}, "Alternating order");
            }},
        {"parameter-icon.png", 24, 24, false, small(sliders, normal)},
        {"parameter_normal_icon.png", 26, 26, false, small(sliders, kBlue)},
        {"rename.png", 36, 36, false, [](QPainter& p, double w, double h) { renameIcon(p, w, h); }},
        {"robot_missing.png", 157, 141, true, robotMissing},
        {"sine_normal.png", 800, 800, true, sine(3, true, true)},
        {"weave_normal_01.png", 600, 600, true, crescent(3, true, false)},
        {"weave_normal_02.png", 600, 472, true, crescent(2, true, false)},
        {"weave_normal_03.png", 600, 600, true, crescent(3, true, true)},
        {"weave_normal_04.png", 200, 200, true, crescent(2, false, false)},
        {"weave_sine_jiachang.png", 1640, 680, true, sine(4, true, true)},
        {"weld_normal_icon.png", 26, 26, false, [](QPainter& p, double w, double h) { torchIcon(p, w, h); }},
        {"weld_normal_tmp.png", 816, 419, true,
            [](QPainter& p, double w, double h) {
                plate(p, w, h);
                robot(p, QPointF(w * 0.3, h * 0.95), h * 0.8, kBlue);
            }},
        {"weld_robot.png", 235, 355, true,
            [](QPainter& p, double w, double h) { robot(p, QPointF(w * 0.22, h * 0.95), w * 0.75, kBlue); }},
        {"weld_state_break.png", 30, 30, false, small(lamp, kRed)},
        {"weld_state_normal.png", 35, 35, false, small(lamp, kGrey)},
        {"weld_state_normal_1.png", 30, 30, false, small(lamp, kLight)},
        {"weld_state_running.png", 30, 30, false, small(lamp, kGreen)},
    };
}

} // namespace

// Returns 2 for a wrong call, 1 when the folder or a file cannot be written and 0 on success. It
// stops at the first failure, and icons saved before that stay in the folder.
int main(int argc, char** argv)
{
    // Qt needs the application object before fonts can be used to draw text.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: weld_icon_generator <folder>\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    // Creates the folder with its missing parents and also succeeds if it already exists.
    if (!folder.mkpath(".")) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    for (const Icon& icon : icons()) {
        QImage image(icon.width, icon.height, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it has to be filled before drawing.
        image.fill(icon.opaque ? Qt::white : Qt::transparent);
        {
            // The inner block ends the painter before the image is converted.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            icon.draw(painter, icon.width, icon.height);
        }
        // Reduces the picture to at most 256 colours. Avoiding dither keeps flat areas flat, which
        // compresses better.
        const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
        const QString path = folder.filePath(icon.name);
        // PNG is lossless, so the quality only steers compression: 0 asks for the smallest file.
        if (!indexed.save(path, "PNG", 0)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    std::printf("%zu icons written to %s\n", icons().size(), argv[1]);
    return 0;
}
