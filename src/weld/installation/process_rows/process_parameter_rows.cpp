/*
 * Turns rows of weld process parameters from stored text into CraftParam values and back. One
 * field list per row kind supplies the labels, the readers and the writers, so a position means
 * the same field in all three. Reading cuts a text into pieces, sorts them into a StoredRow with
 * one slot per label, then converts the slots to numbers and writes them to the fields. Writing
 * runs the other way. Nothing is kept between calls, so callers must pass labels in the order of
 * the kind's field list.
 */
#include "installation/process_rows/process_parameter_rows.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "foundation/shown_text.h"

namespace {

using weld_common_datatype::weld_node_management::CraftParam;

// Rows are typed in by hand through the screen's cells or edited in stored
// installations; anything that is not a finite number reads as 0 so that no
// "inf" or "nan" can travel on into a robot script.
double toNumber(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// Truncates toward zero, then keeps the low bits the field can hold, as a
// C++ integer conversion of the truncated value would.
template <typename T>
T toField(double value)
{
    // The bound lies just under 2^63, about 9.22e18, because converting a double outside the
    // int64_t range is undefined. The condition is written as a negation so that NaN, which fails
    // both comparisons, also gives 0. With a 32-bit T, 2.9 becomes 2 and 2147483648 wraps to
    // -2147483648.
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

// The member is a template argument, not a captured value: only lambdas without captures convert
// to the plain function pointers RowField holds.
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
    // The id must stay first, since storedRows() takes a row's id from the first slot. This order
    // is also the order of ProcessRowCells::cells(), which is matched to a row by position; a
    // field added here needs its cell at the same place there.
    std::vector<RowField> fields{field<&CraftParam::id>("ID:"), field<&CraftParam::plate_thickness>("plate_thickness:"),
        field<&CraftParam::craft_speed>("craft_speed:")};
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

std::vector<std::string> labelsOf(ProcessParameterRows::RowKind kind)
{
    std::vector<std::string> labels;
    for (const RowField& each : rowFields(kind))
        labels.emplace_back(each.label);
    return labels;
}

// The label:value pieces of a row text, each ended by a slash (the last
// one may lack it). A piece without a colon has no label.
struct Piece
{
    std::string label; // with its colon; empty without one
    std::string value;
};

// Cuts at each slash, then at the first colon within the piece. "ID:1/180/" gives {"ID:", "1"} and
// {"", "180"}, and "a:b:c" gives the value "b:c". A closing slash adds no empty piece, but two
// slashes in a row do, and that piece counts as one without a label.
std::vector<Piece> piecesOf(const std::string& text)
{
    std::vector<Piece> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string piece = text.substr(start, end - start);
        const std::size_t colon = piece.find(':');
        if (colon == std::string::npos)
            pieces.push_back({std::string(), piece});
        else
            pieces.push_back({piece.substr(0, colon + 1), piece.substr(colon + 1)});
        start = end + 1;
    }
    return pieces;
}

std::string withoutColon(const std::string& label)
{
    return label.empty() || label.back() != ':' ? label : label.substr(0, label.size() - 1);
}

// Sorts the pieces into label order and notes what does not fit. "ID:1/ID:2/" keeps "1" in the
// first slot, marks it repeated and sets the fault that 'ID' is held twice.
ProcessParameterRows::StoredRow storedRow(const std::string& text, const std::vector<std::string>& labels)
{
    ProcessParameterRows::StoredRow row;
    row.valueTexts.assign(labels.size(), std::string());
    row.labelled.assign(labels.size(), false);
    row.repeated.assign(labels.size(), false);
    for (const Piece& piece : piecesOf(text)) {
        const auto at = std::find(labels.begin(), labels.end(), piece.label);
        std::string fault;
        if (piece.label.empty())
            fault = "holds the value \"" + ShownText::of(piece.value) + "\" without a label";
        else if (at == labels.end())
            fault = "holds the unknown label '" + ShownText::of(withoutColon(piece.label)) + "'";
        else if (row.labelled[std::size_t(at - labels.begin())]) {
            fault = "holds the label '" + ShownText::of(withoutColon(piece.label)) + "' twice";
            // Set for each label found again, even when an earlier piece has already supplied
            // labelFault, because ProcessRowLimits::fault() looks at the flag by itself.
            row.repeated[std::size_t(at - labels.begin())] = true;
        }
        if (!fault.empty()) {
            if (row.labelFault.empty())
                row.labelFault = fault;
            // A repeated label is left out here: its field is known and just its value is in
            // doubt, while a stray piece could belong to any field.
            if (row.strayPiece.empty() && (piece.label.empty() || at == labels.end()))
                row.strayPiece = fault;
            // Skipping the store keeps the first value of a repeated label.
            continue;
        }
        const auto position = std::size_t(at - labels.begin());
        row.labelled[position] = true;
        row.valueTexts[position] = piece.value;
    }
    // Missing labels are looked for after all pieces are sorted, and just when no piece was at
    // fault. Setting labelFault ends the loop, so the first missing label is the one named.
    for (std::size_t position = 0; row.labelFault.empty() && position < labels.size(); ++position) {
        if (!row.labelled[position])
            row.labelFault = "lacks the label '" + withoutColon(labels[position]) + "'";
    }
    return row;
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

std::map<int, CraftParam> ProcessParameterRows::parse(
    const std::vector<std::string>& rows, const std::vector<std::string>& labels, RowKind kind)
{
    std::map<int, CraftParam> parsed;
    // Fields and value texts are paired by position, so labels must come from the same kind as the
    // one passed here.
    const std::vector<RowField> fields = rowFields(kind);
    for (const StoredRow& stored : storedRows(rows, labels)) {
        if (!stored.id)
            continue;
        CraftParam row;
        for (std::size_t position = 0; position < stored.valueTexts.size() && position < fields.size(); ++position) {
            // A label the text lacks leaves its field as CraftParam's construction set it.
            if (stored.labelled[position])
                fields[position].write(row, number(stored.valueTexts[position]));
        }
        // emplace does not overwrite, which is how the first of two rows with the same id wins.
        parsed.emplace(*stored.id, row);
    }
    return parsed;
}

std::vector<ProcessParameterRows::StoredRow> ProcessParameterRows::storedRows(
    const std::vector<std::string>& rows, const std::vector<std::string>& labels)
{
    std::vector<StoredRow> stored;
    // An empty first text empties the whole result, whatever rows follow it.
    if (rows.empty() || rows.front().empty())
        return stored;
    for (const std::string& text : rows) {
        StoredRow row = storedRow(text, labels);
        // A repeated ID gives no id, since either of its values could be meant. The emptiness test
        // guards front() when the caller passes no labels.
        if (!row.valueTexts.empty() && row.labelled.front() && !row.repeated.front())
            row.id = wholeId(row.valueTexts.front());
        stored.push_back(std::move(row));
    }
    return stored;
}

double ProcessParameterRows::number(const std::string& valueText)
{
    return toNumber(QString::fromStdString(valueText));
}

std::optional<int> ProcessParameterRows::wholeId(const std::string& valueText)
{
    bool readable = false;
    // The finiteness test below is needed because infinity equals its own truncation and would
    // pass as whole. "7.000000" gives 7, while "1.5" and "2147483648" give none.
    const double value = QString::fromStdString(valueText).toDouble(&readable);
    // A negative id is none a node can name: a weld start's row -1 is its
    // "No" (no arc) and -2 its wait for a row, so a seam set to it welded
    // without an arc.
    if (!readable || !std::isfinite(value) || std::trunc(value) != value || value < 0 || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

std::string ProcessParameterRows::format(const std::vector<double>& values, const std::vector<std::string>& labels)
{
    std::vector<std::string> texts;
    // The labels set the length: missing values are written as 0.000000 and surplus ones are
    // ignored.
    for (std::size_t i = 0; i < labels.size(); ++i)
        texts.push_back(valueText(i < values.size() ? values[i] : 0.0));
    return formatTexts(texts, labels);
}

// The value texts go in unescaped, so they must not hold a slash, which would end the piece early
// when the row is read back.
std::string ProcessParameterRows::formatTexts(
    const std::vector<std::string>& valueTexts, const std::vector<std::string>& labels)
{
    std::string text;
    for (std::size_t i = 0; i < labels.size(); ++i)
        text += labels[i] + (i < valueTexts.size() ? valueTexts[i] : valueText(0.0)) + '/';
    return text;
}

std::string ProcessParameterRows::valueText(double value)
{
    return QString::number(value, 'f', 6).toStdString();
}

std::vector<double> ProcessParameterRows::values(const CraftParam& row, RowKind kind)
{
    std::vector<double> values;
    for (const RowField& each : rowFields(kind))
        values.push_back(each.read(row));
    return values;
}

std::string ProcessParameterRows::formatArc(const CraftParam& row)
{
    // Values and labels both come from the Arc field list, so each value lands behind its own
    // label.
    return format(values(row, RowKind::Arc), arcLabels());
}

std::string ProcessParameterRows::formatLaser(const CraftParam& row)
{
    return format(values(row, RowKind::Laser), laserLabels());
}

// Unlike piecesOf(), this looks for the colon first and returns labels without it, so a slash
// ahead of the colon becomes part of the label. "ID:1/x:2" gives just the pair "ID" and "1", as
// the second piece has no closing slash.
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
        position = slash + 1;
    }
    return pairs;
}
