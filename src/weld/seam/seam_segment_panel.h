#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <string>

class MoveFieldKeyboards;
class MoveFieldUnits;
class QAbstractButton;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QWidget;

// The parts the linear and circular seam screens share, found on the
// screen by the names their forms give them: the segment's name list with
// its rename keyboard, stop or blend with the blend radius (stored in
// millimetres, shown in the host's length unit), and the choice between the
// diagram and the robot picture.
class SeamSegmentPanel
{
public:
    // Makes the picture frame a square of its smaller side as it stands:
    // the diagrams are drawn square.
    static void keepPictureSquare(QWidget* frame);

public:
    // names: the screen's list of its segments' names, where the screen
    // does not leave it to the point screen.
    explicit SeamSegmentPanel(QWidget* screen, QComboBox* names = nullptr);

    // Once, after the form is built. The choices go to the callbacks as the
    // buttons' ids: 0 stop, 1 blend; 0 diagram, 1 robot picture.
    void connectChoices(std::function<void(short)> onBlendType, std::function<void(short)> onDiagram);
    // The rename button's keyboard (up to 15 bytes) and the radius field's
    // (0 to 1000 mm or 0 to 39 in). A new name is picked in the list too.
    template <typename Node>
    void registerKeyboards(MoveFieldKeyboards& keyboards, std::function<Node*()> shownNode)
    {
        registerKeyboards(
            keyboards,
            [shownNode] {
                auto* node = shownNode();
                return node ? node->getTitle() : std::string();
            },
            [shownNode](const std::string& name) {
                if (auto* node = shownNode())
                    node->setNodeName(name);
            });
    }

    // The radius field's keyboard alone, for a screen whose name the point
    // screen keeps.
    void registerRadiusKeyboard(MoveFieldKeyboards& keyboards);

    // Refills, with the widgets' signals blocked.
    void showNames(const QString& current, const QList<QString>& items);
    void showBlend(short type, double radiusMillimetres, const MoveFieldUnits& units);
    void showDiagramChoice(short index);

    // What a typed radius stores; text that is no number stores 0.
    static double blendRadiusMillimetres(const QString& text, const MoveFieldUnits& units);

private:
    void registerKeyboards(MoveFieldKeyboards& keyboards, std::function<std::string()> title,
        std::function<void(const std::string&)> rename);

    QWidget* m_screen;
    QComboBox* m_names;
    QAbstractButton* m_stop;
    QAbstractButton* m_blend;
    QLineEdit* m_radius;
    QLabel* m_radiusUnit;
    QFrame* m_radiusFrame;
    QAbstractButton* m_diagram;
    QAbstractButton* m_picture;
};
