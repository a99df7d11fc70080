/*
 * Sets up a fixed list of digital and analog points for the standard and tool interfaces and
 * offers several ways to search it. The constructor creates the points group by group; the getters
 * return copies of the list that share the point objects, so a change made through one result is
 * seen by other holders. The searches run through the list from the front and give null when
 * nothing fits.
 */
#include <algorithm>

#include <velk_scope/memory_io_model.h>

namespace tesk::velk_scope {

namespace {

// Builds names with the index in brackets: "DI" and 3 give "DI[3]".
std::string indexed(const std::string& name, int index)
{
    return name + "[" + std::to_string(index) + "]";
}

} // namespace

MemoryIoModel::MemoryIoModel()
{
    // Numbering starts again at 0 in each group, so a port number alone does not identify a point.
    // The order of these loops is also the order in which getIos returns the points.
    for (int i = 0; i < kStandardDigitalCount; ++i)
        m_ios.push_back(std::make_shared<StoredDigitalIo>(
            indexed("DI", i), indexed("standard_digital_in", i), i, Io::STANDARD, true));
    for (int i = 0; i < kStandardDigitalCount; ++i)
        m_ios.push_back(std::make_shared<StoredDigitalIo>(
            indexed("DO", i), indexed("standard_digital_out", i), i, Io::STANDARD, false));
    for (int i = 0; i < kStandardAnalogCount; ++i)
        m_ios.push_back(std::make_shared<StoredAnalogIo>(
            indexed("AI", i), indexed("standard_analog_in", i), i, Io::STANDARD, true));
    for (int i = 0; i < kStandardAnalogCount; ++i)
        m_ios.push_back(std::make_shared<StoredAnalogIo>(
            indexed("AO", i), indexed("standard_analog_out", i), i, Io::STANDARD, false));
    // The tool groups have separate counts for inputs and outputs, unlike the standard ones, where
    // one count serves both directions.
    for (int i = 0; i < kToolDigitalInputCount; ++i)
        m_ios.push_back(
            std::make_shared<StoredDigitalIo>(indexed("TOOL_IO", i), indexed("tool_digital_in", i), i, Io::TOOL, true));
    for (int i = 0; i < kToolDigitalOutputCount; ++i)
        m_ios.push_back(std::make_shared<StoredDigitalIo>(
            indexed("TOOL_DO", i), indexed("tool_digital_out", i), i, Io::TOOL, false));
    for (int i = 0; i < kToolAnalogInputCount; ++i)
        m_ios.push_back(
            std::make_shared<StoredAnalogIo>(indexed("TOOL_AI", i), indexed("tool_analog_in", i), i, Io::TOOL, true));
}

std::vector<std::shared_ptr<Io>> MemoryIoModel::getIos() const
{
    return m_ios;
}

std::vector<std::shared_ptr<Io>> MemoryIoModel::getIos(const Filter& filter) const
{
    std::vector<std::shared_ptr<Io>> result;
    // As with features, an empty filter selects everything; the order of the list is kept.
    std::copy_if(m_ios.begin(), m_ios.end(), std::back_inserter(result),
        [&filter](const std::shared_ptr<Io>& io) { return !filter || filter(io); });
    return result;
}

// Port, direction and interface type are needed together: the standard input 0, standard output 0
// and tool input 0 are different points.
std::shared_ptr<StoredDigitalIo> MemoryIoModel::digital(int interfaceType, bool input, int port) const
{
    for (const auto& io : m_ios) {
        // The cast gives null for an analog point, so the test below skips it even when its port,
        // direction and interface agree.
        auto point = std::dynamic_pointer_cast<StoredDigitalIo>(io);
        if (point && point->getInterfaceType() == interfaceType && point->isInput() == input
            && point->getPortNumber() == port)
            return point;
    }
    return nullptr;
}

std::shared_ptr<StoredAnalogIo> MemoryIoModel::analog(int interfaceType, bool input, int port) const
{
    // Digital points are skipped here in the same way, since they share the list.
    for (const auto& io : m_ios) {
        auto point = std::dynamic_pointer_cast<StoredAnalogIo>(io);
        if (point && point->getInterfaceType() == interfaceType && point->isInput() == input
            && point->getPortNumber() == port)
            return point;
    }
    return nullptr;
}

std::shared_ptr<Io> MemoryIoModel::findIo(const std::string& name) const
{
    // Either name will do, and the comparison is exact, including case and brackets. If a name
    // fits two points, the one created first is returned.
    const auto it = std::find_if(m_ios.begin(), m_ios.end(), [&name](const std::shared_ptr<Io>& io) {
        return io->getDefaultName() == name || io->getDisplayName() == name;
    });
    return it == m_ios.end() ? nullptr : *it;
}

} // namespace tesk::velk_scope
