#pragma once

#include <QList>
#include <map>
#include <vector>

class QComboBox;

// Marks welder port selectors of one group that name the same port. A clash
// is only shown, never refused: the user may be rewiring one signal after
// the other. Each group remembers what it marked, so that checking one group
// never clears the marks of another.
class InstallationPortClashMarker
{
public:
    enum class Group { DigitalOutputs, Detection, AnalogOutputs, AnalogInputs };

    static const char* const clashStyle;
    static const char* const clearStyle;

    // For each member, it and the first later member on the same port; so a
    // selector may appear twice, and the list is empty or at least two long.
    static QList<QComboBox*> clashingSelectors(const std::vector<QComboBox*>& group);

    // Clears the group's earlier marks that no longer clash, then marks `clashing`.
    void mark(Group group, const QList<QComboBox*>& clashing);

private:
    std::map<Group, QList<QComboBox*>> m_marked;
};
