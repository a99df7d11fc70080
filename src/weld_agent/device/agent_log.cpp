#include "agent_log.h"

#include <cstdio>
#include <ctime>
#include <mutex>

std::string getCurrentTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

namespace weld_agent {
namespace {

void writeWhole(const std::string &line) {
  static std::mutex outputLock;
  std::lock_guard<std::mutex> lock(outputLock);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

} // namespace

void writeLogLine(const char *file, int line, const std::string &message) {
  writeWhole("[" + getCurrentTime() + "] [" + file + ":" + std::to_string(line) + "] " + message + "\n");
}

void writePlainLine(const std::string &message) { writeWhole(message + "\n"); }

} // namespace weld_agent
