// Diagnostic lines on standard error: "YYYY/MM/DD HH:MM:SS text". Once the log file is started,
// each line also goes there, the same bytes.
#pragma once

#include <string>
#include <string_view>

#include "system.h"

namespace pelmar {

struct LogLevels {
    bool debug;
    bool info;
    bool develop;
};

// The level switches of this build: debug and info lines are written, developer lines not. A
// build that defines one of these names as a macro (the common -DDEBUG) would change them
// behind their back, so it stops here instead.
#if defined(DEBUG) || defined(INFO) || defined(DEVELOPDEBUG)
#error \
    "DEBUG, INFO and DEVELOPDEBUG are Pelmar's log level switches: build without -DDEBUG, -DINFO or -DDEVELOPDEBUG"
#endif
inline constexpr bool DEBUG = true;
inline constexpr bool INFO = true;
inline constexpr bool DEVELOPDEBUG = false;
inline constexpr LogLevels kBuildLevels{DEBUG, INFO, DEVELOPDEBUG};

std::string StampLine(const LocalTime& t, std::string_view text);

class Logger {
  public:
    Logger(Streams& streams, Clock& clock, LogLevels levels = kBuildLevels, LogFile* file = nullptr)
        : streams_(streams), clock_(clock), levels_(levels), file_(file) {}

    // Opens the log file and writes the run's header line there (not to standard error).
    void StartFile(std::string_view header);
    // Writes the closing line with the exit code to the log file (not to standard error) and
    // ends the file's part of the run. Nothing when the file was not started.
    void EndFile(int exitCode);

    void PrintDebug(std::string_view msg) { Write(levels_.debug, msg); }
    void PrintInfo(std::string_view msg) { Write(levels_.info, msg); }
    void PrintDevDebug(std::string_view msg) { Write(levels_.develop, msg); }
    // The fatal line: written whatever the switches say. The caller then ends with exit code 1.
    void PrintFatal(std::string_view msg) { Write(true, msg); }

  private:
    void Write(bool enabled, std::string_view msg);

    Streams& streams_;
    Clock& clock_;
    LogLevels levels_;
    LogFile* file_;
    bool fileStarted_ = false;
};

}  // namespace pelmar
