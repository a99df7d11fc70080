/*
 * Converts process rows between their stored text, a run of "label:value/" pieces, and CraftParam.
 * One table of fields per row kind serves both directions: parse() cuts the texts with
 * storedRows() and writes each value through the table, and formatRow() reads the values back
 * through it. Those readers go by position and drop the labels unread, so the order of the table
 * is part of the stored format. split() is separate from this and returns the labels with their
 * values.
 */
#include "installation/process_parameter_rows.h"

#include <QString>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace {

using weld_common_datatype::weld_node_management::CraftParam;

// Rows are typed in by hand through the screen's cells or edited in stored
// installations; anything that is not a finite number reads as 0 so that no
// "inf" or "nan" can travel on into a robot script.
double toNumber(const QString& text)
{
    // Text such as "12abc" fails the conversion, while "nan" converts and is stopped by the
    // isfinite check; both give 0.
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// Truncates toward zero, then keeps the low bits the field can hold, as a
// C++ integer conversion of the truncated value would.
template <typename T>
T toField(double value)
{
    // Just below 2 to the power 63, about 9.223e18, because converting a double beyond the int64_t
    // range is undefined. The test is written so that NaN fails it too. In a 16-bit field, 70000.9
    // is cut to 70000 and then kept as 70000 - 65536 = 4464.
    const double limit = 9.2e18;
    if (!(value > -limit && value < limit)) {
        return 0;
    }
    return static_cast<T>(static_cast<int64_t>(value));
}

// One field of a row: its label and where its value lives. Whole-number
// fields take the value as toField does; the rest keep it as it is.
struct RowField
{
    const char* label;
    double (*read)(const CraftParam&);
    void (*write)(CraftParam&, double);
};

// The member is a template argument, so the lambdas capture nothing and can convert to the plain
// function pointers of RowField.
template <auto Member>
RowField field(const char* label)
{
    using Value = std::remove_reference_t<decltype(std::declval<CraftParam&>().*Member)>;
    return {label, [](const CraftParam& row) { return double(row.*Member); },
        [](CraftParam& row, double value) {
            if constexpr (std::is_floating_point_v<Value>)
                row.*Member = value;
            else
                row.*Member = toField<Value>(value);
        }};
}

// The fields in stored order: arc and laser rows begin alike.
std::vector<RowField> rowFields(ProcessParameterRows::RowKind kind)
{
    // Inserting or moving an entry shifts the values of rows already stored, since they are read
    // by position.
    std::vector<RowField> fields{field<&CraftParam::id>("ID:"), field<&CraftParam::plate_thickness>("plate_thickness:"),
        field<&CraftParam::craft_speed>("craft_speed:")};
    // A laser row ends here with 7 fields; an arc row goes on to 15.
    if (kind == ProcessParameterRows::RowKind::Laser) {
        fields.insert(fields.end(),
            {field<&CraftParam::craft_power>("craft_power:"),
                field<&CraftParam::craft_las_frequency>("craft_las_frequency:"),
                field<&CraftParam::craft_ramp_time>("craft_ramp_time:"),
                field<&CraftParam::craft_slow_descent_time>("craft_slow_descent_time:")});
        return fields;
    }
    fields.insert(fields.end(),
        {field<&CraftParam::craft_current>("craft_current:"), field<&CraftParam::craft_voltage>("craft_voltage:"),
            field<&CraftParam::craft_weave>("craft_weave:"), field<&CraftParam::craft_frequency>("craft_frequency:"),
            field<&CraftParam::craft_amplitude>("craft_amplitude:"),
            field<&CraftParam::craft_standing_time>("craft_standing_time:"),
            field<&CraftParam::craft_hold_distance>("craft_hold_distance:"),
            field<&CraftParam::craft_angle>("craft_angle:"), field<&CraftParam::craft_direction>("craft_direction:"),
            field<&CraftParam::craft_off_voltage>("craft_off_voltage:"),
            field<&CraftParam::craft_off_current>("craft_off_current:"),
            field<&CraftParam::craft_arc_extinguishing_time>("craft_arc_extinguishing_time:")});
    return fields;
}

// Labels come from the same table as the values, so the two cannot drift apart in number or order.
std::vector<std::string> labelsOf(ProcessParameterRows::RowKind kind)
{
    std::vector<std::string> labels;
    for (const RowField& each : rowFields(kind))
        labels.emplace_back(each.label);
    return labels;
}

std::string formatRow(const CraftParam& row, ProcessParameterRows::RowKind kind)
{
    std::vector<double> values;
    for (const RowField& each : rowFields(kind))
        values.push_back(each.read(row));
    return ProcessParameterRows::format(values, labelsOf(kind));
}

// Takes the next value off the front of a row text: the piece up to the
// first slash, without its label when it has one.
QString takeValue(QString& working)
{
    // "ID:3/plate_thickness:2/" gives "3" and leaves "plate_thickness:2/" in working. Without a
    // slash the whole text is the piece and working becomes empty, so further calls return empty
    // text.
    const int slash = working.indexOf(QLatin1Char('/'));
    const QString piece = slash < 0 ? working : working.left(slash);
    const int colon = piece.indexOf(QLatin1Char(':'));
    working = slash < 0 ? QString() : working.mid(slash + 1);
    return colon < 0 ? piece : piece.mid(colon + 1);
}

} // namespace

std::vector<std::string> ProcessParameterRows::arcLabels()
{
    return labelsOf(RowKind::Arc);
}

std::vector<std::string> ProcessParameterRows::laserLabels()
{
    return labelsOf(RowKind::Laser);
}

// Only the number of labels matters here; their text is not compared with the row. Fields past the
// shorter of the labels and the table are not written.
std::map<int, CraftParam> ProcessParameterRows::parse(
    const std::vector<std::string>& rows, const std::vector<std::string>& labels, RowKind kind)
{
    std::map<int, CraftParam> parsed;
    const std::vector<RowField> fields = rowFields(kind);
    for (const StoredRow& stored : storedRows(rows, labels.size())) {
        CraftParam row;
        for (std::size_t position = 0; position < stored.valueTexts.size() && position < fields.size(); ++position)
            fields[position].write(row, number(stored.valueTexts[position]));
        // emplace does not overwrite: of two rows with ID 4 the first one stays. Rows whose ID
        // cannot be read share the id 0, so only the first of them is kept.
        parsed.emplace(stored.id, row);
    }
    return parsed;
}

std::vector<ProcessParameterRows::StoredRow> ProcessParameterRows::storedRows(
    const std::vector<std::string>& rows, std::size_t labelCount)
{
    std::vector<StoredRow> stored;
    // An empty first text means no rows at all, whatever follows it.
    if (rows.empty() || rows.front().empty())
        return stored;
    for (const std::string& text : rows) {
        QString working = QString::fromStdString(text);
        StoredRow row;
        for (std::size_t position = 0; position < labelCount; ++position) {
            // Counts the values the text really has, while valueTexts is filled up to labelCount
            // with empty texts. "ID:3/plate_thickness:2/" with 15 labels gives given 2 and 15
            // value texts, 13 of them empty.
            if (!working.isEmpty())
                ++row.given;
            row.valueTexts.push_back(takeValue(working).toStdString());
        }
        // The first value is the id, truncated to a whole number: "3.7" gives 3, and text that is
        // no number gives 0.
        row.id = row.valueTexts.empty() ? 0 : toField<int32_t>(number(row.valueTexts.front()));
        stored.push_back(std::move(row));
    }
    return stored;
}

double ProcessParameterRows::number(const std::string& valueText)
{
    return toNumber(QString::fromStdString(valueText));
}

// The labels set the length: missing values are written as 0.000000 and surplus values are
// dropped. The label "ID:" with 3 gives "ID:3.000000/", and anything beyond six decimals is
// rounded away.
std::string ProcessParameterRows::format(const std::vector<double>& values, const std::vector<std::string>& labels)
{
    QString text;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const double value = i < values.size() ? values[i] : 0.0;
        text += QString::fromStdString(labels[i]) + QString::number(value, 'f', 6) + QLatin1Char('/');
    }
    return text.toStdString();
}

std::string ProcessParameterRows::formatArc(const CraftParam& row)
{
    return formatRow(row, RowKind::Arc);
}

std::string ProcessParameterRows::formatLaser(const CraftParam& row)
{
    return formatRow(row, RowKind::Laser);
}

// Stricter than takeValue(): a pair counts only with both its colon and its closing slash, so
// "a:1/b:2" gives just a and 1. The labels come back without the colon, unlike those of
// arcLabels() and laserLabels().
ProcessParameterRows::LabelledValues ProcessParameterRows::split(const std::string& text)
{
    LabelledValues pairs;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t colon = text.find(':', position);
        if (colon == std::string::npos) {
            break;
        }
        const std::size_t slash = text.find('/', colon + 1);
        if (slash == std::string::npos) {
            break;
        }
        pairs.emplace_back(text.substr(position, colon - position), text.substr(colon + 1, slash - colon - 1));
        // Moving past the slash makes each round advance, so the loop ends for any text.
        position = slash + 1;
    }
    return pairs;
}
