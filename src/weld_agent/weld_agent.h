#pragma once

// The service's self-test object: answers the "testFunction" method.
class Test
{
public:
    virtual ~Test() = default;
    virtual int testFunction(int x) = 0;
};

class WeldAgent : public Test
{
public:
    int testFunction(int x) override;
};
