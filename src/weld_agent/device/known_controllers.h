#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

namespace weld_agent {

// What weld_agent knows of the welder's signals on each controller it has
// been logged into, kept while it is at another: so that when it comes back
// it knows whether they still name the welder address it drives, or must
// move there first. Not locked: its holder's lock guards it.
class KnownControllers
{
public:
    struct Signals
    {
        // The welder address ("<ip>,<port>") the signals weld_agent holds
        // there name; nothing when that is not known (a move of them was
        // under way: some may name the old address, some the new).
        std::optional<std::string> welderAddress;
        // Inputs whose update frequency weld_agent set there.
        std::set<std::string> inputsRefreshed;
        // Outputs weld_agent registered there.
        std::set<std::string> registeredOutputs;
    };

    // The controller at `address` ("<ip>,<port>") is left holding these.
    void remember(const std::string& address, Signals signals);
    // What it held when weld_agent left it; nothing for a controller
    // weld_agent has not been logged into.
    std::optional<Signals> recall(const std::string& address) const;

private:
    std::map<std::string, Signals> controllers_;
};

} // namespace weld_agent
