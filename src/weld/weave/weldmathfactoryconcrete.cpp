/*
 * Makes the four weave calculators and hands each out as a shared WeldMath pointer, so the
 * concrete weave headers are needed here and not by callers.
 */
#include "weave/weldmathfactoryconcrete.h"

#include "weave/circleweave.h"
#include "weave/crescentweave.h"
#include "weave/sineweave.h"
#include "weave/trapezoidweave.h"

// The base class's destructor is defined in this unit, so other factories derived from it need
// this one linked too.
WeldMathFactory::~WeldMathFactory() = default;

std::shared_ptr<WeldMath> WeldMathFactoryConcrete::createSineWeavePtr()
{
    return std::make_shared<SineWeave>();
}

std::shared_ptr<WeldMath> WeldMathFactoryConcrete::createCircleWeavePtr()
{
    return std::make_shared<CircleWeave>();
}

std::shared_ptr<WeldMath> WeldMathFactoryConcrete::createCrescentWeavePtr()
{
    return std::make_shared<CrescentWeave>();
}

std::shared_ptr<WeldMath> WeldMathFactoryConcrete::createTrapezoidWeavePtr()
{
    return std::make_shared<TrapezoidWeave>();
}
