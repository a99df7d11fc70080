/*
 * Boils one look at the welders down to what can be asked of it: the writes of one coil, where the
 * signals sit, and whether a coil is on. On top of these queries it renders the whole look twice.
 * The fingerprint is terse and meant for comparing looks; the text is for people. Neither
 * rendering changes the look, and both go through coilOn for a controller's outputs.
 */
#include "race_observation.h"

#include <sstream>

namespace race {

// Keeps the record's own order. Each entry must carry device, address, t_ms and on.
std::vector<CoilWrite> ControllerView::writes(const std::string& key, int coil) const
{
    std::vector<CoilWrite> result;
    for (const auto& write : coilWrites)
        if (write["device"] == key && write["address"] == coil)
            result.push_back({write["t_ms"].get<long long>(), write["on"].get<bool>()});
    return result;
}

bool ControllerView::holdsSignalsAt(const std::string& key) const
{
    // Thirteen signals at the key, or fourteen there and one elsewhere, both fail. The size test
    // also keeps begin() from being read on an empty map.
    return signalsAt.size() == 1 && signalsAt.begin()->first == key && signalsAt.begin()->second == 14;
}

bool ControllerView::coilOn(const std::string& key, int coil) const
{
    const auto device = devices.find(key);
    if (device == devices.end())
        return false;
    // Coils are keyed by their number as text, gas under "8". One that is not listed counts as
    // off.
    return device->value("coils", nlohmann::json::object()).value(std::to_string(coil), false);
}

namespace {

std::string outputsOn(const WeldingMachine::State& s)
{
    std::string on;
    const std::pair<const char*, bool> outputs[]
        = {{"arc", s.welding}, {"gas", s.gas}, {"wire", s.wireFeed}, {"retract", s.wireFeedBack}};
    for (const auto& [name, isOn] : outputs)
        if (isOn)
            on += std::string(on.empty() ? "" : ", ") + name;
    return on.empty() ? "nothing on" : on + " on";
}

} // namespace

std::string Observation::fingerprint() const
{
    // The number of writes is included because an output switched on and off again between two
    // looks leaves its coil unchanged, yet the welders were not still.
    std::ostringstream out;
    out << (reported ? reported->text() : "no answer") << "|";
    for (const ControllerView& c : controllers) {
        out << c.answered << "," << c.sessions << "," << c.coilWrites.size() << ",";
        for (const auto& [key, count] : c.signalsAt)
            out << key << count << ",";
        for (const auto& [key, device] : c.devices.items())
            for (const Output& output : kOutputs)
                out << c.coilOn(key, output.coil);
        out << "|";
    }
    out << driver.beating << "," << driver.calls.size() << "," << outputsOn(driver.now);
    return out.str();
}

std::string Observation::text() const
{
    std::ostringstream out;
    out << "weld_agent reports: " << (reported ? reported->text() : "(no answer)") << "\n";
    for (std::size_t c = 0; c < controllers.size(); ++c) {
        const ControllerView& view = controllers[c];
        out << "controller " << char('A' + c) << " (" << kControllers[c].key() << "): ";
        // A look that failed half way may have filled some fields already, so none of them are
        // printed.
        if (!view.answered) {
            out << "no answer (" << view.trouble << ")\n";
            continue;
        }
        out << view.sessions << " session(s); signals at";
        for (const auto& [key, count] : view.signalsAt)
            out << " " << key << " (" << count << ")";
        for (const auto& [key, device] : view.devices.items()) {
            std::string on;
            for (const Output& output : kOutputs)
                if (view.coilOn(key, output.coil))
                    on += std::string(on.empty() ? "" : ", ") + output.name;
            out << "; " << key << ": " << (on.empty() ? "nothing on" : on + " on");
        }
        out << "\n";
    }
    out << "direct driver: " << (driver.beating ? "selected (heartbeat)" : "not selected (no heartbeat)")
        << ", its welder now: " << outputsOn(driver.now) << ", as its last call left it: " << outputsOn(driver.asLeft)
        << "\n";
    return out.str();
}

} // namespace race
