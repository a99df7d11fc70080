#include "spot/spot_weld_project/spot_weld_project_program_node_view.h"

#include <QDebug>
#include <QLayout>

#include "installation/weld_installation_node.h"
#include "program_common/move_field_keyboards.h"
#include "program_common/move_field_units.h"
#include "program_common/strict_entry_validator.h"
#include "spot/spot_weld_project/spot_weld_project_program_node_contribution.h"
#include "ui_spot_weld_project_program_node_view.h"
#include "program_common/node_screen_placement.h"

using weld_common_datatype::welder::ARC_WELDING;
using weld_common_datatype::welder::LASER_WELDING;

namespace {

void showNumber(QLineEdit* edit, double value)
{
    const QSignalBlocker blocker(edit);
    edit->setText(MoveFieldUnits::format(value));
}

} // namespace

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
    m_provider = std::move(provider);
    NodeScreenPlacement::placeInHost(parentWidget, this);
    m_ui->setupUi(this);
    styleHandle();
    keyboardHandle();
    m_built = true;
}

SpotWeldProjectProgramNodeContribution* SpotWeldProjectProgramNodeView::contribution() const
{
    return m_provider ? dynamic_cast<SpotWeldProjectProgramNodeContribution*>(m_provider->get()) : nullptr;
}

void SpotWeldProjectProgramNodeView::styleHandle()
{
    for (QWidget* frame : {m_ui->frm_standard_spot_time, m_ui->frm_standard_spot_current,
             m_ui->frm_standard_spot_volytage, m_ui->frm_standard_laser_spot_time,
             m_ui->frm_standard_laser_spot_peak_power, m_ui->frm_standard_laser_spot_scan_frequence})
        frame->setStyleSheet("QFrame{background-color:#FFFFFF;padding: 4 4px;border-radius:15px;border:1px "
                             "solid;border-color:#B8B9BB;}");
    for (QWidget* edit : {m_ui->le_standard_spot_time, m_ui->le_standard_spot_current, m_ui->le_standard_spot_voltage,
             m_ui->le_standard_laser_spot_time, m_ui->le_standard_laser_spot_peak_power,
             m_ui->le_standard_laser_spot_scan_frequence})
        edit->setStyleSheet("QLineEdit{border:none;border-radius:13px;}");
    for (QWidget* label : {m_ui->lbl_standard_spot_time, m_ui->lbl_standard_spot_current,
             m_ui->lbl_standard_spot_voltage, m_ui->lbl_standard_laser_spot_time,
             m_ui->lbl_standard_laser_spot_peak_power, m_ui->lbl_standard_laser_spot_scan_frequence})
        label->setStyleSheet("QLabel{border:none;border-radius:13px;}");
    m_ui->pbn_icon->setStyleSheet(
        "QPushButton{border: 0px;background-image: url(:/icons/edit_3_normal.png);}QPushButton::pressed{"
        "background-image: url(:/icons/edit_3_press.png);}QPushButton::disabled{background-image: "
        "url(:/icons/edit_3_press.png);}");
}

void SpotWeldProjectProgramNodeView::keyboardHandle()
{
    MoveFieldKeyboards keyboards(m_api);
    m_keyboards = keyboards.manager();
    if (!m_keyboards)
        return;
    const auto number = [this](QWidget* field, double minimum, double maximum) {
        m_keyboards->registerPositiveDoubleKeyboard(field, {}, StrictEntryValidator::range(minimum, maximum), {});
    };
    number(m_ui->le_standard_spot_time, 0, 10);
    m_keyboards->registerPositiveDoubleKeyboard(
        m_ui->le_standard_spot_current, {}, StrictEntryValidator::wholeAmperes(0, 350), {});
    number(m_ui->le_standard_spot_voltage, 0, 50);
    number(m_ui->le_standard_laser_spot_time, 0, 10);
    number(m_ui->le_standard_laser_spot_peak_power, 0, 10);
    number(m_ui->le_standard_laser_spot_scan_frequence, 0, 5);
    keyboards.registerName(
        m_ui->pbn_icon, [this] { return m_ui->lbl_current_node_text->text().toStdString(); },
        [this](const std::string& text) {
            auto* project = contribution();
            if (!project)
                return;
            m_ui->lbl_current_node_text->setText(QString::fromStdString(text));
            project->rename(text);
        });
}

void SpotWeldProjectProgramNodeView::openView()
{
    auto* project = contribution();
    if (!m_built || !project)
        return;
    const auto install = project->getInstallNode();
    if (!install) {
        qWarning() << "{weld} no welding installation: the spot-weld project shows the arc values";
    }
    const int type = install ? int(install->weldTypeIndex) : int(ARC_WELDING);
    const auto welderType = static_cast<WelderType>(type);
    updateSpotTime(
        welderType, type == LASER_WELDING ? double(project->standardLaserSpotTime) : double(project->standardSpotTime));
    updateSpotParamsWidget(welderType);
    updateSpotCurrent(project->standardSpotCurrent);
    updateSpotVoltage(project->standardSpotVoltage);
    updateSpotPeakPower(project->standardLaserPeakPower);
    updateSpotScanningFrequence(project->standardLaserScanningFrequency);
    updateNodeNameShow(project->nodeName);
}

void SpotWeldProjectProgramNodeView::updateSpotTime(WelderType type, const double& value)
{
    if (!m_built)
        return;
    if (type == ARC_WELDING)
        showNumber(m_ui->le_standard_spot_time, value);
    else if (type == LASER_WELDING)
        showNumber(m_ui->le_standard_laser_spot_time, value);
}

void SpotWeldProjectProgramNodeView::updateSpotParamsWidget(WelderType type)
{
    if (m_built && (type == ARC_WELDING || type == LASER_WELDING))
        m_ui->stk_spot_standard_params->setCurrentIndex(type);
}

void SpotWeldProjectProgramNodeView::updateSpotCurrent(const double& value)
{
    if (m_built)
        showNumber(m_ui->le_standard_spot_current, value);
}

void SpotWeldProjectProgramNodeView::updateSpotVoltage(const double& value)
{
    if (m_built)
        showNumber(m_ui->le_standard_spot_voltage, value);
}

void SpotWeldProjectProgramNodeView::updateSpotPeakPower(const double& value)
{
    if (m_built)
        showNumber(m_ui->le_standard_laser_spot_peak_power, value);
}

void SpotWeldProjectProgramNodeView::updateSpotScanningFrequence(const double& value)
{
    if (m_built)
        showNumber(m_ui->le_standard_laser_spot_scan_frequence, value);
}

void SpotWeldProjectProgramNodeView::updateNodeNameShow(const std::string& name)
{
    if (m_built)
        m_ui->lbl_current_node_text->setText(QString::fromStdString(name));
}

void SpotWeldProjectProgramNodeView::on_le_standard_spot_current_textChanged(const QString& text)
{
    if (auto* project = contribution())
        project->setSpotCurrent(ARC_WELDING, text.toDouble());
}

void SpotWeldProjectProgramNodeView::on_le_standard_spot_voltage_textChanged(const QString& text)
{
    if (auto* project = contribution())
        project->setSpotVoltage(ARC_WELDING, text.toDouble());
}

void SpotWeldProjectProgramNodeView::on_le_standard_spot_time_textChanged(const QString& text)
{
    if (auto* project = contribution())
        project->setSpotTime(ARC_WELDING, text.toDouble());
}

void SpotWeldProjectProgramNodeView::on_le_standard_laser_spot_peak_power_textChanged(const QString& text)
{
    if (auto* project = contribution())
        project->setSpotPeakPower(LASER_WELDING, text.toDouble());
}

void SpotWeldProjectProgramNodeView::on_le_standard_laser_spot_scan_frequence_textChanged(const QString& text)
{
    if (auto* project = contribution())
        project->setSpotScanningFrequency(LASER_WELDING, text.toDouble());
}

void SpotWeldProjectProgramNodeView::on_le_standard_laser_spot_time_textChanged(const QString& text)
{
    if (auto* project = contribution())
        project->setSpotTime(LASER_WELDING, text.toDouble());
}
