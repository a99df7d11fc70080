/*
 * Finds port selectors of a group that share a port and paints them with a red border. A caller
 * passes the result of clashingSelectors to mark, which keeps per group what it painted so the
 * next call can undo it.
 */
#include "installation/screen/installation_port_clash_marker.h"

#include <QComboBox>

const char* const InstallationPortClashMarker::clashStyle = "QComboBox{border-radius:14px;border-color :#FF0000}";
const char* const InstallationPortClashMarker::clearStyle = "QComboBox{border-radius: 14px;border-color: #FFFFFF}";

QList<QComboBox*> InstallationPortClashMarker::clashingSelectors(const std::vector<QComboBox*>& group)
{
    QList<QComboBox*> clashing;
    for (std::size_t i = 0; i + 1 < group.size(); ++i) {
        for (std::size_t j = i + 1; j < group.size(); ++j) {
            // Three selectors on one port give a, b, b, c: the break ends each search at its first
            // match.
            if (group[i]->currentIndex() == group[j]->currentIndex()) {
                clashing << group[i] << group[j];
                break;
            }
        }
    }
    return clashing;
}

void InstallationPortClashMarker::mark(Group group, const QList<QComboBox*>& clashing)
{
    QList<QComboBox*>& marked = m_marked[group];
    for (QComboBox* selector : marked) {
        if (!clashing.contains(selector))
            selector->setStyleSheet(clearStyle);
    }
    marked.clear();
    if (clashing.size() < 2)
        return;
    for (QComboBox* selector : clashing) {
        selector->setStyleSheet(clashStyle);
        marked << selector;
    }
}
