#pragma once

#include "weave/weldmathfactory.h"

// Each call makes a new calculator; calculators hold no state to share.
class WeldMathFactoryConcrete : public WeldMathFactory
{
public:
    std::shared_ptr<WeldMath> createSineWeavePtr() override;
    std::shared_ptr<WeldMath> createCircleWeavePtr() override;
    std::shared_ptr<WeldMath> createCrescentWeavePtr() override;
    std::shared_ptr<WeldMath> createTrapezoidWeavePtr() override;
};
