#pragma once

#include <QString>
#include <functional>

class MoveFieldKeyboards;
class MoveFieldUnits;
class QAbstractButton;
class QFrame;
class QLabel;
class QLineEdit;
class QWidget;

// The parts the linear and circular seam screens share beyond the point
// screen, found on the screen by the names their forms give them: stop or
// blend with the blend radius (stored in millimetres, shown in the host's
// length unit), and the choice between the diagram and the robot picture.
class SeamSegmentPanel
{
public:
    // Makes the picture frame a square of its smaller side as it stands:
    // the diagrams are drawn square.
    static void keepPictureSquare(QWidget* frame);

public:
    explicit SeamSegmentPanel(QWidget* screen);

    // Once, after the form is built. The choices go to the callbacks as the
    // buttons' ids: 0 stop, 1 blend; 0 diagram, 1 robot picture.
    void connectChoices(std::function<void(short)> onBlendType, std::function<void(short)> onDiagram);
    // The radius field's keyboard: 0 to 1000 mm or 0 to 39 in.
    void registerRadiusKeyboard(MoveFieldKeyboards& keyboards);

    // Refills, with the widgets' signals blocked.
    void showBlend(short type, double radiusMillimetres, const MoveFieldUnits& units);
    void showDiagramChoice(short index);

    // What a typed radius stores; text that is no number stores 0.
    static double blendRadiusMillimetres(const QString& text, const MoveFieldUnits& units);

private:
    QWidget* m_screen;
    QAbstractButton* m_stop;
    QAbstractButton* m_blend;
    QLineEdit* m_radius;
    QLabel* m_radiusUnit;
    QFrame* m_radiusFrame;
    QAbstractButton* m_diagram;
    QAbstractButton* m_picture;
};
