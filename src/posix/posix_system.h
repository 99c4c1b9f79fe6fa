// The core's system interfaces on Linux, for the native pelmar-check: admins often edit the
// settings file on the school's Linux server. Paths may be written with "\" as on Windows.
#pragma once

#include "system.h"

namespace pelmar::posix {

class PosixClock : public Clock {
  public:
    LocalTime Now() override;
};

class PosixStreams : public Streams {
  public:
    void WriteOut(std::string_view bytes) override { Write(1, bytes); }
    void WriteErr(std::string_view bytes) override { Write(2, bytes); }

  private:
    static void Write(int fd, std::string_view bytes);
};

class PosixFileSystem : public FileSystem {
  public:
    PathKind Status(const std::string& path) override;
    std::string AbsolutePath(const std::string& path) override;
    FileRead ReadFile(const std::string& path) override;
    bool CanOpenDirectory(const std::string& path) override;
    std::string DisplayPath(const std::string& path) override;
};

class PosixEnvironment : public Environment {
  public:
    std::optional<std::string> Get(const std::string& name) override;
};

// pelmar-check never starts a program.
class NoLauncher : public ProcessLauncher {
  public:
    ProcessExit Run(const std::string&, const std::string&) override {
        return {false, 0, "not started"};
    }
};

class PosixResolver : public Resolver {
  public:
    std::optional<std::vector<Address>> Resolve(const std::string& name) override;
};

// Windows-1252, the ANSI code page of German Windows.
class Windows1252 : public AnsiCodePage {
  public:
    unsigned Number() override { return 1252; }
    std::string ToUtf8(std::string_view bytes) override;
};

}  // namespace pelmar::posix
