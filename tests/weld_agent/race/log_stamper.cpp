/*
 * Polls a growing file from a thread that the constructor starts and the destructor stops and
 * joins. Finished lines go into a list shared under a mutex with linesSince() and forget(); the
 * read offset and the unfinished tail stay local to the thread.
 */
#include "log_stamper.h"

#include <algorithm>
#include <fstream>

namespace race {

LogStamper::LogStamper(std::string path)
    : path_(std::move(path))
    , thread_([this] { run(); })
{ }

LogStamper::~LogStamper()
{
    stop_ = true;
    thread_.join();
}

void LogStamper::run()
{
    std::streamoff offset = 0;
    std::string partial;
    while (!stop_) {
        std::ifstream in(path_, std::ios::binary);
        in.seekg(0, std::ios::end);
        // This is -1 while the file cannot be opened, so neither branch below is taken and the
        // next pass tries again.
        const std::streamoff size = in.tellg();
        // A restarted program starts its file again.
        if (size >= 0 && size < offset)
            offset = 0;
        if (size > offset) {
            std::string chunk(static_cast<std::size_t>(size - offset), '\0');
            in.seekg(offset);
            in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            offset = size;
            // A line caught half written waits here until its newline arrives; it is then stamped
            // with that later read.
            partial += chunk;
            const auto now = Clock::now();
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto end = partial.find('\n'); end != std::string::npos; end = partial.find('\n')) {
                lines_.push_back({now, partial.substr(0, end)});
                partial.erase(0, end + 1);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
}

std::vector<LogStamper::Line> LogStamper::linesSince(Clock::time_point from) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Line> lines;
    for (const Line& line : lines_)
        if (line.seen >= from)
            lines.push_back(line);
    return lines;
}

void LogStamper::forget(Clock::time_point before)
{
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.erase(std::remove_if(lines_.begin(), lines_.end(), [&](const Line& line) { return line.seen < before; }),
        lines_.end());
}

} // namespace race
