#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "installation/process_rows/craft_param.h"

// The stored text form of process-parameter rows: per field a label ending in
// a colon, the value in fixed notation and a slash ("ID:1.000000/...").
// The same label:value/ splitting serves the calibration records.
class ProcessParameterRows
{
public:
    using CraftParam = weld_common_datatype::weld_node_management::CraftParam;
    using LabelledValues = std::vector<std::pair<std::string, std::string>>;

    enum class RowKind { Arc, Laser };

    static std::vector<std::string> arcLabels();
    static std::vector<std::string> laserLabels();

    // Rows keyed by id. Each value is read by its label, whatever the order
    // of the pieces; a missing label, or a value that is not a finite
    // number, reads 0. A list that is empty or starts with an empty text
    // holds no rows; a duplicate id keeps the first row, and a row without
    // an id it can be found by (StoredRow::id) is left out.
    static std::map<int, CraftParam> parse(
        const std::vector<std::string>& rows, const std::vector<std::string>& labels, RowKind kind);

    // One row as stored: the id parse() files it under and its values as
    // texts, one per label, before any is read as a number.
    struct StoredRow
    {
        // The id a node finds the row by: none when the text does not hold
        // its 'ID' once, as a whole number from 0 to what an int holds
        // (2147483648 or 1.5 would be found as another row, -1 as "No").
        std::optional<int> id;
        // In label order; "" where the text holds no such label; the first
        // value of a label held twice.
        std::vector<std::string> valueTexts;
        // Which of the labels the text holds.
        std::vector<bool> labelled;
        // Which of them it holds more than once.
        std::vector<bool> repeated;
        // Why the text's labels are not those of its kind, each once ("holds
        // the label 'craft_current' twice", "lacks the label 'ID'"); empty
        // when they are.
        std::string labelFault;
        // The first piece of the text that belongs to none of its labels
        // ("holds the unknown label 'craft_curent'", "holds the value \"180\"
        // without a label"): what the row means by it cannot be told.
        std::string strayPiece;
    };
    // Every stored row, in stored order (a later row with an id already
    // used too, where parse() keeps the first): what the welder could not be
    // given, and what the stored text does not say, is told from them.
    static std::vector<StoredRow> storedRows(
        const std::vector<std::string>& rows, const std::vector<std::string>& labels);
    // A value text as parse() reads it: 0 for a missing value or one that
    // is not a finite number.
    static double number(const std::string& valueText);
    // The id a value text names: a whole number from 0 to the most an int
    // holds, written as a row stores it ("7.000000") or as a cell shows it
    // ("1000000"); none for anything else, a negative id too (a weld
    // start's -1 is "No", -2 its wait for a row).
    static std::optional<int> wholeId(const std::string& valueText);

    // One row's text: each value written "%f" after its label, then "/".
    static std::string format(const std::vector<double>& values, const std::vector<std::string>& labels);
    // The same from value texts as they are to be stored, one per label.
    static std::string formatTexts(const std::vector<std::string>& valueTexts, const std::vector<std::string>& labels);
    // One value as a row stores it: "%f".
    static std::string valueText(double value);
    // A row's values in the order of its kind's labels.
    static std::vector<double> values(const CraftParam& row, RowKind kind);
    static std::string formatArc(const CraftParam& row);
    static std::string formatLaser(const CraftParam& row);

    // Every complete label:value/ piece of the text, in order; a trailing
    // piece without its colon or its closing slash is dropped.
    static LabelledValues split(const std::string& text);
};
