// What the user and the admin are told during a connect or disconnect run: the window shows a
// failure in the "Fehler" box too and closes before the run ends; the console writes lines
// only. A report tells and never decides: the runs own their control flow.
#pragma once

#include <string>

#include "context.h"
#include "system.h"

namespace pelmar {

class RunReport {
  public:
    virtual ~RunReport() = default;
    // The run does not start: a field is empty, or the default server does not resolve.
    virtual void Refused(const std::string& msg) = 0;
    // A section's server does not resolve (`candidate`: the first built-in candidate, taken
    // for a section without a server of its own); the run ends with NOSERVER.
    virtual void ServerGone(const std::string& server, bool candidate) = 0;
    // Connecting a section's share failed; the walk goes on.
    virtual void ConnectFailed(const std::string& share, const std::string& server,
                               bool candidate) = 0;
    // A built-in share's drive letter is in use.
    virtual void DriveInUse(const std::string& msg) = 0;
    // A section is neither connected nor disconnected (`msg` says why); the walk goes on.
    virtual void SectionRefused(const std::string& msg) = 0;
    // The run ends: the window closes.
    virtual void Close() = 0;
};

class WindowReport final : public RunReport {
  public:
    WindowReport(Context& ctx, Ui& window) : ctx_(ctx), window_(window) {}
    void Refused(const std::string& msg) override;
    void ServerGone(const std::string& server, bool candidate) override;
    void ConnectFailed(const std::string& share, const std::string& server,
                       bool candidate) override;
    void DriveInUse(const std::string& msg) override;
    void SectionRefused(const std::string& msg) override { DriveInUse(msg); }
    void Close() override { window_.CloseWindow(); }

  private:
    void msgError(const std::string& msg) { window_.MessageBox(msg, "Fehler", BoxKind::Error); }

    Context& ctx_;
    Ui& window_;
};

class ConsoleReport final : public RunReport {
  public:
    explicit ConsoleReport(Context& ctx) : ctx_(ctx) {}
    void Refused(const std::string& msg) override;
    void ServerGone(const std::string& server, bool candidate) override;
    void ConnectFailed(const std::string& share, const std::string& server,
                       bool candidate) override;
    void DriveInUse(const std::string& msg) override;
    void SectionRefused(const std::string& msg) override { DriveInUse(msg); }
    void Close() override {}

  private:
    Context& ctx_;
};

}  // namespace pelmar
