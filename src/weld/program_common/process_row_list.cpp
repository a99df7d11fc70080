/*
 * Fills a combo box with process rows and reads them back through each item's data, not its text.
 */
#include "program_common/process_row_list.h"

#include <QComboBox>
#include <QSignalBlocker>

void ProcessRowList::fill(QComboBox& list, const QString& noRowText, const std::vector<int>& ids, int chosen)
{
    const QSignalBlocker blocker(&list);
    list.clear();
    list.addItem(noRowText, kNoRow);
    for (int id : ids) {
        list.addItem(QString::number(id), id);
        if (id == chosen)
            list.setCurrentIndex(list.count() - 1);
    }
}

int ProcessRowList::rowAt(const QComboBox& list, int index)
{
    bool ok = false;
    // The kNoRow branch leaves ok false, as does data that is no integer.
    const int row = index >= 0 && index < list.count() ? list.itemData(index).toInt(&ok) : kNoRow;
    return ok ? row : kNoRow;
}
