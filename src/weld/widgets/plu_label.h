#pragma once

#include <QBrush>
#include <QLabel>

class QPainter;

// Title label of the node screens: paints a small coloured marker left of its
// text. The screens pick the marker from their style sheets through the
// `shape` property (qproperty-shape: "PluLabel::PluLabelShape_Left_Point";
// unquoted, the two colons make the whole sheet unparsable).
class PluLabel : public QLabel
{
    Q_OBJECT
public:
    enum PluLabelShape {
        PluLabelShape_None = 0,
        PluLabelShape_Triangle_Left_Top = 1,
        PluLabelShape_Left_Line_Right_Triangle = 2,
        PluLabelShape_Left_Point = 3,
    };
    Q_ENUM(PluLabelShape)

private:
    Q_PROPERTY(PluLabelShape shape READ shape WRITE set_shape DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QBrush shape_triangle_left_top_color READ shape_triangle_left_top_color WRITE
            set_shape_triangle_left_top_color DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QBrush shape_left_line_color READ shape_left_line_color WRITE set_shape_left_line_color
            DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QBrush shape_right_triangle_color READ shape_right_triangle_color WRITE set_shape_right_triangle_color
            DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QBrush shape_left_point_color READ shape_left_point_color WRITE set_shape_left_point_color
            DESIGNABLE true SCRIPTABLE true STORED true)

public:
    explicit PluLabel(QWidget* parent = nullptr);

    PluLabelShape shape() const { return m_shape; }
    QBrush shape_triangle_left_top_color() const { return m_shapeTriangleLeftTopColor; }
    QBrush shape_left_line_color() const { return m_shapeLeftLineColor; }
    QBrush shape_right_triangle_color() const { return m_shapeRightTriangleColor; }
    QBrush shape_left_point_color() const { return m_shapeLeftPointColor; }

public slots:
    void set_shape(PluLabel::PluLabelShape shape);
    void set_shape_triangle_left_top_color(QBrush brush);
    void set_shape_left_line_color(QBrush brush);
    void set_shape_right_triangle_color(QBrush brush);
    void set_shape_left_point_color(QBrush brush);

signals:
    void sig_shape_changed();
    void sig_shape_triangle_left_top_color_changed();
    void sig_shape_left_line_color_changed();
    void sig_shape_right_triangle_color_changed();
    void sig_shape_left_point_color_changed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Every look property: store it, repaint, tell who listens.
    template <typename Value>
    void restyle(Value& property, Value value, void (PluLabel::*changed)());
    void drawShape(QPainter* painter);
    void drawText(QPainter* painter);
    void drawShapeTriangleLeftTop(QPainter* painter);
    void drawShapeLeftLineRightTriangle(QPainter* painter);
    void drawShapeLeftPoint(QPainter* painter);

    // Each marker moves the text right of itself; the last marker drawn wins.
    int m_textOffset = 5;
    PluLabelShape m_shape = PluLabelShape_None;
    QBrush m_shapeTriangleLeftTopColor{QColor(241, 136, 25)};
    QBrush m_shapeLeftLineColor{QColor(255, 129, 0)};
    QBrush m_shapeRightTriangleColor{QColor(255, 234, 210)};
    QBrush m_shapeLeftPointColor{QColor(255, 129, 0)};
};
