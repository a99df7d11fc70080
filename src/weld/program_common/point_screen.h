#pragma once

#include <QStringList>
#include <QWidget>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <velk_scope/contribution_provider.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/program_node_view.h>
#include <velk_scope/view_api_provider.h>

#include "program_common/node_screen_link.h"
#include "program_common/point_screen_fields.h"

class MoveFieldKeyboards;
class QPixmap;
class RobotPicture;

// The screen of a taught point, whichever node type it belongs to: the move
// type, speed, acceleration and blend of the move to the point, its name
// among its sibling points, the robot picture of the taught position,
// teaching, and moving the robot to the point. It finds its widgets by the
// object names the forms use (pbn_moveJ, le_speed, cmb_waypoints, ...) and
// reads and edits the node only through the fields the screen declares. It
// keeps no values: every refresh reads the shown node, every edit is one
// call on it. A node type's screen brings its form, its fields and what is
// its own (add buttons, further tabs).
//
// Where a screen has a slot the form connects by name for a widget the base
// handles (on_pbn_edit_point_clicked, on_le_speed_textChanged, ...), that
// slot takes the signal and forwards to the matching handler below; the
// base connects every other one itself.
class PointScreen : public QWidget, public tesk::velk_scope::ProgramNodeView
{
    Q_OBJECT

public:
    ~PointScreen() override;

    void buildUi(long parent,
        std::shared_ptr<tesk::velk_scope::ContributionProvider<tesk::velk_scope::ProgramNodeContribution>> provider)
        override;

    // Refreshes every widget from the shown node; records nothing. Before
    // the screen is built, and without a shown node, nothing happens.
    virtual void openView();

    // The robot in the taught position, or the missing-robot picture.
    void updatePixmap();
    // Shows the picture, or the missing-robot picture for none; before the
    // screen is built it does nothing. Does not take ownership.
    void updatePixmap(const QPixmap* picture);
    void updateCmbWaypointsItem();

    // The object names the screen's fields name that its form lacks; empty
    // for a sound screen (and before it is built).
    QStringList missingWidgets() const;

protected:
    PointScreen(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent);

    // Sets the designer form up on this screen (m_ui->setupUi(this)).
    virtual void setupForm() = 0;
    // The screen's fields; called once, after the form is set up.
    virtual PointScreenFields declareFields() = 0;
    // The look, the hidden widgets and the keyboards of what is the
    // screen's own; keyboards() is ready by then.
    virtual void styleForm() { }

    tesk::velk_scope::ProgramNodeContribution* shownNode() const;
    bool nodeShown() const;
    bool isBuilt() const { return m_built; }
    MoveFieldUnits units() const { return m_link.units(); }
    const std::shared_ptr<tesk::velk_scope::ViewApiProvider>& api() const { return m_link.api(); }
    // The robot in a position, for a screen that draws its picture itself.
    QPixmap* robotPicture(const std::vector<double>& joints, const std::vector<double>& pose) const
    {
        return m_link.robotPicture(joints, pose);
    }
    // The host keyboards, for the fields that are the screen's own.
    MoveFieldKeyboards& keyboards() { return *m_keyboards; }
    const PointScreenFields& fields() const { return m_fields; }

    // Hides the move-type buttons a screen does not offer, and the frame
    // that holds them once none of its buttons is left: an empty frame
    // would stand on the screen as a blank box.
    void hideMoveTypeButtons(std::initializer_list<QWidget*> buttons);

    // What the widgets the base handles do; a slot the form connects by
    // name forwards here.
    void moveTypeChosen(bool linear);
    void ownSpeedChosen();
    void stopChosen();
    void blendChosen();
    void fieldEdited(const QString& widget, const QString& text);
    void teachPoint();
    void moveJToPoint();
    void moveLToPoint();

private:
    template <typename T>
    T* part(const QString& name) const
    {
        // findChild takes an empty name for any widget of the type.
        return name.isEmpty() ? nullptr : findChild<T*>(name);
    }
    bool linear() const;
    void moveToPoint(bool linear);
    // Connects the button's clicks to the handler unless the form connects
    // a slot of this screen to them by name.
    template <typename W, typename Handler>
    void takeClicks(const QString& name, Handler handler);
    void bindWidgets();
    void styleCommonWidgets();
    // What the move to the point shows: type, fields, captions, choices.
    void refillMove();
    void refillMoveType();
    void refillCaptions();
    void refillSpeedChoice();
    void refillStopBlend();
    void refillMoveTo();

    NodeScreenLink m_link;
    std::unique_ptr<MoveFieldKeyboards> m_keyboards;
    PointScreenFields m_fields;
    RobotPicture* m_picture = nullptr; // owned by the picture frame
    bool m_built = false;
};
