/*
 * Reads the two welding limits from a TOML file and always hands back a map instead of an
 * exception. read() creates a missing file, then parseLimits() takes the text through
 * checkedText(), whose size and key-depth checks must come before the parser sees it. The helpers
 * report trouble by throwing, and read() alone turns that into a logged warning and zero limits.
 * No state is kept between calls, so each read() goes to the disk again.
 */
#include "installation/welding_configuration_file.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <exception>
#include <stdexcept>

#include <toml++/toml.h>

// Both the spelling looked up in the TOML tables and the keys of the map read() returns, so a
// change here alters the file format and what callers must look up.
const char* const WeldingConfigurationFile::currentKey = "maximum_welding_current";
const char* const WeldingConfigurationFile::voltageKey = "maximum_welding_voltage";

namespace {

// The file holds two numbers; anything much larger is not this file. The
// TOML parser recurses once per part of a dotted key, so a long enough key
// would overflow the stack: such keys are refused before parsing.
constexpr qint64 kMaximumFileBytes = 64 * 1024;
constexpr int kMaximumKeyParts = 64;

// The most parts of any key or table header in `text` (a dot per part
// boundary; dots inside quoted keys are counted too, which only errs on
// the safe side).
int deepestKey(const QByteArray& text)
{
    // A header line counts whole, any other line only up to its first '='. "a.b.c = 1.5" gives 3,
    // as the dot in 1.5 lies past the '='; "[[a.b]]" gives 2. Blank lines and lines without '='
    // are skipped.
    int deepest = 0;
    for (const QByteArray& line : text.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        const int end = trimmed.startsWith('[') ? trimmed.size() : trimmed.indexOf('=');
        if (end > 0)
            deepest = std::max(deepest, int(trimmed.left(end).count('.')) + 1);
    }
    return deepest;
}

// Reads the file's text, refusing what must not reach the parser.
std::string checkedText(const std::string& path)
{
    const QString name = QString::fromStdString(path);
    if (QFileInfo(name).size() > kMaximumFileBytes)
        throw std::runtime_error("the file is larger than " + std::to_string(kMaximumFileBytes) + " bytes");
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    // One byte more than allowed is requested, so a file that grew after the size check still
    // shows up as too large: 65536 bytes pass, 65537 do not.
    const QByteArray text = file.read(kMaximumFileBytes + 1);
    if (text.size() > kMaximumFileBytes)
        throw std::runtime_error("the file is larger than " + std::to_string(kMaximumFileBytes) + " bytes");
    if (deepestKey(text) > kMaximumKeyParts)
        throw std::runtime_error("a key has more than " + std::to_string(kMaximumKeyParts) + " dotted parts");
    return text.toStdString();
}

// Truncate would wipe an existing file, so read() calls this only after finding none. False means
// the file could not be opened for writing.
bool createDefaultFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << "{weld} cannot create the welding configuration file" << QString::fromStdString(path)
                   << file.errorString();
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
    // A limit of true or false is a slip of the pen, not 1 or 0.
    if (value->is_boolean()) {
        throw std::runtime_error(std::string(key) + " is not a number");
    }
    // Empty for a string, for 350.5 and for an integer that does not fit, such as 3000000000.
    const std::optional<int> limit = value->value<int>();
    if (!limit) {
        throw std::runtime_error(std::string(key) + " is not a 32-bit integer");
    }
    return *limit;
}

std::map<std::string, int> parseLimits(const std::string& path)
{
    const toml::table root = toml::parse(checkedText(path), path);
    const toml::node* member = root.get("welding_configuration");
    if (!member) {
        throw std::out_of_range("key 'welding_configuration' not found in table");
    }
    // Both stay 0 when the member is not an array, as with a single-bracket
    // [welding_configuration] header, or when the array is empty. read() then warns about each.
    int current = 0;
    int voltage = 0;
    if (const toml::array* array = member->as_array()) {
        // The last table of the array counts.
        for (const toml::node& element : *array) {
            // Earlier tables are still read in full, so a bad one fails the file even if the last
            // is good. With 300/40 followed by 350/50 the result is 350/50.
            current = readLimit(element, WeldingConfigurationFile::currentKey);
            voltage = readLimit(element, WeldingConfigurationFile::voltageKey);
        }
    }
    return {{WeldingConfigurationFile::currentKey, current}, {WeldingConfigurationFile::voltageKey, voltage}};
}

} // namespace

std::map<std::string, int> WeldingConfigurationFile::read(const std::string& path)
{
    if (!QFile::exists(QString::fromStdString(path)) && !createDefaultFile(path)) {
        return {};
    }
    try {
        std::map<std::string, int> limits = parseLimits(path);
        // Each limit is judged by itself: -5 and 50 become 0 and 50.
        for (auto& [key, limit] : limits) {
            if (limit <= 0) {
                qWarning().noquote() << QStringLiteral("{weld} welding configuration file %1: %2 = %3 is not a "
                                                       "positive limit - using the default limit")
                                            .arg(QString::fromStdString(path), QString::fromStdString(key))
                                            .arg(limit);
                limit = 0;
            }
        }
        return limits;
    } catch (const toml::parse_error& error) {
        // parse_error is itself a std::exception, so this handler has to stand first or the line
        // number would be lost. The description is a string view, hence the explicit length.
        qWarning() << "{weld} welding configuration file" << QString::fromStdString(path) << "cannot be parsed:"
                   << QString::fromUtf8(error.description().data(), int(error.description().size())) << "line"
                   << error.source().begin.line << "- using the default limits";
    } catch (const std::exception& error) {
        qWarning() << "{weld} welding configuration file" << QString::fromStdString(path)
                   << "cannot be read:" << error.what() << "- using the default limits";
    }
    // A failure drops both limits, even if one had already been read well.
    return {{currentKey, 0}, {voltageKey, 0}};
}

std::string WeldingConfigurationFile::defaultContent()
{
    // The double brackets make the array of tables parseLimits() looks for. The key names are
    // spelled out again here and must match currentKey and voltageKey.
    return "[[welding_configuration]]\n"
           "maximum_welding_current=350\n"
           "maximum_welding_voltage=50\n";
}
