/*
 * Builds time-stamped log lines and writes them to standard error. Between StartFile and EndFile,
 * each line also goes to the log file.
 */
#include "log.h"

#include <cstdio>

namespace pelmar {

// The modulos keep each field at its width, so the stamp fits the buffer; a year of 12345 prints
// as 2345. A newline is added only when the text lacks one.
std::string StampLine(const LocalTime& t, std::string_view text) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d ", t.year % 10000,
                  t.month % 100, t.day % 100, t.hour % 100, t.minute % 100, t.second % 100);
    std::string line = stamp;
    line += text;
    if (line.back() != '\n') {
        line += '\n';
    }
    return line;
}

void Logger::StartFile(std::string_view header) {
    // The file starts only once. When Open fails, fileStarted_ stays false, so later lines go only
    // to standard error and EndFile writes nothing.
    if (file_ == nullptr || fileStarted_ || !file_->Open()) {
        return;
    }
    fileStarted_ = true;
    file_->Append(StampLine(clock_.Now(), header));
}

void Logger::EndFile(int exitCode) {
    if (!fileStarted_) {
        return;
    }
    file_->Append(
        StampLine(clock_.Now(), "Pelmar beendet mit Exit-Code " + std::to_string(exitCode)));
    fileStarted_ = false;
}

void Logger::Write(bool enabled, std::string_view msg) {
    if (!enabled) {
        return;
    }
    const std::string line = StampLine(clock_.Now(), msg);
    streams_.WriteErr(line);
    if (fileStarted_) {
        file_->Append(line);
    }
}

}  // namespace pelmar
