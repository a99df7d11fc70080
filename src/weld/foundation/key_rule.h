#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tesk::velk_scope {

// What a node's stored key may hold beyond its kind, and whether what it
// holds reaches the robot or the welder. The range is the one its field
// takes (the keypad's), or, for a key no field writes, what the robot or
// the welder can carry out: a speed of -1 would be written into the script
// and stop the run mid-program after earlier seams were welded, a pass
// count of -3 would weld no bead and report the run finished. Such a value
// refuses its program where the program is checked, naming the node, the
// key and the range. A key no script line reads (which page a screen shows,
// the state of a radio button) changes nothing welded: whatever it holds
// refuses nothing, and the node's screen names it at most.
class KeyRule
{
public:
    // Any value of the key's kind, read by the script.
    KeyRule() = default;

    static KeyRule between(double lowest, double highest);
    static KeyRule atLeast(double lowest);
    static KeyRule above(double lowest);
    // Node numbers: they go into script variable names, and the key keeps 16 bits.
    static KeyRule nodeNumber();
    // A move's speed or acceleration: a move at 0 never ends, one below it is no move.
    static KeyRule speed() { return above(0); }
    static KeyRule acceleration() { return above(0); }
    // A time, a blend or a radius no field writes: 0 or above.
    static KeyRule time() { return atLeast(0); }
    static KeyRule length() { return atLeast(0); }
    // A text the script reads as one of a few words: any other one would be
    // read as some word the program did not store.
    static KeyRule oneOf(std::vector<std::string> texts);
    // A text `accepts` takes, `described` for a person ("six numbers").
    static KeyRule text(std::function<bool(const std::string&)> accepts, std::string described);

    // A taught point's list the script reads: it must hold a value while
    // the switch under `taughtFlag` marks the point taught, or it would
    // read its untaught default, {0,0,0,0,0,0}, the base's origin.
    KeyRule heldWhileTaught(std::string taughtFlag) const;
    const std::string& taughtFlag() const { return m_heldWhile; }

    // A welder set-point (a current, a voltage, a laser's power or
    // frequency): no range of its own, for what the welder takes depends on
    // the welder and the form it is driven in, and a value goes to it only
    // where something strikes with it: the installation judges it there.
    static KeyRule setPoint();

    // Any value, of a key that no script line reads (a screen's own state).
    static KeyRule screenOnly() { return KeyRule().unscripted(); }

    // The same range, of a key that no script line reads.
    KeyRule unscripted() const;

    // Two settings' rules of one key: the first range given, read by the
    // script when either reads it.
    KeyRule joined(const KeyRule& other) const;

    bool readByScript() const { return m_scripted; }
    // The bounds of a range of numbers.
    std::optional<double> lowest() const { return m_lowest; }
    std::optional<double> highest() const { return m_highest; }
    bool hasRange() const { return m_lowest || m_highest || m_accepts; }
    bool holds(double value) const;
    bool holds(const std::string& text) const;
    // The values it takes, for a person: "0 to 32767", "above 0", "0 or
    // above", "\"MOVE_J\" or \"MOVE_L\"", "any".
    std::string values() const;
    // The same, and when it must hold one ("any, held while key
    // 'weldstart_is_define' marks the point taught").
    std::string range() const;

private:
    std::optional<double> m_lowest;
    bool m_lowestIncluded = true;
    std::optional<double> m_highest;
    std::function<bool(const std::string&)> m_accepts;
    std::string m_texts;
    std::string m_heldWhile;
    bool m_scripted = true;
};

} // namespace tesk::velk_scope
