#pragma once

#include <optional>
#include <string>
#include <vector>

// The user machines the calibration page has open for editing and not yet
// saved: those added (stored nowhere yet) and those revised, each with the
// points typed for it. The page shows one machine at a time; the user may
// look at others in between, and each keeps what was typed for it until it
// is saved or deleted, so that Save never stores one machine with another's
// points.
class UnsavedMachines
{
public:
    // One machine's two tables, row by row: simulated (analog) against real
    // values.
    struct Points
    {
        std::vector<double> simulatedVoltage;
        std::vector<double> trueVoltage;
        std::vector<double> simulatedCurrent;
        std::vector<double> realCurrent;
    };
    enum class Kind { Added, Revised };

    // What the tables of a machine just added hold: two rows of zeros.
    static Points blankPoints();

    void open(const std::string& name, Kind kind, Points points);
    bool holds(const std::string& name) const;
    std::optional<Kind> kindOf(const std::string& name) const;
    std::optional<Points> pointsOf(const std::string& name) const;
    // Keeps what is now typed for a machine held; nothing for another.
    void keep(const std::string& name, Points points);
    void rename(const std::string& oldName, const std::string& newName);
    void close(const std::string& name);

    // Every machine held, in the order opened.
    std::vector<std::string> names() const;
    // The machines added and not saved, in the order added.
    std::vector<std::string> added() const;

private:
    struct Machine
    {
        std::string name;
        Kind kind;
        Points points;
    };
    Machine* find(const std::string& name);
    const Machine* find(const std::string& name) const;

    std::vector<Machine> m_machines;
};
