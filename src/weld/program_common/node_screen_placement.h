#pragma once

class QWidget;

// Puts a node or installation screen into the container the host hands to
// buildUi: into its layout where it has one, otherwise as a plain child so
// the screen still shows (and is owned by the container) either way.
namespace NodeScreenPlacement {

void placeInHost(long hostContainer, QWidget* screen);

} // namespace NodeScreenPlacement
