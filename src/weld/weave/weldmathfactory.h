#pragma once

#include <memory>

class WeldMath;

// Program nodes get weave calculators only through this factory.
class WeldMathFactory
{
public:
    virtual ~WeldMathFactory();

    virtual std::shared_ptr<WeldMath> createSineWeavePtr() = 0;
    virtual std::shared_ptr<WeldMath> createCircleWeavePtr() = 0;
    virtual std::shared_ptr<WeldMath> createCrescentWeavePtr() = 0;
    virtual std::shared_ptr<WeldMath> createTrapezoidWeavePtr() = 0;
};
