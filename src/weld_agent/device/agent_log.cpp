/*
 * Builds each log line completely, with control characters of the message escaped, and hands it to
 * writeWhole, the one place that writes to standard output, under a lock.
 */
#include "agent_log.h"

#include <cstdio>
#include <ctime>
#include <mutex>

std::string getCurrentTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills a local buffer instead of the shared one of localtime(), as several threads may log at
    // once.
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

namespace weld_agent {
namespace {

// Text from callers and from the controller may hold line ends or other
// control characters; written raw, they would forge log lines.
std::string printable(const std::string& message)
{
    std::string text;
    text.reserve(message.size());
    for (const char c : message) {
        // As a signed char, a byte from 0x80 up would be negative and count as below 0x20;
        // unsigned, UTF-8 text passes unchanged while a line feed becomes \x0A.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\x%02X", byte);
            text += escaped;
        } else {
            text += c;
        }
    }
    return text;
}

void writeWhole(const std::string& line)
{
    static std::mutex outputLock;
    std::lock_guard<std::mutex> lock(outputLock);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

} // namespace

void writeLogLine(const char* file, int line, const std::string& message)
{
    writeWhole("[" + getCurrentTime() + "] [" + file + ":" + std::to_string(line) + "] " + printable(message) + "\n");
}

void writePlainLine(const std::string& message)
{
    writeWhole(printable(message) + "\n");
}

} // namespace weld_agent
