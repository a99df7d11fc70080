/*
 * Answers with the argument plus one, so 41 gives 42.
 */
#include "weld_agent.h"

int WeldAgent::testFunction(int x)
{
    return x + 1;
}
