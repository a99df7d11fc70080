/*
 * Lets the user edit a spot-weld project's standard values and its name. buildUi creates the
 * widgets, declares one table row per value and binds the table to the keyboards; until it has
 * finished, openView does nothing. From then on openView fills the screen from the project, and
 * each text slot hands its widget's name and text to the table, whose row calls the matching
 * project setter. Renaming takes a separate path, from the icon button's keyboard straight to the
 * project's rename.
 */
#include "spot/spot_weld_project/spot_weld_project_program_node_view.h"

#include <QDebug>
#include <QPointer>

#include "installation/weld_installation_node.h"
#include "program_common/move_field_keyboards.h"
#include "program_common/node_screen_placement.h"
#include "program_common/node_screen_styles.h"
#include "spot/spot_weld_project/spot_weld_project_program_node_contribution.h"

#include "ui_spot_weld_project_program_node_view.h"

using weld_common_datatype::welder::ARC_WELDING;
using weld_common_datatype::welder::LASER_WELDING;
using Kind = ScreenFieldTable::Kind;
using Project = SpotWeldProjectProgramNodeContribution;

// Creates no widgets yet; the form is filled in buildUi, once the host supplies a parent window
// and a provider.
SpotWeldProjectProgramNodeView::SpotWeldProjectProgramNodeView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::SpotWeldProjectProgramNodeView>())
    , m_api(std::move(api))
{ }

SpotWeldProjectProgramNodeView::~SpotWeldProjectProgramNodeView() = default;

void SpotWeldProjectProgramNodeView::buildUi(long parentWidget,
    std::shared_ptr<tesk::velk_scope::ContributionProvider<tesk::velk_scope::ProgramNodeContribution>> provider)
{
    // Stored first because contribution() goes through it, and the lambdas set up below call
    // contribution().
    m_provider = std::move(provider);
    NodeScreenPlacement::placeInHost(parentWidget, this);
    // Styling, field binding and the rename button all use the form's widgets, so this has to run
    // before them.
    m_ui->setupUi(this);
    styleHandle();
    declareFields();
    // Needed by both bind and registerRename, so it is created ahead of them.
    m_keyboards = std::make_unique<MoveFieldKeyboards>(m_api);
    // The values are the welder's own: nothing to convert.
    m_fields.bind(
        this, *m_keyboards, {[this] { return contribution() != nullptr; }, {}, [] { return MoveFieldUnits(0); }});
    registerRename();
    // Set last, so openView cannot run on a half-built form.
    m_built = true;
}

SpotWeldProjectProgramNodeContribution* SpotWeldProjectProgramNodeView::contribution() const
{
    // Null before buildUi has supplied a provider, and also when the provider's node is not a
    // spot-weld project.
    return m_provider ? dynamic_cast<SpotWeldProjectProgramNodeContribution*>(m_provider->get()) : nullptr;
}

void SpotWeldProjectProgramNodeView::declareFields()
{
    using WelderType = Project::WelderType;
    // Makes a table row from two member pointers. Reading takes the attribute directly, but
    // writing goes through the project's setter so that the edit becomes an undo step. The lower
    // limit is 0 for all rows. Entering 120 in the current field, for example, ends in
    // setSpotCurrent(ARC_WELDING, 120).
    const auto row
        = [this](const char* widget, Kind kind, double maximum, tesk::velk_scope::Attribute<double> Project::*value,
              void (Project::*setter)(WelderType, const double&), WelderType type) {
              return ScreenFieldTable::Row{widget, {}, kind, 0, maximum,
                  [this, value] { return double(contribution()->*value); },
                  [this, setter, type](double v) { (contribution()->*setter)(type, v); }};
          };
    // The upper limit of 10 for both times matches the 0 to 10 rule on the project's time
    // attributes; change the two together. The set-points have no fixed range there, so their
    // limits stand only here.
    m_fields
        .add(row(
            "le_standard_spot_time", Kind::Number, 10, &Project::standardSpotTime, &Project::setSpotTime, ARC_WELDING))
        .add(row("le_standard_spot_current", Kind::WholeAmperes, 350, &Project::standardSpotCurrent,
            &Project::setSpotCurrent, ARC_WELDING))
        .add(row("le_standard_spot_voltage", Kind::Number, 50, &Project::standardSpotVoltage, &Project::setSpotVoltage,
            ARC_WELDING))
        .add(row("le_standard_laser_spot_time", Kind::Number, 10, &Project::standardLaserSpotTime,
            &Project::setSpotTime, LASER_WELDING))
        .add(row("le_standard_laser_spot_peak_power", Kind::Number, 10, &Project::standardLaserPeakPower,
            &Project::setSpotPeakPower, LASER_WELDING))
        .add(row("le_standard_laser_spot_scan_frequence", Kind::Number, 5, &Project::standardLaserScanningFrequency,
            &Project::setSpotScanningFrequency, LASER_WELDING));
}

void SpotWeldProjectProgramNodeView::styleHandle()
{
    namespace styles = node_screen_styles;
    // The member names are generated from the form, so their spelling, as in
    // frm_standard_spot_volytage, has to follow the form's object names.
    for (QWidget* frame : {m_ui->frm_standard_spot_time, m_ui->frm_standard_spot_current,
             m_ui->frm_standard_spot_volytage, m_ui->frm_standard_laser_spot_time,
             m_ui->frm_standard_laser_spot_peak_power, m_ui->frm_standard_laser_spot_scan_frequence})
        frame->setStyleSheet(styles::kFieldFrame);
    for (QWidget* edit : {m_ui->le_standard_spot_time, m_ui->le_standard_spot_current, m_ui->le_standard_spot_voltage,
             m_ui->le_standard_laser_spot_time, m_ui->le_standard_laser_spot_peak_power,
             m_ui->le_standard_laser_spot_scan_frequence})
        edit->setStyleSheet(styles::kFieldEdit);
    for (QWidget* label : {m_ui->lbl_standard_spot_time, m_ui->lbl_standard_spot_current,
             m_ui->lbl_standard_spot_voltage, m_ui->lbl_standard_laser_spot_time,
             m_ui->lbl_standard_laser_spot_peak_power, m_ui->lbl_standard_laser_spot_scan_frequence})
        label->setStyleSheet(styles::kFieldLabel);
    // Pressed and disabled share one picture; only the normal state has its own.
    m_ui->pbn_icon->setStyleSheet(
        "QPushButton{border: 0px;background-image: url(:/icons/edit_3_normal.png);}QPushButton::pressed{"
        "background-image: url(:/icons/edit_3_press.png);}QPushButton::disabled{background-image: "
        "url(:/icons/edit_3_press.png);}");
}

void SpotWeldProjectProgramNodeView::registerRename()
{
    // The keyboard may answer after the screen is gone.
    QPointer<SpotWeldProjectProgramNodeView> self(this);
    // Both lambdas hold a copy of the QPointer, which turns null when the screen is destroyed; a
    // captured this would be left dangling. The first one supplies the text to start from, the
    // second receives the new name.
    m_keyboards->registerName(
        m_ui->pbn_icon,
        [self] { return self ? self->m_ui->lbl_current_node_text->text().toStdString() : std::string(); },
        [self](const std::string& text) {
            // Tests the screen first and then the project, since the host may have no project to
            // offer by the time the answer arrives.
            auto* project = self ? self->contribution() : nullptr;
            if (!project)
                return;
            // The label is updated by hand because rename only writes to the data model and does
            // not refresh this screen.
            self->m_ui->lbl_current_node_text->setText(QString::fromStdString(text));
            project->rename(text);
        });
}

void SpotWeldProjectProgramNodeView::openView()
{
    auto* project = contribution();
    if (!m_built || !project)
        return;
    // Fills the arc and the laser fields alike, so the page chosen below already shows current
    // values.
    m_fields.refill();
    const auto install = project->getInstallNode();
    if (!install)
        qWarning() << "{weld} no welding installation: the spot-weld project shows the arc values";
    // A missing installation counts as arc here, unlike on the spot point's screen, where it
    // yields -1 and leaves the page unchanged.
    const int type = install ? int(install->weldTypeIndex) : int(ARC_WELDING);
    // The type is used as the page index, arc 0 and laser 1; an unknown type keeps the page that
    // is showing.
    if (type == ARC_WELDING || type == LASER_WELDING)
        m_ui->stk_spot_standard_params->setCurrentIndex(type);
    m_ui->lbl_current_node_text->setText(QString::fromStdString(project->nodeName));
}

// Connected by name in setupUi. The literal must equal both the widget's name and the name in the
// row declared above, since the table finds the row by it.
void SpotWeldProjectProgramNodeView::on_le_standard_spot_current_textChanged(const QString& text)
{
    m_fields.edited(QStringLiteral("le_standard_spot_current"), text);
}

void SpotWeldProjectProgramNodeView::on_le_standard_spot_voltage_textChanged(const QString& text)
{
    m_fields.edited(QStringLiteral("le_standard_spot_voltage"), text);
}

void SpotWeldProjectProgramNodeView::on_le_standard_spot_time_textChanged(const QString& text)
{
    m_fields.edited(QStringLiteral("le_standard_spot_time"), text);
}

void SpotWeldProjectProgramNodeView::on_le_standard_laser_spot_peak_power_textChanged(const QString& text)
{
    m_fields.edited(QStringLiteral("le_standard_laser_spot_peak_power"), text);
}

// The spelling "frequence" is part of the widget's name, so slot, literal, row and form have to
// keep it alike.
void SpotWeldProjectProgramNodeView::on_le_standard_laser_spot_scan_frequence_textChanged(const QString& text)
{
    m_fields.edited(QStringLiteral("le_standard_laser_spot_scan_frequence"), text);
}

// Leads through its row to setSpotTime with LASER_WELDING, and so to standardLaserSpotTime rather
// than the arc time.
void SpotWeldProjectProgramNodeView::on_le_standard_laser_spot_time_textChanged(const QString& text)
{
    m_fields.edited(QStringLiteral("le_standard_laser_spot_time"), text);
}
