#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "installation/craft_param.h"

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

    // Rows keyed by id. Values are taken by position, one per label (the
    // labels themselves are not compared); missing or non-numeric values
    // read 0. A list that is empty or starts with an empty text holds no
    // rows; a duplicate id keeps the first row.
    static std::map<int, CraftParam> parse(
        const std::vector<std::string>& rows, const std::vector<std::string>& labels, RowKind kind);

    // One row as stored: the id parse() files it under and its values as
    // texts, one per label ("" where the text has no value left).
    struct StoredRow
    {
        int id = 0;
        std::vector<std::string> valueTexts;
        // How many of the values the text holds, empty ones included; the
        // rest are missing and read 0.
        std::size_t given = 0;
    };
    // Every stored row, in stored order (a later row with an id already
    // used too, where parse() keeps the first), before any value is read as
    // a number: what the welder could not be given is told from them.
    static std::vector<StoredRow> storedRows(const std::vector<std::string>& rows, std::size_t labelCount);
    // A value text as parse() reads it: 0 for a missing value or one that
    // is not a finite number.
    static double number(const std::string& valueText);

    // One row's text: each value written "%f" after its label, then "/".
    static std::string format(const std::vector<double>& values, const std::vector<std::string>& labels);
    static std::string formatArc(const CraftParam& row);
    static std::string formatLaser(const CraftParam& row);

    // Every complete label:value/ piece of the text, in order; a trailing
    // piece without its colon or its closing slash is dropped.
    static LabelledValues split(const std::string& text);
};
