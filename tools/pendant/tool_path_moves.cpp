#include "tool_path_moves.h"

#include <string>

namespace {

// A halt of the arm where it stands: a pause, or a stop (also the stop that
// ends a failed or aborted run).
bool haltsTheArm(const nlohmann::json& event)
{
    if (event.value("kind", std::string()) != "run")
        return false;
    const std::string text = event.value("text", std::string());
    return text == "pause" || text == "stop" || text.rfind("stop:", 0) == 0;
}

} // namespace

ToolPathMoves ToolPathMoves::of(const nlohmann::json& events)
{
    ToolPathMoves moves;
    for (const auto& event : events)
        moves.take(event);
    return moves;
}

void ToolPathMoves::take(const nlohmann::json& event)
{
    if (event.value("kind", std::string()) == "move") {
        Move move;
        move.start = event.value("t", 0.0);
        move.duration = event.value("duration", 0.0);
        move.arc = event.value("arc", false);
        move.resumed = event.value("resumed", false);
        const auto path = event.find("path");
        move.hasPath = path != event.end();
        if (move.hasPath) {
            move.path.reserve(static_cast<int>(path->size()));
            for (const auto& sample : *path)
                move.path << QPointF(sample[0].get<double>() * 1000.0, sample[1].get<double>() * 1000.0);
        }
        m_moves.push_back(std::move(move));
        return;
    }
    // Only the first halt counts: the arm stands from then on.
    if (!m_moves.empty() && !m_moves.back().haltedAt && haltsTheArm(event))
        m_moves.back().haltedAt = event.value("t", 0.0);
}
