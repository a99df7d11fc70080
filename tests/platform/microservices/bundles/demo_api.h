#pragma once

#include <string>

// Interfaces shared between the framework's tests and their small bundles.
namespace demo::api {

class Greeter
{
public:
    virtual ~Greeter() = default;
    virtual std::string greet(const std::string& who) const = 0;
};

/// Registered by a test so that a bundle can tell it what happened inside.
class Journal
{
public:
    virtual ~Journal() = default;
    virtual void record(const std::string& event) = 0;
};

} // namespace demo::api
