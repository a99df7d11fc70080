/*
 * Fills the widgets from the settings stored in the root contribution and hands clicks and choices
 * back to it. Building the form creates the teach-in timer and sets the built flag; openView and
 * the refreshes return early until then. The selection and checkbox refreshes read the
 * contribution afresh, and the dry-run box also drives the arc status of the installation. The
 * timer is started and stopped through the public methods, and its timeout runs
 * addingWaypointsToPeripherals.
 */
#include "program_root/weld/weld_program_node_view.h"

#include <QDebug>
#include <QEvent>
#include <QListView>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTimer>

#include "foundation/weld_log.h"
#include "installation/weld_installation_node.h"
#include "program_root/weld/ui_weld_program_node_view.h"
#include "program_root/weld/weld_program_node_contribution.h"

namespace {

const char* const kWeldPicture = ":/icons/weld_normal_tmp.png";

const char* const kOrangeButtonStyle
    = "QPushButton{border-radius: 14px; background-color: #FF7400; padding:2px 10px; font-size:13px; font-weight: "
      "bold; "
      "color: #FFFFFF; line-height: 22px;}QPushButton::hover{background-color: #F29B5B; font-size:13px;font-weight: "
      "bold;}QPushButton::disabled{background-color: #F29B5B; font-size:13px;font-weight: bold;}";

} // namespace

WeldProgramNodeView::WeldProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : NodeScreen(std::move(api), parent)
{ }

WeldProgramNodeView::~WeldProgramNodeView() = default;

void WeldProgramNodeView::buildForm()
{
    // The refreshes take this flag as leave to touch m_ui, so it may be set no earlier than here.
    m_built = true;

    // Null until the form is built, which is why the three timer methods test the pointer first.
    m_teachInTimer = new QTimer(this);
    connect(m_teachInTimer, &QTimer::timeout, this, &WeldProgramNodeView::addingWaypointsToPeripherals);

    init();
    // Must come before styleHandle, which loops over the list filled here.
    allCmbManagerInit();
    styleHandle();
}

void WeldProgramNodeView::init()
{
    // A starting state only: updateChkImitateRun replaces it with the stored value when the view
    // opens.
    const QSignalBlocker blocker(m_ui->chk_imitate_run);
    m_ui->chk_imitate_run->setChecked(true);
}

void WeldProgramNodeView::allCmbManagerInit()
{
    m_comboBoxes = {m_ui->cmb_tcp, m_ui->cmb_feature};
}

void WeldProgramNodeView::styleHandle()
{
    // Resizes of the frame arrive in eventFilter, which fits the picture to it.
    m_ui->frm_weld_image->installEventFilter(this);
    for (QComboBox* box : m_comboBoxes)
        box->setView(new QListView(box));
    m_ui->pbn_new_weld_process->setStyleSheet(kOrangeButtonStyle);
    m_ui->pbn_new_spot_process->setStyleSheet(kOrangeButtonStyle);
    m_ui->pbn_weld_type->setStyleSheet(kOrangeButtonStyle);
    m_ui->lbl_node_title->setStyleSheet("QLabel{font-weight: bold; font-size: 17px; color: #333333}");
    // Matches m_arcState, which starts out false; the click handler changes both together.
    m_ui->pbn_weld_type->setText(tr("add linear state"));
}

void WeldProgramNodeView::openView()
{
    if (!m_built)
        return;
    updateChkImitateRun();
    updateCurrentTcpSelect();
    updateCurrentFeatureSelect();
    updateChkArcDetection();
    showWeldPicture();
    const auto root = contribution();
    const auto install = root ? root->getInstall() : nullptr;
    // Without an installation the button stays hidden, as it does when tool IO is off.
    m_ui->pbn_weld_type->setVisible(install && bool(install->enableToolIo));
}

void WeldProgramNodeView::showWeldPicture()
{
    const QPixmap picture(kWeldPicture);
    if (picture.isNull())
        return;
    // Scaled to fit inside the label without distortion: a 400x200 picture in a 200x200 label
    // becomes 200x100.
    m_ui->lbl_weld_image->setPixmap(
        picture.scaled(m_ui->lbl_weld_image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

bool WeldProgramNodeView::eventFilter(QObject* object, QEvent* event)
{
    if (object == m_ui->frm_weld_image && event->type() == QEvent::Resize) {
        // The label takes the new size first, because showWeldPicture scales to the label and not
        // to the frame.
        m_ui->lbl_weld_image->setFixedSize(m_ui->frm_weld_image->width(), m_ui->frm_weld_image->height());
        showWeldPicture();
    }
    // False lets the frame go on to handle the event itself.
    return false;
}

void WeldProgramNodeView::updateTcpSelections(const QStringList& names)
{
    if (!m_built)
        return;
    // Clearing and refilling changes the current text; unblocked, that would reach setTcpSelection
    // and record a choice the user never made.
    const QSignalBlocker blocker(m_ui->cmb_tcp);
    m_ui->cmb_tcp->clear();
    m_ui->cmb_tcp->addItems(names);
}

void WeldProgramNodeView::updateFeatureSelections(const QStringList& names)
{
    if (!m_built)
        return;
    // Keeps the refill from recording a feature; the stored one is selected separately by
    // updateCurrentFeatureSelect.
    const QSignalBlocker blocker(m_ui->cmb_feature);
    m_ui->cmb_feature->clear();
    m_ui->cmb_feature->addItems(names);
}

void WeldProgramNodeView::updateCurrentTcpSelect()
{
    if (!m_built)
        return;
    const auto root = contribution();
    if (!root)
        return;
    const QSignalBlocker blocker(m_ui->cmb_tcp);
    const int index
        = m_ui->cmb_tcp->findText(QString::fromStdString(root->cmbTcpShow), Qt::MatchExactly | Qt::MatchCaseSensitive);
    qCDebug(weldLog) << "index:" << index;
    // A stored name that is no longer listed gives -1 and shows the first entry. With signals
    // blocked, the stored choice itself stays as it was.
    m_ui->cmb_tcp->setCurrentIndex(index < 0 ? 0 : index);
}

void WeldProgramNodeView::updateCurrentFeatureSelect()
{
    if (!m_built)
        return;
    const auto root = contribution();
    if (!root)
        return;
    m_ui->cmb_feature->setCurrentText(QString::fromStdString(root->cmbFeatureShow));
}

void WeldProgramNodeView::updateChkImitateRun()
{
    if (!m_built)
        return;
    const auto root = contribution();
    if (!root)
        return;
    {
        const QSignalBlocker blocker(m_ui->chk_imitate_run);
        m_ui->chk_imitate_run->setChecked(bool(root->weldImitateRun));
    }
    // The installation holds the opposite sense: dry run ticked means arc operation off.
    if (const auto install = root->getInstall())
        install->setArcOperationStatus(!bool(root->weldImitateRun));
}

void WeldProgramNodeView::updateChkArcDetection()
{
    if (!m_built)
        return;
    const auto root = contribution();
    if (!root)
        return;
    const auto install = root->getInstall();
    const QSignalBlocker blocker(m_ui->chk_arc_detection);
    // Any weld type index other than 0 hides the box and leaves the stored setting alone; without
    // an installation the box is shown.
    if (install && int(install->weldTypeIndex) != 0) {
        m_ui->chk_arc_detection->hide();
        return;
    }
    m_ui->chk_arc_detection->show();
    m_ui->chk_arc_detection->setChecked(bool(root->weldArcDetetion));
}

void WeldProgramNodeView::on_pbn_new_weld_process_clicked()
{
    if (const auto root = contribution())
        root->buildWeldProcess();
}

void WeldProgramNodeView::on_pbn_new_spot_process_clicked()
{
    if (const auto root = contribution())
        root->buildSpotWeldProject();
}

void WeldProgramNodeView::on_cmb_tcp_currentTextChanged(const QString& text)
{
    if (const auto root = contribution())
        root->setTcpSelection(text);
}

void WeldProgramNodeView::on_cmb_feature_currentIndexChanged(const QString& text)
{
    if (const auto root = contribution())
        root->setFeatureSelection(text);
}

void WeldProgramNodeView::on_chk_imitate_run_clicked(bool checked)
{
    const auto root = contribution();
    if (!root)
        return;
    // Store first: the arc status below is derived from the root's value, not from the argument.
    root->setImitateRun(checked);
    if (const auto install = root->getInstall())
        install->setArcOperationStatus(!bool(root->weldImitateRun));
}

void WeldProgramNodeView::on_chk_arc_detection_clicked(bool checked)
{
    if (const auto root = contribution())
        root->setArcDetetion(checked);
}

void WeldProgramNodeView::on_pbn_weld_type_clicked(bool checked)
{
    m_ui->pbn_weld_type->setText(checked ? tr("add arc state ") : tr("add linear state"));
    // Kept in the view alone and read through arcState(); this click records nothing in the root.
    m_arcState = checked;
}

void WeldProgramNodeView::startTeachInTimer(int intervalMs)
{
    // Starting a running QTimer begins its interval again, so repeated calls could keep putting
    // off the tick. A different interval therefore takes effect only after a stop.
    if (m_teachInTimer && !m_teachInTimer->isActive())
        m_teachInTimer->start(intervalMs);
}

void WeldProgramNodeView::stopTeachInTimer()
{
    if (m_teachInTimer && m_teachInTimer->isActive())
        m_teachInTimer->stop();
}

bool WeldProgramNodeView::isTeachInTimerActive() const
{
    return m_teachInTimer && m_teachInTimer->isActive();
}
