#ifndef PENDANT_TOOL_PATH_MOVES_H
#define PENDANT_TOOL_PATH_MOVES_H

#include <QPointF>
#include <QVector>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

// What the tool-path chart draws of a run's timeline: its moves, each with
// its tool path seen from above and when a pause or stop halted the arm
// during it. Taken event by event in the timeline's order, so that a long
// run's timeline can be read page by page and let go: of all its events
// only the moves' times and points stay, as numbers rather than JSON
// values.
class ToolPathMoves
{
public:
    struct Move
    {
        // Simulated seconds: when the move began, and how long it was to take.
        double start = 0.0;
        double duration = 0.0;
        bool arc = false;
        // The rest of a move a pause cut short, gone on with.
        bool resumed = false;
        // Whether the event gives a path at all; one that does not is not drawn.
        bool hasPath = false;
        // x and y in millimetres, sampled evenly in time.
        QVector<QPointF> path;
        // The first pause or stop that came after the move began and before
        // the next move.
        std::optional<double> haltedAt;
    };

    static ToolPathMoves of(const nlohmann::json& events);
    // The next event of the timeline; events other than moves, pauses and
    // stops leave nothing.
    void take(const nlohmann::json& event);

    const std::vector<Move>& moves() const { return m_moves; }

private:
    std::vector<Move> m_moves;
};

#endif
