#pragma once

#include <memory>

#include <QPixmap>
#include <QWidget>

#include <velk_scope/contribution_provider.h>
#include <velk_scope/move_node.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/program_node_view.h>
#include <velk_scope/view_api_provider.h>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class MoveFieldKeyboards;
class MoveFieldUnits;
class SinglePointMoveContribution;

// The screen of a single-point move node: the node's name among its sibling
// points, the robot picture of the taught position, teaching, moving the
// robot to the point, move type, speed and acceleration (and, where the node
// type has them, the stop/blend choice and the blend radius). It keeps no
// values: every refresh reads the shown node, every edit is one call on it.
// Each node type's screen brings its designer form and its add button.
class SinglePointMoveView : public QWidget, public tesk::velk_scope::ProgramNodeView
{
    Q_OBJECT

public:
    ~SinglePointMoveView() override;

    void buildUi(long parent,
        std::shared_ptr<tesk::velk_scope::ContributionProvider<tesk::velk_scope::ProgramNodeContribution>> provider)
        override;

    // Refreshes every widget from the shown node; records nothing.
    virtual void openView();

    // The shown node; null when none is shown (then nothing happens).
    SinglePointMoveContribution* contribution() const;

    // The robot in the taught position, or the missing-robot picture.
    void updatePixmap();
    // Shows the picture, or the missing-robot picture for none; before the
    // screen is built it does nothing. Does not take ownership.
    void updatePixmap(QPixmap* picture);

    void updateUiSelect();
    void updateMoveData();
    void updateMoveDataUnit();
    void updateMovetoEnabled();
    void updateRdoStopSelect();
    void updateRdoBlendSelect();
    void updateRdoSpeedSelect();
    void updateCmbWaypointsItem();

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    // The widgets every single-point screen has; the last group only where
    // the node type offers stop/blend.
    struct Widgets
    {
        QPushButton* moveJ = nullptr;
        QPushButton* moveL = nullptr;
        QPushButton* moveJToPoint = nullptr;
        QPushButton* moveLToPoint = nullptr;
        QPushButton* editPoint = nullptr;
        QPushButton* rename = nullptr;
        QComboBox* waypoints = nullptr;
        QWidget* renderThumbnail = nullptr;
        QLabel* renderThumbnailLabel = nullptr;
        QLabel* warning = nullptr;
        QLabel* jointSpeedCaption = nullptr; // null where rdo_own is the caption
        QRadioButton* own = nullptr;
        QFrame* speedFrame = nullptr;
        QLineEdit* speed = nullptr;
        QLabel* speedUnit = nullptr;
        QLabel* accelerationCaption = nullptr;
        QFrame* accelerationFrame = nullptr;
        QLineEdit* acceleration = nullptr;
        QLabel* accelerationUnit = nullptr;
        QRadioButton* stop = nullptr;
        QRadioButton* blend = nullptr;
        QFrame* blendFrame = nullptr;
        QLineEdit* blendRadius = nullptr;
        QLabel* blendUnit = nullptr;
    };

    SinglePointMoveView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent);

    // Sets the designer form up on this screen (which connects the slots by
    // name) and hands out its widgets.
    virtual Widgets setupForm() = 0;
    // The node type's style sheets and hidden widgets.
    virtual void styleForm() = 0;

    // The move type the node uses now; MoveJ when neither flag is set.
    tesk::velk_scope::MoveNode::ConfigType currentMoveType() const;
    // Whether the node has a move type set at all.
    bool hasMoveType() const;
    MoveFieldUnits units() const;
    // Square of the smaller side of the picture frame.
    int thumbnailSide() const;

    const Widgets& widgets() const { return m_widgets; }

    // The stop/blend choice and the blend radius, for screens that show them.
    void blendRadiusEdited(const QString& text);
    void stopChosen();
    void blendChosen();
    bool isBuilt() const { return m_built; }

private slots:
    void on_pbn_moveJ_clicked();
    void on_pbn_moveL_clicked();
    void on_rdo_own_clicked();
    void on_le_speed_textChanged(const QString& text);
    void on_le_acceleration_textChanged(const QString& text);
    void on_pbn_edit_point_clicked();
    void on_pbn_moveJ_to_point_clicked();
    void on_pbn_moveL_to_point_clicked();

private:
    void chooseMoveType(tesk::velk_scope::MoveNode::ConfigType type);
    void showScaledPicture();
    void keyboardHandle();
    void areaOfSetButtonGroup();
    void styleHandle();

    std::shared_ptr<tesk::velk_scope::ViewApiProvider> m_api;
    std::shared_ptr<tesk::velk_scope::ContributionProvider<tesk::velk_scope::ProgramNodeContribution>> m_provider;
    std::unique_ptr<MoveFieldKeyboards> m_keyboards;
    QButtonGroup* m_moveTypeGroup = nullptr;
    QButtonGroup* m_speedGroup = nullptr;
    QButtonGroup* m_stopBlendGroup = nullptr;
    Widgets m_widgets;
    QPixmap m_shownPicture; // a copy: the host keeps its own
    bool m_built = false;
};
