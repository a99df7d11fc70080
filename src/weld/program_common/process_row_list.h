#pragma once

#include <QString>
#include <vector>

class QComboBox;

// The process-row list of a node screen. Its first item is no row, which
// every node stores as -1; every other item is the row of its id, 0 included:
// a stored installation may hold a row 0, and no row must never be taken
// for it, nor it for no row.
class ProcessRowList
{
public:
    static constexpr int kNoRow = -1;

    // The no-row item, then one item per id in the given order; the item of
    // `chosen` is current, the no-row item when no row has that id. Filled
    // with the list's signals blocked: showing a node stores nothing.
    static void fill(QComboBox& list, const QString& noRowText, const std::vector<int>& ids, int chosen);
    // The row the item at `index` stands for; no row for the first item and
    // for an index outside the list.
    static int rowAt(const QComboBox& list, int index);
};
