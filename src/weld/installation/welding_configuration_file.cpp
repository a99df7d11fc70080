#include "installation/welding_configuration_file.h"

#include <QDebug>
#include <QFile>
#include <QString>

#include <toml++/toml.h>

#include <exception>
#include <stdexcept>

const char* const WeldingConfigurationFile::currentKey = "maximum_welding_current";
const char* const WeldingConfigurationFile::voltageKey = "maximum_welding_voltage";

namespace {

bool createDefaultFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << "{weld} cannot create the welding configuration file"
                   << QString::fromStdString(path) << file.errorString();
        return false;
    }
    const std::string content = WeldingConfigurationFile::defaultContent();
    file.write(content.data(), qint64(content.size()));
    file.flush();
    return true;
}

int readLimit(const toml::node& element, const char* key)
{
    const toml::table* table = element.as_table();
    if (!table) {
        throw std::runtime_error("an element of welding_configuration is not a table");
    }
    const toml::node* value = table->get(key);
    if (!value) {
        throw std::runtime_error(std::string("key '") + key + "' not found in table");
    }
    const std::optional<int> limit = value->value<int>();
    if (!limit) {
        throw std::runtime_error(std::string(key) + " is not a 32-bit integer");
    }
    return *limit;
}

std::map<std::string, int> parseLimits(const std::string& path)
{
    const toml::table root = toml::parse_file(path);
    const toml::node* member = root.get("welding_configuration");
    if (!member) {
        throw std::out_of_range("key 'welding_configuration' not found in table");
    }
    int current = 0;
    int voltage = 0;
    if (const toml::array* array = member->as_array()) {
        // The last table of the array counts.
        for (const toml::node& element : *array) {
            current = readLimit(element, WeldingConfigurationFile::currentKey);
            voltage = readLimit(element, WeldingConfigurationFile::voltageKey);
        }
    }
    return {{WeldingConfigurationFile::currentKey, current},
            {WeldingConfigurationFile::voltageKey, voltage}};
}

} // namespace

std::map<std::string, int> WeldingConfigurationFile::read(const std::string& path)
{
    if (!QFile::exists(QString::fromStdString(path)) && !createDefaultFile(path)) {
        return {};
    }
    try {
        return parseLimits(path);
    } catch (const toml::parse_error& error) {
        qWarning() << "{weld} welding configuration file" << QString::fromStdString(path)
                   << "cannot be parsed:" << QString::fromUtf8(error.description().data(),
                                                               int(error.description().size()))
                   << "line" << error.source().begin.line << "- using the default limits";
    } catch (const std::exception& error) {
        qWarning() << "{weld} welding configuration file" << QString::fromStdString(path)
                   << "cannot be read:" << error.what() << "- using the default limits";
    }
    return {{currentKey, 0}, {voltageKey, 0}};
}

std::string WeldingConfigurationFile::defaultContent()
{
    return "[[welding_configuration]]\n"
           "maximum_welding_current=350\n"
           "maximum_welding_voltage=50\n";
}
