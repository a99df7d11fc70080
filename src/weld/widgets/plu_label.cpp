/*
 * Paints a label as a coloured marker with its text to the right. Each property setter goes
 * through restyle, which schedules a repaint; paintEvent then draws the marker for the current
 * shape and after it the text. The two steps share m_textOffset, which a marker sets from its own
 * size, so the marker has to come first.
 */
#include "widgets/plu_label.h"

#include <QPainter>
#include <QPolygon>
#include <QStyle>

PluLabel::PluLabel(QWidget* parent)
    : QLabel(parent)
{ }

template <typename Value>
void PluLabel::restyle(Value& property, Value value, void (PluLabel::*changed)())
{
    // The signal goes out even when the value is unchanged; the new value is stored first, so a
    // listener already reads it.
    property = value;
    update();
    emit(this->*changed)();
}

void PluLabel::set_shape(PluLabel::PluLabelShape shape)
{
    restyle(m_shape, shape, &PluLabel::sig_shape_changed);
}

void PluLabel::set_shape_triangle_left_top_color(QBrush brush)
{
    restyle(m_shapeTriangleLeftTopColor, brush, &PluLabel::sig_shape_triangle_left_top_color_changed);
}

void PluLabel::set_shape_left_line_color(QBrush brush)
{
    restyle(m_shapeLeftLineColor, brush, &PluLabel::sig_shape_left_line_color_changed);
}

void PluLabel::set_shape_right_triangle_color(QBrush brush)
{
    restyle(m_shapeRightTriangleColor, brush, &PluLabel::sig_shape_right_triangle_color_changed);
}

void PluLabel::set_shape_left_point_color(QBrush brush)
{
    restyle(m_shapeLeftPointColor, brush, &PluLabel::sig_shape_left_point_color_changed);
}

void PluLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    drawShape(&painter);
    drawText(&painter);
}

void PluLabel::drawShape(QPainter* painter)
{
    switch (m_shape) {
    case PluLabelShape_Triangle_Left_Top:
        drawShapeTriangleLeftTop(painter);
        break;
    case PluLabelShape_Left_Line_Right_Triangle:
        drawShapeLeftLineRightTriangle(painter);
        break;
    case PluLabelShape_Left_Point:
        drawShapeLeftPoint(painter);
        break;
    default:
        break;
    }
}

void PluLabel::drawText(QPainter* painter)
{
    QRect area = contentsRect();
    area.setLeft(m_textOffset);
    style()->drawItemText(
        painter, area, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), text(), foregroundRole());
}

void PluLabel::drawShapeTriangleLeftTop(QPainter* painter)
{
    const int side = int(fontMetrics().height() * 0.42);
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_shapeTriangleLeftTopColor);
    painter->drawPolygon(QPolygon({QPoint(0, 0), QPoint(0, side), QPoint(side, 0)}));
    painter->restore();
    m_textOffset = side + 5;
}

void PluLabel::drawShapeLeftLineRightTriangle(QPainter* painter)
{
    const int fh = fontMetrics().height();
    const int w = width();
    const int h = height();
    // A font height of 20 gives a bar of 4 and a tip of 8, so the text starts at 9.
    const int bar = int(fh * 0.23);
    const int tip = int(fh * 0.42);

    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_shapeLeftLineColor);
    painter->drawRoundedRect(QRect(0, 0, bar, h), bar, bar);
    // Square off the right half so that only the left side stays rounded.
    painter->drawRect(QRect(QPoint(bar / 2, 0), QPoint(bar - 1, h - 1)));
    m_textOffset = bar + 5;

    // Fills from the bar to the right edge as an arrow: at 100 by 30 with bar 4 and tip 8, the
    // upper edge runs to x = 92 and the point lies at (100, 15).
    painter->setBrush(m_shapeRightTriangleColor);
    painter->drawPolygon(
        QPolygon({QPoint(bar, 0), QPoint(w - tip, 0), QPoint(w, h / 2), QPoint(w - tip, h), QPoint(bar, h)}));
    painter->restore();
}

void PluLabel::drawShapeLeftPoint(QPainter* painter)
{
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_shapeLeftPointColor);
    // At a height of 30 the dot covers x 5 to 10 and y 12.5 to 17.5, which leaves 5 pixels before
    // the text.
    painter->drawEllipse(QRectF(5.0, height() * 0.5 - 2.5, 5.0, 5.0));
    painter->restore();
    m_textOffset = 15;
}
