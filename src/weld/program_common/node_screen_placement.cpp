/*
 * Treats the host's number as a QWidget pointer, so it must be 0 or a live widget; 0 or no screen
 * does nothing.
 */
#include "program_common/node_screen_placement.h"

#include <QLayout>
#include <QWidget>

namespace NodeScreenPlacement {

void placeInHost(long hostContainer, QWidget* screen)
{
    auto* container = reinterpret_cast<QWidget*>(hostContainer);
    if (!container || !screen)
        return;
    if (container->layout())
        container->layout()->addWidget(screen);
    else
        screen->setParent(container);
}

} // namespace NodeScreenPlacement
