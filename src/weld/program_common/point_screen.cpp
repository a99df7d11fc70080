/*
 * Runs the screen of a node that moves to one point, driven by m_fields, a table of widget names
 * and callbacks into the node. buildUi fills the table once and binds the widgets; openView then
 * reads the shown node through the callbacks into the form. Clicks go the other way: a handler
 * calls the callback that stores the choice and updates the widgets that depend on it. Teaching,
 * moving and the robot picture go through m_link. Widgets are looked up by name and may be absent,
 * so most steps skip a missing one, and missingWidgets reports those a configuration needs.
 */
#include "program_common/point_screen.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>

#include "program_common/move_field_keyboards.h"
#include "program_common/move_field_units.h"
#include "program_common/node_screen_styles.h"
#include "program_common/robot_picture.h"

namespace styles = node_screen_styles;

namespace {

// Captions are looked up in the "QObject" context, the one that QObject::tr uses, not in a context
// of this class.
QString trObject(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

// A null widget is accepted, as in the helpers below, because part() finds nothing for a name the
// form does not have.
void applySheet(QWidget* widget, const char* sheet)
{
    if (widget)
        widget->setStyleSheet(sheet);
}

void enable(QWidget* widget, bool enabled)
{
    if (widget)
        widget->setEnabled(enabled);
}

void setText(QAbstractButton* button, const QString& text)
{
    if (button)
        button->setText(text);
}

void setText(QLabel* label, const QString& text)
{
    if (label)
        label->setText(text);
}

// Keeps the buttons the form has mutually exclusive; ids follow the list.
void groupButtons(QWidget* screen, std::initializer_list<QAbstractButton*> buttons)
{
    // A QButtonGroup is exclusive by default, and the screen owns it as its parent.
    auto* group = new QButtonGroup(screen);
    int id = 0;
    for (QAbstractButton* button : buttons) {
        if (button)
            group->addButton(button, id);
        // Counted for a missing button too, so an id tells the position in the list whatever the
        // form leaves out.
        ++id;
    }
}

void check(QAbstractButton* button, bool checked)
{
    if (!button)
        return;
    // Filling the form must not look like an edit by the user: setChecked emits no clicked signal,
    // and the blocker holds back this button's toggled signal as well.
    const QSignalBlocker blocker(button);
    button->setChecked(checked);
}

} // namespace

PointScreen::PointScreen(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : QWidget(parent)
    , m_link(std::move(api))
{ }

PointScreen::~PointScreen() = default;

void PointScreen::buildUi(long parent,
    std::shared_ptr<tesk::velk_scope::ContributionProvider<tesk::velk_scope::ProgramNodeContribution>> provider)
{
    // The order matters from here on. The widgets must exist before they are looked up by name,
    // the names come from m_fields, and bindWidgets dereferences m_keyboards. styleForm runs after
    // the common styles, so a sheet it sets on the same widget replaces the common one. m_built
    // must be set before updatePixmap, which ignores calls until then.
    m_link.attach(parent, this, std::move(provider));
    setupForm();
    m_fields = declareFields();
    m_keyboards = std::make_unique<MoveFieldKeyboards>(m_link.api());
    bindWidgets();
    styleCommonWidgets();
    styleForm();
    m_built = true;
    // Until a point is shown the screen shows the missing-robot picture.
    updatePixmap(nullptr);
}

tesk::velk_scope::ProgramNodeContribution* PointScreen::shownNode() const
{
    return m_link.node<tesk::velk_scope::ProgramNodeContribution>();
}

bool PointScreen::nodeShown() const
{
    // A table without this callback counts as showing no node, which turns the refills and edits
    // off.
    return m_fields.nodeShown && m_fields.nodeShown();
}

// Without an isLinear callback the point counts as linear even when no node is shown. With one, a
// screen that shows no node answers false, the joint move.
bool PointScreen::linear() const
{
    // The keyboards ask at the time of an entry, shown node or not.
    if (!m_fields.isLinear)
        return true;
    return nodeShown() && m_fields.isLinear();
}

// --- set-up ------------------------------------------------------------------

template <typename W, typename Handler>
void PointScreen::takeClicks(const QString& name, Handler handler)
{
    // A button for which formConnects answers true is left alone, since a second connection would
    // run the edit twice for one click.
    auto* button = part<W>(name);
    if (button && !ScreenFieldTable::formConnects(this, name, "clicked"))
        connect(button, &W::clicked, this, handler);
}

void PointScreen::bindWidgets()
{
    // These are callbacks, not values, so that node, move type and unit are read when they are
    // needed: the host may have switched them since. The move type callback stays empty when the
    // table has no isLinear.
    m_fields.numbers.bind(this, *m_keyboards,
        {[this] { return nodeShown(); }, m_fields.isLinear ? [this] { return linear(); } : std::function<bool()>(),
            [this] { return units(); }});

    if (m_fields.chooseMoveType) {
        groupButtons(this, {part<QPushButton>("pbn_moveJ"), part<QPushButton>("pbn_moveL")});
        takeClicks<QPushButton>("pbn_moveJ", [this] { moveTypeChosen(false); });
        takeClicks<QPushButton>("pbn_moveL", [this] { moveTypeChosen(true); });
    }
    if (m_fields.chooseOwnSpeed) {
        // A group of one: clicking the checked button again does not uncheck it, and radio buttons
        // outside the group do not affect it.
        groupButtons(this, {part<QRadioButton>(m_fields.speedChoice)});
        takeClicks<QRadioButton>(m_fields.speedChoice, [this] { ownSpeedChosen(); });
    }
    if (m_fields.chooseBlend) {
        groupButtons(this, {part<QRadioButton>("rdo_stop"), part<QRadioButton>("rdo_blend")});
        takeClicks<QRadioButton>("rdo_stop", [this] { stopChosen(); });
        takeClicks<QRadioButton>("rdo_blend", [this] { blendChosen(); });
    }
    takeClicks<QPushButton>(m_fields.teachButton, [this] { teachPoint(); });
    takeClicks<QPushButton>("pbn_moveJ_to_point", [this] { moveJToPoint(); });
    takeClicks<QPushButton>(m_fields.moveLButton, [this] { moveLToPoint(); });

    auto* frame = part<QWidget>(m_fields.pictureFrame);
    auto* label = part<QLabel>("lbl_render_thumbnail");
    // The picture needs both widgets; updatePixmap and teachPoint test m_picture for the case that
    // none was made.
    if (frame && label)
        m_picture = new RobotPicture(frame, label);

    // The keyboard may answer after the screen is gone.
    QPointer<PointScreen> self(this);
    m_keyboards->registerName(
        part<QWidget>(m_fields.renameButton),
        [self] {
            auto* list = self ? self->part<QComboBox>(self->m_fields.nameList) : nullptr;
            return list ? list->currentText().toStdString() : std::string();
        },
        [self](std::string name) {
            if (!self || !self->nodeShown() || !self->m_fields.rename)
                return;
            if (auto* list = self->part<QComboBox>(self->m_fields.nameList))
                list->setCurrentText(QString::fromStdString(name));
            // The node is renamed before the list is refilled, so the list ends up showing the
            // title the node really has and the titles of its siblings after the change.
            self->m_fields.rename(name);
            self->updateCmbWaypointsItem();
        });
}

void PointScreen::styleCommonWidgets()
{
    // Different spellings of a panel's name stand side by side here; a name the form lacks is
    // simply skipped.
    for (const char* panel : {"frm_add_point", "frm_set_speed", "frm_set__speed", "frm_set_blend_radius"})
        applySheet(part<QWidget>(panel), styles::kPanel);
    applySheet(part<QWidget>("frm_move_type_select"), styles::kToggleFrame);
    applySheet(part<QWidget>("pbn_moveJ"), styles::kToggleButton);
    applySheet(part<QWidget>("pbn_moveL"), styles::kToggleButton);
    applySheet(part<QWidget>("lbl_node_title"), styles::kNodeTitle);
    applySheet(part<QWidget>("lbl_description"), styles::kDescription);
    applySheet(part<QWidget>(m_fields.renameButton), styles::kLinkButton);
    applySheet(part<QWidget>(m_fields.teachButton), styles::kFilledButton);
    applySheet(part<QWidget>("pbn_moveJ_to_point"), styles::kOutlinedButton);
    applySheet(part<QWidget>(m_fields.moveLButton), styles::kOutlinedButton);
    for (const QString& frame :
        {QStringLiteral("frm_speed"), m_fields.accelerationFrame, QStringLiteral("frm_blend_radius")})
        applySheet(part<QWidget>(frame), styles::kFieldFrame);
    for (const char* edit : {"le_speed", "le_acceleration", "le_blend_radius"})
        applySheet(part<QWidget>(edit), styles::kFieldEdit);
    for (const char* label : {"lbl_speed_unit", "lbl_acceleration", "lbl_acceleration_unit", "lbl_blend_radius"})
        applySheet(part<QWidget>(label), styles::kFieldLabel);
    applySheet(part<QWidget>("lbl_add_newnode_title"), styles::kCaption);
    // setView hands the new view over to the combo box, which deletes it.
    if (auto* list = part<QComboBox>(m_fields.nameList))
        list->setView(new QListView(list));
    if (auto* warning = part<QWidget>("lbl_warning"))
        warning->hide();
}

void PointScreen::hideMoveTypeButtons(std::initializer_list<QWidget*> buttons)
{
    // The buttons passed in must not be null; unlike the lookups by name, they are used without a
    // test.
    for (QWidget* button : buttons)
        button->hide();
    auto* frame = part<QWidget>("frm_move_type_select");
    if (!frame)
        return;
    const QList<QAbstractButton*> inFrame = frame->findChildren<QAbstractButton*>();
    // isVisibleTo asks whether a button would show if the frame did. isVisible would answer false
    // for all of them while the screen itself is not on display, and the frame would be hidden
    // wrongly.
    const bool anyLeft
        = std::any_of(inFrame.begin(), inFrame.end(), [frame](QAbstractButton* b) { return b->isVisibleTo(frame); });
    frame->setVisible(anyLeft);
}

QStringList PointScreen::missingWidgets() const
{
    // Before buildUi there is neither a form nor a filled table, so nothing can be called missing
    // yet.
    if (!m_built)
        return {};
    QStringList names{m_fields.teachButton, m_fields.nameList, m_fields.renameButton};
    if (!m_fields.pictureFrame.isEmpty())
        names << m_fields.pictureFrame << "lbl_render_thumbnail";
    // A point that moves to itself only by MoveJ (the weld start) has no
    // MoveL button on its form, one that moves only by MoveL (a linear seam
    // segment) no MoveJ button.
    if (m_fields.runningPose)
        names << m_fields.moveLButton;
    // With both callbacks set, both move buttons are required; with runningPose alone only the
    // MoveL button; with neither still the MoveJ button.
    if (m_fields.runningJoints || !m_fields.runningPose)
        names << "pbn_moveJ_to_point";
    if (m_fields.chooseMoveType)
        names << "pbn_moveJ"
              << "pbn_moveL";
    if (m_fields.chooseOwnSpeed)
        names << m_fields.speedChoice << "frm_speed" << m_fields.accelerationFrame << "lbl_acceleration";
    if (m_fields.chooseBlend)
        names << "rdo_stop"
              << "rdo_blend"
              << "frm_blend_radius";
    QStringList missing = m_fields.numbers.missingOn(this);
    for (const QString& name : names) {
        // An empty name means that the table names no such widget, so it is not reported.
        if (!name.isEmpty() && !part<QWidget>(name))
            missing << name;
    }
    return missing;
}

// --- refresh -------------------------------------------------------------------

void PointScreen::openView()
{
    // Leaves the form as it is until it has been built and a node is shown.
    if (!m_built || !nodeShown())
        return;
    updatePixmap();
    refillMove();
    updateCmbWaypointsItem();
}

// A node must be shown: the steps below call callbacks such as ownSpeed and blends without asking
// again. openView and moveTypeChosen check this before they call.
void PointScreen::refillMove()
{
    refillMoveType();
    m_fields.numbers.refill();
    refillCaptions();
    refillSpeedChoice();
    refillStopBlend();
    refillMoveTo();
}

void PointScreen::refillMoveType()
{
    if (!m_fields.chooseMoveType)
        return;
    const bool isLinear = linear();
    check(part<QPushButton>(isLinear ? "pbn_moveL" : "pbn_moveJ"), true);
}

void PointScreen::refillCaptions()
{
    const bool isLinear = linear();
    const QString speed = trObject(isLinear ? "Tool speed:" : "Joint speed:");
    // The speed caption may sit on the radio button or on a plain label, so both are written and
    // the absent one is skipped.
    setText(part<QRadioButton>(m_fields.speedChoice), speed);
    setText(part<QLabel>("lbl_joint_speed"), speed);
    setText(part<QLabel>("lbl_acceleration"), trObject(isLinear ? "Tool acceleration:" : "Joint acceleration:"));
}

void PointScreen::refillSpeedChoice()
{
    if (!m_fields.ownSpeed)
        return;
    const bool own = m_fields.ownSpeed();
    check(part<QRadioButton>(m_fields.speedChoice), own);
    // Speed and acceleration are released or locked together, as one choice covers both.
    enable(part<QWidget>("frm_speed"), own);
    enable(part<QWidget>(m_fields.accelerationFrame), own);
}

void PointScreen::refillStopBlend()
{
    if (!m_fields.blends)
        return;
    const bool blend = m_fields.blends();
    check(part<QRadioButton>(blend ? "rdo_blend" : "rdo_stop"), true);
    enable(part<QWidget>("frm_blend_radius"), blend);
}

void PointScreen::refillMoveTo()
{
    if (!m_fields.canMoveTo)
        return;
    // The argument of canMoveTo is the move type: false asks about MoveJ, true about MoveL.
    // Without the callback both buttons keep their state.
    enable(part<QWidget>("pbn_moveJ_to_point"), m_fields.canMoveTo(false));
    enable(part<QWidget>(m_fields.moveLButton), m_fields.canMoveTo(true));
}

void PointScreen::updateCmbWaypointsItem()
{
    auto* list = part<QComboBox>(m_fields.nameList);
    if (!m_built || !nodeShown() || !list)
        return;
    // Clearing and refilling would emit index changes that a connected slot could take for a
    // choice by the user.
    const QSignalBlocker blocker(list);
    list->clear();
    if (m_fields.siblingTitles)
        list->addItems(m_fields.siblingTitles());
    // In a combo box that is not editable this selects a matching item and does nothing when the
    // title is not among them.
    list->setCurrentText(QString::fromStdString(shownNode()->getTitle()));
}

// --- robot picture ----------------------------------------------------------------

void PointScreen::updatePixmap()
{
    if (!m_built || !nodeShown() || !m_fields.taughtPoint)
        return;
    const PointScreenFields::TaughtPoint point = m_fields.taughtPoint();
    // A point that is not defined passes null, as buildUi does, so that the picture of another
    // node does not stay on the screen.
    updatePixmap(point.defined ? m_link.robotPicture(point.joints, point.pose) : nullptr);
}

void PointScreen::updatePixmap(const QPixmap* picture)
{
    // The node may be made before the host builds its screen.
    if (m_built && m_picture)
        m_picture->show(picture);
}

// --- edits ---------------------------------------------------------------------------

void PointScreen::moveTypeChosen(bool isLinear)
{
    if (!nodeShown())
        return;
    // Called without a test for an empty callback, which would throw std::bad_function_call.
    // bindWidgets connects the move type buttons only when it is set, and a new caller has to keep
    // to that.
    m_fields.chooseMoveType(isLinear);
    // Everything that follows the move type shows at once, the stop/blend
    // choice of the new type included.
    refillMove();
}

void PointScreen::ownSpeedChosen()
{
    if (nodeShown() && m_fields.chooseOwnSpeed)
        m_fields.chooseOwnSpeed();
    // Set directly, since no refill follows this click; the frames open even when no node took the
    // choice.
    enable(part<QWidget>("frm_speed"), true);
    enable(part<QWidget>(m_fields.accelerationFrame), true);
}

void PointScreen::stopChosen()
{
    if (nodeShown() && m_fields.chooseBlend)
        m_fields.chooseBlend(false);
    // The radius field follows the choice at once, without reading it back from the node.
    enable(part<QWidget>("frm_blend_radius"), false);
}

void PointScreen::blendChosen()
{
    if (nodeShown() && m_fields.chooseBlend)
        m_fields.chooseBlend(true);
    enable(part<QWidget>("frm_blend_radius"), true);
}

void PointScreen::fieldEdited(const QString& widget, const QString& text)
{
    m_fields.numbers.edited(widget, text);
}

void PointScreen::teachPoint()
{
    if (!nodeShown() || !m_fields.teach)
        return;
    // The link calls back only while this screen stands.
    m_link.teach(this, [this](const NodeScreenLink::TaughtPosition& taught) {
        // Asked again because the host answers later, and by then it may show no node.
        if (!nodeShown())
            return;
        // The point has just been taught, so both moves are opened here without asking canMoveTo,
        // as no refill follows.
        enable(part<QWidget>(m_fields.moveLButton), true);
        enable(part<QWidget>("pbn_moveJ_to_point"), true);
        m_fields.teach(taught.pose, taught.joints, taught.tcpOffset);
        // robotPicture takes the joints first and the pose second, the reverse of the teach
        // callback above. Both are lists of doubles, so the compiler would not notice a swap.
        if (m_picture)
            updatePixmap(m_link.robotPicture(taught.joints, taught.pose));
    });
}

void PointScreen::moveJToPoint()
{
    moveToPoint(false);
}

void PointScreen::moveLToPoint()
{
    moveToPoint(true);
}

void PointScreen::moveToPoint(bool isLinear)
{
    // MoveL needs a pose and MoveJ needs joint angles. A table without the callback for a move
    // does not offer that move, and the click does nothing.
    const auto& target = isLinear ? m_fields.runningPose : m_fields.runningJoints;
    if (!nodeShown() || !target)
        return;
    // Where the running program goes, which may not be the stored pose.
    const std::vector<double> values = target();
    // Only an empty list is logged here. A list of another wrong length, such as five values,
    // passes this test and is refused by the link, whose answer is not used.
    if (values.empty()) {
        qWarning() << "{weld} no" << (isLinear ? "target pose" : "joint angles") << "for"
                   << QString::fromStdString(shownNode()->getTitle()) << ": the robot is not moved";
        return;
    }
    // The host opens its hold-to-move dialog; the move's outcome is its own.
    if (isLinear)
        m_link.moveLineTo(values);
    else
        m_link.moveJointTo(values);
}
