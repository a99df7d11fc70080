// Installation screen: the process-parameter table. Every edit saves the
// whole table at once, so the stored rows always match what the user sees.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableWidget>
#include <algorithm>
#include <cmath>
#include <optional>

#include "foundation/integer_range_validator.h"
#include "foundation/weld_log.h"
#include "installation/process_rows/installation_row_id_validator.h"
#include "installation/process_rows/process_parameter_rows.h"
#include "installation/process_rows/process_row_cells.h"
#include "installation/process_rows/process_row_limits.h"
#include "installation/screen/weld_installation_node_view.h"
#include "installation/weld_installation_node.h"

#include "ui_weld_installation_node_view.h"

namespace {

constexpr int cellHeight = 30;
constexpr int maxRowId = 999;
const char* const checkBoxStyle = "QCheckBox::indicator{width: 25px;height: 25px;}";
const char* const weaveStyle = "QComboBox{border: 1px solid #999999;border-radius: 8px;padding-left: 2px;}";

// What a cell keeps of the stored row, so that a row the user did not edit
// is saved exactly as stored and an edit elsewhere in it keeps the other
// values' stored texts: its value text as stored (the row text on the
// check box's cell) and what it showed for it.
const char* const kStoredText = "storedText";
const char* const kShownText = "shownText";
const char* const kShownIndex = "shownIndex";

// The value text a cell saves: as stored while it shows what it showed
// for it, else its entry in the stored form ("%f").
std::string savedText(const QWidget* field, bool unchanged, double entry)
{
    const QVariant stored = field->property(kStoredText);
    if (unchanged && stored.isValid())
        return stored.toString().toStdString();
    return ProcessParameterRows::valueText(entry);
}

// The id a node finds a row text by; none for a row without one.
std::optional<int> rowIdOf(const std::string& text, const std::vector<std::string>& labels)
{
    const auto stored = ProcessParameterRows::storedRows({text}, labels);
    return stored.empty() ? std::nullopt : stored.front().id;
}

// A value as its cell shows it: the number in full and in plain digits (an
// id of 1000000, not "1e+06", which reads as no id), or a stored text that
// is no number as it stands, so that the cell shows what the row holds.
QString cellText(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString cellText(const QString& stored)
{
    bool readable = false;
    const double value = stored.toDouble(&readable);
    return readable && std::isfinite(value) ? cellText(value) : stored;
}

// The width a field needs to show its whole text without scrolling it: the
// text, the cursor and the two pixels the field keeps on either side, with
// what its frame and style take around them.
int fieldWidthFor(const QLineEdit* field)
{
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    option.lineWidth
        = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    const QRect room = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    const QMargins margins = field->textMargins();
    const int around = field->width() - room.width() + margins.left() + margins.right();
    return field->fontMetrics().horizontalAdvance(field->text()) + 1 + 4 + around;
}

QFrame* centredCellFrame(int width, QWidget* content)
{
    auto* frame = new QFrame;
    frame->setFixedSize(width, cellHeight);
    auto* layout = new QHBoxLayout(frame);
    layout->setSpacing(0);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addStretch();
    layout->addWidget(content);
    layout->addStretch();
    return frame;
}

} // namespace

void WeldInstallationNodeView::initializeCraftParam()
{
    QTableWidget* table = m_ui->tbw_craft_param;
    table->setShowGrid(false);
    const bool arc = !m_node || int(m_node->weldTypeIndex) == 0;
    const QStringList headers = arc
        ? QStringList{tr("Default Parameters"), tr("ID"), tr("Plate Thickess"), tr("Speed"), tr("CURRENT"),
            tr("Welding Voltage"), tr("Swinging Shape"), tr("Swing Frequency"), tr("Swing Amplitude"), tr("Dwell Time"),
            tr("Hold Distance"), tr("Angle"), tr("Direction"), tr("Discharge Extinction Voltage"),
            tr("Discharge Extinction Current"), tr("Reburning Time")}
        : QStringList{tr("Default Parameters"), tr("ID"), tr("Plate Thickess"), tr("Speed"), tr("Power"),
            tr("Las Frequency"), tr("Ramp Time"), tr("Slow Descent Time")};
    table->setColumnCount(headers.size());
    table->setHorizontalHeaderLabels(headers);
    fitProcessTableColumns();
}

void WeldInstallationNodeView::fitProcessTableColumns()
{
    // A column is as wide as its header, or as the widest value a cell of it
    // shows, so that no cell scrolls its value out of sight ("l80.123456"
    // for 180.123456).
    QTableWidget* table = m_ui->tbw_craft_param;
    const QFontMetrics metrics(table->font());
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem* header = table->horizontalHeaderItem(column);
        int width = (header ? metrics.horizontalAdvance(header->text()) : 0) + 40;
        for (int row = 0; row < table->rowCount(); ++row) {
            if (const QTableWidgetItem* item = table->item(row, column))
                width = std::max(width, metrics.horizontalAdvance(item->text()) + 20);
            QWidget* cell = table->cellWidget(row, column);
            if (auto* field = cell ? cell->findChild<QLineEdit*>() : nullptr) {
                field->ensurePolished();
                width = std::max(width, fieldWidthFor(field) + 10);
            } else if (auto* weave = cell ? cell->findChild<QComboBox*>() : nullptr) {
                weave->ensurePolished();
                width = std::max(width, weave->sizeHint().width() + 2);
            }
        }
        table->setColumnWidth(column, width);
        for (int row = 0; row < table->rowCount(); ++row) {
            QWidget* cell = table->cellWidget(row, column);
            if (!cell)
                continue;
            cell->setFixedSize(width, cellHeight);
            if (auto* field = cell->findChild<QLineEdit*>())
                field->setFixedSize(std::max(width - 10, 10), 24);
            else if (auto* weave = cell->findChild<QComboBox*>())
                weave->setFixedWidth(std::max(width - 2, 10));
        }
    }
}

void WeldInstallationNodeView::updateParameterTable()
{
    QTableWidget* table = m_ui->tbw_craft_param;
    if (!m_defaultButtonGroup) {
        m_defaultButtonGroup = new QButtonGroup(this);
        m_defaultButtonGroup->setExclusive(true);
    }
    for (QAbstractButton* box : m_defaultButtonGroup->buttons())
        m_defaultButtonGroup->removeButton(box);
    table->setRowCount(0);
    if (!m_node)
        return;

    m_processIds.clear();
    const int weldType = m_node->weldTypeIndex;
    if (weldType == 0 || weldType == 1) {
        // The welding type's own rows, every one in the order saved, two
        // with one id too (earlier keypads let an id be typed twice): the
        // one id list names the rows of both tables, and of the table saved
        // last in an installation saved before.
        const bool laser = weldType == 1;
        const std::vector<std::string> texts = laser ? m_node->lasProcessParameters : m_node->processParameters;
        const auto stored = ProcessParameterRows::storedRows(
            texts, laser ? ProcessParameterRows::laserLabels() : ProcessParameterRows::arcLabels());
        const int defaultId = m_node->defaultId;
        for (std::size_t i = 0; i < stored.size() && i < texts.size(); ++i) {
            if (stored[i].id)
                m_processIds.insert(*stored[i].id);
            addProcessRow(stored[i].valueTexts, texts[i], stored[i].id == defaultId);
        }
    }
    fitProcessTableColumns();
    showProcessRowWarnings();
}

void WeldInstallationNodeView::addProcessParameterTableRows(const CraftParam& row, bool isDefault)
{
    const int weldType = m_node ? int(m_node->weldTypeIndex) : 0;
    const auto kind = weldType == 1 ? ProcessParameterRows::RowKind::Laser : ProcessParameterRows::RowKind::Arc;
    std::vector<std::string> texts;
    for (const double value : ProcessParameterRows::values(row, kind))
        texts.push_back(ProcessParameterRows::valueText(value));
    addProcessRow(texts, std::string(), isDefault);
}

void WeldInstallationNodeView::addProcessRow(
    const std::vector<std::string>& valueTexts, const std::string& storedRow, bool isDefault)
{
    QTableWidget* table = m_ui->tbw_craft_param;
    const int r = table->rowCount();
    table->insertRow(r);
    table->setRowHeight(r, cellHeight + 4);
    addQCheckBox(r, isDefault);
    // A row made here has no stored text: it is saved from its cells.
    if (!storedRow.empty())
        table->cellWidget(r, 0)->setProperty(kStoredText, QString::fromStdString(storedRow));

    const int weldType = m_node ? int(m_node->weldTypeIndex) : 0;
    const auto kind = weldType == 1 ? ProcessParameterRows::RowKind::Laser : ProcessParameterRows::RowKind::Arc;
    // A row without an id a node can name cannot be the default either.
    if (auto* box = table->cellWidget(r, 0)->findChild<QCheckBox*>()) {
        const auto labels = kind == ProcessParameterRows::RowKind::Laser ? ProcessParameterRows::laserLabels()
                                                                         : ProcessParameterRows::arcLabels();
        box->setEnabled(storedRow.empty() ? !valueTexts.empty() && ProcessParameterRows::wholeId(valueTexts.front())
                                          : rowIdOf(storedRow, labels).has_value());
    }
    std::vector<ProcessRowCells::Cell> cells = ProcessRowCells::cells(kind);
    // Another welding type has no columns of its own.
    if (weldType != 0 && weldType != 1)
        cells.resize(3);
    // Each cell shows the value as stored, in full, not as a whole-number
    // field reads it (an amplitude of 300 mm is no 44 mm, an id of
    // 2147483647 no 2.14748e+09).
    std::vector<double> values;
    for (const std::string& text : valueTexts)
        values.push_back(ProcessParameterRows::number(text));
    values.resize(cells.size());
    // The end cells take what the welding configuration file allows.
    const auto configured = [this](const char* key, int fallback) {
        const auto found = m_configuredMaxima.find(key);
        return found != m_configuredMaxima.end() && found->second > 0 ? found->second : fallback;
    };
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const ProcessRowCells::Cell& cell = cells[i];
        const int column = int(i) + 1;
        const QString stored = i < valueTexts.size() ? QString::fromStdString(valueTexts[i]) : QString();
        if (cell.fieldName.empty()) {
            addQQComboBoxCells(QString::fromStdString(cell.label), r, column, int(values[i]), 0);
            keepStoredChoice(table->cellWidget(r, column)->findChild<QComboBox*>(), stored, values[i]);
            continue;
        }
        double maximum = cell.maximum;
        if (cell.label == "craft_off_voltage")
            maximum = configured("maximum_welding_voltage", 50);
        else if (cell.label == "craft_off_current")
            maximum = configured("maximum_welding_current", 350);
        addQLineEditCells(QString::fromStdString(cell.fieldName), r, column, values[i], cell.lowestEntry, maximum);
        auto* field = table->cellWidget(r, column)->findChild<QLineEdit*>();
        if (i < valueTexts.size()) {
            const QSignalBlocker blocker(field);
            field->setText(cellText(stored));
        }
        field->setProperty(kStoredText, stored);
        field->setProperty(kShownText, field->text());
    }
}

void WeldInstallationNodeView::keepStoredChoice(QComboBox* weave, const QString& stored, double value)
{
    // A stored value that is none of the choices (a weave shape of 5 or
    // 2.5) is shown as it is and kept until another is chosen: the node
    // that welds with it judges it, as stored.
    const QSignalBlocker blocker(weave);
    bool readable = false;
    stored.toDouble(&readable);
    const bool choice = readable && std::trunc(value) == value && value >= 0 && value < weave->count();
    if (!choice) {
        weave->addItem(cellText(stored));
        weave->setCurrentIndex(weave->count() - 1);
    }
    weave->setProperty(kStoredText, stored);
    weave->setProperty(kShownIndex, weave->currentIndex());
}

void WeldInstallationNodeView::addQLineEditCells(
    const QString& name, int row, int column, double value, double min, double max)
{
    QTableWidget* table = m_ui->tbw_craft_param;
    const int width = table->columnWidth(column);
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setAlignment(Qt::AlignCenter);
    field->setText(cellText(value));
    field->setFixedSize(std::max(width - 10, 10), 24);
    table->setCellWidget(row, column, centredCellFrame(width, field));

    if (m_keyboards) {
        // Whole numbers inside the cell's range, from its lowest entry (the
        // weave frequency's 1 Hz keeps 0 out). The welder form may be
        // changed while the table stands, so its limits are asked at each
        // entry.
        const auto bounds = [this, column, min, max]() {
            const auto [low, high] = processCellBounds(column, min, max);
            return std::make_pair(
                static_cast<std::int32_t>(std::ceil(low)), static_cast<std::int32_t>(std::floor(high)));
        };
        std::shared_ptr<tesk::velk_scope::InputValidator> validator;
        if (column == 1) {
            validator = std::make_shared<InstallationRowIdValidator>(
                bounds, [this, field](int id) { return processIdTakenByAnotherRow(id, field); });
        } else {
            validator = std::make_shared<tesk::velk_scope::IntegerRangeValidator>(bounds);
        }
        m_keyboards->registerIntegerKeyboard(
            field, [field]() { return field->text().toStdString(); }, validator,
            [field](std::string text) { field->setText(QString::fromStdString(text)); });
    }

    if (column == 1) {
        connect(field, &QLineEdit::textChanged, this, [this, table, field](const QString& text) {
            const auto id = ProcessParameterRows::wholeId(text.toStdString());
            for (int r = 0; r < table->rowCount(); ++r) {
                QWidget* idCell = table->cellWidget(r, 1);
                QWidget* boxCell = table->cellWidget(r, 0);
                auto* box = boxCell ? boxCell->findChild<QCheckBox*>() : nullptr;
                if (!idCell || !idCell->isAncestorOf(field) || !box)
                    continue;
                // A default row keeps being the default when its identifier
                // changes; a row that gets an id can be marked.
                if (m_node && id && box->isChecked())
                    m_node->defaultId = *id;
                box->setEnabled(id.has_value());
            }
            fitProcessTableColumns();
            updateProcessConfiguration();
        });
    } else {
        connect(field, &QLineEdit::textChanged, this, [this]() {
            fitProcessTableColumns();
            updateProcessConfiguration();
        });
    }
}

std::pair<double, double> WeldInstallationNodeView::processCellBounds(int column, double min, double max) const
{
    const auto welder
        = m_node ? ProcessRowLimits::welderOf(m_node->weldTypeIndex, m_node->communicationTypeIndex) : std::nullopt;
    if (!welder)
        return {min, max};
    const std::vector<std::string> labels = *welder == ProcessRowLimits::Welder::Laser
        ? ProcessParameterRows::laserLabels()
        : ProcessParameterRows::arcLabels();
    if (column < 1 || column > int(labels.size()))
        return {min, max};
    std::string label = labels[std::size_t(column - 1)];
    label.pop_back(); // its colon
    const auto limit = ProcessRowLimits::limit(*welder, label);
    if (!limit)
        return {min, max};
    return {std::max(min, limit->minimum), std::min(max, limit->maximum)};
}

void WeldInstallationNodeView::addQQComboBoxCells(
    const QString&, const int& row, const int& column, const int& index, const double&)
{
    QTableWidget* table = m_ui->tbw_craft_param;
    const int width = table->columnWidth(column);
    auto* weave = new QComboBox;
    weave->addItems({tr("None"), tr("Sine"), tr("Spiral"), tr("Crescent"), tr("ZIGZAG")});
    weave->setStyleSheet(weaveStyle);
    weave->setFixedWidth(std::max(width - 2, 10));
    weave->setCurrentIndex(index);
    table->setCellWidget(row, column, centredCellFrame(width, weave));
    connect(weave, &QComboBox::currentTextChanged, this, [this]() { updateProcessConfiguration(); });
}

void WeldInstallationNodeView::addQCheckBox(const int& row, const bool& isDefault)
{
    QTableWidget* table = m_ui->tbw_craft_param;
    auto* box = new QCheckBox;
    box->setStyleSheet(checkBoxStyle);
    table->setCellWidget(row, 0, centredCellFrame(table->columnWidth(0), box));
    m_defaultButtonGroup->addButton(box);
    connect(box, &QCheckBox::clicked, this, &WeldInstallationNodeView::updateDefaultWeldingDefaultParameters);
    box->setChecked(isDefault);
}

double WeldInstallationNodeView::obtainProcessTableQLineEditData(const int& row, const int& column) const
{
    QWidget* cell = m_ui->tbw_craft_param->cellWidget(row, column);
    const auto* field = cell ? cell->findChild<QLineEdit*>() : nullptr;
    return field ? field->text().toDouble() : -1.0;
}

int WeldInstallationNodeView::obtainProcessTableQComboBoxData(const int& row, const int& column) const
{
    QWidget* cell = m_ui->tbw_craft_param->cellWidget(row, column);
    const auto* selector = cell ? cell->findChild<QComboBox*>() : nullptr;
    return selector ? selector->currentIndex() : -1;
}

bool WeldInstallationNodeView::processIdTakenByAnotherRow(int id, const QLineEdit* cell) const
{
    const QTableWidget* table = m_ui->tbw_craft_param;
    for (int row = 0; row < table->rowCount(); ++row) {
        QWidget* idCell = table->cellWidget(row, 1);
        const auto* field = idCell ? idCell->findChild<QLineEdit*>() : nullptr;
        if (field && field != cell && ProcessParameterRows::wholeId(field->text().toStdString()) == id)
            return true;
    }
    // A row of the other welding type's table: a node's row would be
    // another after the type is switched.
    const std::vector<int> others = otherTableRowIds();
    return std::find(others.begin(), others.end(), id) != others.end();
}

std::vector<int> WeldInstallationNodeView::otherTableRowIds() const
{
    if (!m_node)
        return {};
    switch (int(m_node->weldTypeIndex)) {
    case 0:
        return m_node->storedRowIds(ProcessParameterRows::RowKind::Laser);
    case 1:
        return m_node->storedRowIds(ProcessParameterRows::RowKind::Arc);
    default:
        return {};
    }
}

void WeldInstallationNodeView::updateProcessConfiguration()
{
    m_processIds.clear();
    if (!m_node)
        return;
    const int weldType = m_node->weldTypeIndex;
    if (weldType != 0 && weldType != 1)
        return;

    const std::vector<std::string> labels
        = weldType == 0 ? ProcessParameterRows::arcLabels() : ProcessParameterRows::laserLabels();
    const QTableWidget* table = m_ui->tbw_craft_param;
    std::vector<std::string> rows;
    std::vector<int> ids;
    for (int row = 0; row < table->rowCount(); ++row) {
        std::vector<std::string> texts;
        bool edited = false;
        for (int column = 1; column <= int(labels.size()); ++column) {
            QWidget* cell = table->cellWidget(row, column);
            const QWidget* field = nullptr;
            bool unchanged = false;
            if (const auto* weave = cell ? cell->findChild<QComboBox*>() : nullptr) {
                field = weave;
                unchanged = weave->currentIndex() == weave->property(kShownIndex).toInt();
            } else if (const auto* line = cell ? cell->findChild<QLineEdit*>() : nullptr) {
                field = line;
                unchanged = line->text() == line->property(kShownText).toString();
            }
            const bool weaveColumn = weldType == 0 && column == 6;
            const double entry = weaveColumn ? obtainProcessTableQComboBoxData(row, column)
                                             : obtainProcessTableQLineEditData(row, column);
            edited = edited || !unchanged;
            texts.push_back(field ? savedText(field, unchanged, entry) : ProcessParameterRows::valueText(entry));
        }
        // A row nobody edited is saved as it was stored, character for
        // character; an edited one in the stored form, each value it still
        // shows as stored kept as stored.
        const QVariant stored = table->cellWidget(row, 0)->property(kStoredText);
        rows.push_back(!edited && stored.isValid() ? stored.toString().toStdString()
                                                   : ProcessParameterRows::formatTexts(texts, labels));
        // A row without an id a node can name is listed by no id, so that
        // the list names the rows it can offer and loads again.
        if (const auto id = rowIdOf(rows.back(), labels))
            ids.push_back(*id);
    }
    if (weldType == 0)
        m_node->processParameters = rows;
    else
        m_node->lasProcessParameters = rows;
    for (int id : ids)
        m_processIds.insert(id);
    // The one list names the rows of both tables, the arc table's first, so
    // that neither table's rows drop out of it when the type is switched.
    const std::vector<int> others = otherTableRowIds();
    ids.insert(weldType == 0 ? ids.end() : ids.begin(), others.begin(), others.end());
    m_node->processParameterId = ids;
    showProcessRowWarnings();
}

void WeldInstallationNodeView::showProcessRowWarnings()
{
    QStringList lines;
    if (m_node) {
        if (const std::string warning = m_node->defaultRowWarning(); !warning.empty())
            lines << QString::fromStdString(warning);
        // Rows stored so that they cannot be read (by hand, or by earlier
        // versions) load, and are kept as stored until they are edited.
        const int weldType = m_node->weldTypeIndex;
        if (weldType == 0 || weldType == 1) {
            const auto kind = weldType == 1 ? ProcessParameterRows::RowKind::Laser : ProcessParameterRows::RowKind::Arc;
            const auto stored = ProcessParameterRows::storedRows(
                weldType == 1 ? m_node->lasProcessParameters : m_node->processParameters,
                weldType == 1 ? ProcessParameterRows::laserLabels() : ProcessParameterRows::arcLabels());
            for (std::size_t place = 0; place < stored.size(); ++place) {
                if (const std::string notice = ProcessRowCells::notice(kind, stored[place], place + 1); !notice.empty())
                    lines << QString::fromStdString(notice);
            }
        }
        for (const int id : m_node->processRowIds()) {
            if (m_node->processRowHeldMoreThanOnce(id))
                lines << tr("More than one row holds the id %1: a node that names row %1 is refused, since which "
                            "of them to weld with cannot be told. Give each row an id of its own.")
                             .arg(id);
        }
    }
    QLabel* label = m_ui->lbl_process_row_warnings;
    label->setText(lines.join(QLatin1Char('\n')));
    label->setVisible(!lines.isEmpty());
}

void WeldInstallationNodeView::updateDefaultWeldingDefaultParameters()
{
    auto* box = qobject_cast<QCheckBox*>(sender());
    if (!box) {
        qCDebug(weldLog) << "-1";
        return;
    }
    const QTableWidget* table = m_ui->tbw_craft_param;
    for (int row = 0; row < table->rowCount(); ++row) {
        QWidget* boxCell = table->cellWidget(row, 0);
        if (!boxCell || !boxCell->isAncestorOf(box))
            continue;
        QWidget* idCell = table->cellWidget(row, 1);
        const auto* field = idCell ? idCell->findChild<QLineEdit*>() : nullptr;
        const auto id = field ? ProcessParameterRows::wholeId(field->text().toStdString()) : std::nullopt;
        if (id && m_node)
            m_node->defaultId = *id;
        showProcessRowWarnings();
        return;
    }
}

void WeldInstallationNodeView::on_pb_add_clicked()
{
    if (!m_node)
        return;
    // No row of either table has the new id: a node's row stays its own
    // when the welding type is switched.
    std::vector<int> used = m_node->processParameterId;
    for (const auto kind : {ProcessParameterRows::RowKind::Arc, ProcessParameterRows::RowKind::Laser}) {
        const std::vector<int> stored = m_node->storedRowIds(kind);
        used.insert(used.end(), stored.begin(), stored.end());
    }
    int id = 1;
    while (id <= maxRowId && std::find(used.begin(), used.end(), id) != used.end())
        ++id;
    if (id > maxRowId) {
        qWarning() << "{weld} every process row identifier from 1 to" << maxRowId << "is in use";
        return;
    }
    CraftParam row;
    row.id = id;
    row.plate_thickness = 6;
    row.craft_speed = 10;
    row.craft_current = 180;
    row.craft_voltage = 30;
    row.craft_frequency = 1;
    row.craft_amplitude = 10;
    row.craft_power = 2.5;
    row.craft_las_frequency = 1;
    addProcessParameterTableRows(row, false);
    updateProcessConfiguration();
}

void WeldInstallationNodeView::on_pb_del_clicked()
{
    QTableWidget* table = m_ui->tbw_craft_param;
    const int row = table->currentRow();
    if (row < 0)
        return;
    // The row goes whatever its id holds, one beyond what an int holds or
    // none at all included.
    QWidget* idCell = table->cellWidget(row, 1);
    const auto* field = idCell ? idCell->findChild<QLineEdit*>() : nullptr;
    if (const auto id = field ? ProcessParameterRows::wholeId(field->text().toStdString()) : std::nullopt)
        m_processIds.remove(*id);
    if (QWidget* boxCell = table->cellWidget(row, 0)) {
        if (auto* box = boxCell->findChild<QCheckBox*>())
            m_defaultButtonGroup->removeButton(box);
    }
    table->removeRow(row);
    qCDebug(weldLog) << "delete Row:" << row;
    // "defaultId" keeps the id of a deleted default row: a new weld start
    // waits for a row rather than taking "No", which nobody chose, and the
    // screen says so until a row is the default again.
    updateProcessConfiguration();
}
