#pragma once

#include <memory>

#include <velk_scope/move_node.h>

#include "program_common/point_screen.h"

class SinglePointMoveContribution;

// The screen of a safe, approach or exit point: the point screen on a node
// that keeps a speed, an acceleration (and a stop/blend choice and blend
// radius) for each move type. Each node type's screen brings its form and
// its add button.
class SinglePointMoveView : public PointScreen
{
    Q_OBJECT

public:
    // The shown node; null when none is shown (then nothing happens).
    SinglePointMoveContribution* contribution() const;

protected:
    SinglePointMoveView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent);

    PointScreenFields declareFields() override;
    // The exit point's additions: stop or blend, and the blend radius.
    void declareStopBlend(PointScreenFields& fields);

private:
    // The move type the node uses now; MoveJ when neither flag is set.
    tesk::velk_scope::MoveNode::ConfigType currentMoveType() const;
    // The move type whose values are shown.
    tesk::velk_scope::MoveNode::ConfigType shownMoveType() const;
    // Edits of a move type's values need the node to have one set.
    bool hasMoveType() const;
};
