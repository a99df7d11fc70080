/*
 * Accepts a typed row id only when the range validator takes it and the caller's callback does not
 * report it as used by another row. The range is judged first, so its message wins over the one
 * about a used id.
 */
#include "installation/process_rows/installation_row_id_validator.h"

#include <QCoreApplication>
#include <utility>

#include "foundation/entry_number.h"

InstallationRowIdValidator::InstallationRowIdValidator(
    std::function<Bounds()> bounds, std::function<bool(int)> takenByAnotherRow)
    : m_range(std::move(bounds))
    , m_takenByAnotherRow(std::move(takenByAnotherRow))
{ }

bool InstallationRowIdValidator::taken(const std::string& text) const
{
    // Read as the range check reads it, so both judge the same number.
    const auto id = EntryNumber::whole(text);
    // A text that reads as no number is not taken, and neither is any id when no callback was
    // given.
    return id && m_takenByAnotherRow && m_takenByAnotherRow(static_cast<int>(*id));
}

bool InstallationRowIdValidator::isValid(std::string text)
{
    return m_range.isValid(text) && !taken(text);
}

std::string InstallationRowIdValidator::getMessage(std::string text)
{
    std::string message = m_range.getMessage(text);
    if (message.empty() && taken(text)) {
        message = QCoreApplication::translate("WeldInstallationNodeView", "Error: The ID %1 is used by another row.")
                      .arg(EntryNumber::whole(text).value_or(0))
                      .toStdString();
    }
    return message;
}
