/*
 * Writes poses as script text, one at a time or as a run through one object, which keeps the bits
 * and text last converted at each place.
 */
#include "foundation/script_pose_text.h"

#include <QString>
#include <cstring>

#include "foundation/script_number.h"

QString ScriptPoseText::waypoint(const std::vector<double>& pose)
{
    if (pose.size() != 6)
        return QStringLiteral("this is not a waypoint!");
    std::string text;
    text.reserve(6 * 20);
    ScriptNumber::appendList(text, pose, kDigits);
    return QString::fromLatin1(text.data(), static_cast<int>(text.size()));
}

void ScriptPoseText::append(std::string& line, const std::vector<double>& pose)
{
    if (pose.size() != m_texts.size()) {
        ScriptNumber::appendList(line, pose, kDigits);
        return;
    }
    line += '{';
    for (std::size_t i = 0; i < pose.size(); ++i) {
        if (i > 0)
            line += ',';
        // Compared bit for bit: a not-a-number never equals itself, and the
        // same bits are sure to give the same text.
        std::uint64_t bits = 0;
        std::memcpy(&bits, &pose[i], sizeof bits);
        // The bits start as zero, which is also the pattern of 0.0. Without m_known, a first value
        // of 0.0 would pass as already converted and add an empty text.
        if (!m_known[i] || bits != m_bits[i]) {
            m_texts[i].clear();
            ScriptNumber::append(m_texts[i], pose[i], kDigits);
            m_bits[i] = bits;
            m_known[i] = true;
        }
        line += m_texts[i];
    }
    line += '}';
}
