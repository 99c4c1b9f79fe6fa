// libFuzzer target: any bytes read as a settings file, with every lookup the program makes,
// and pelmar-check's report of them (text and JSON), which runs the connect and disconnect
// runs on them with a pretend net.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "check.h"
#include "settings_reader.h"

namespace {

using namespace pelmar;

// The one path the fake file system treats as existing; BuildReport is pointed at it, so the
// report always reads the fuzz input.
constexpr const char* kFile = "C:\\fuzz\\pelmar.ini";

struct Quiet : Streams {
    void WriteOut(std::string_view) override {}
    void WriteErr(std::string_view) override {}
};
struct Zero : Clock {
    LocalTime Now() override { return {}; }
};
// Serves the fuzz bytes only at kFile; any other path reports PathKind::None, and reading it
// fails.
struct OneFile : FileSystem {
    std::string data;
    PathKind Status(const std::string& path) override {
        return path == kFile ? PathKind::File : PathKind::None;
    }
    std::string AbsolutePath(const std::string& path) override { return path; }
    FileRead ReadFile(const std::string& path) override {
        return path == kFile ? FileRead{true, data, ""} : FileRead{false, "", "open: gone"};
    }
    bool CanOpenDirectory(const std::string&) override { return false; }
};
struct NoEnvironment : Environment {
    std::optional<std::string> Get(const std::string&) override { return std::nullopt; }
};
struct NoLauncher : ProcessLauncher {
    ProcessExit Run(const std::string&, const std::string&) override { return {}; }
};
struct NoNames : Resolver {
    std::optional<std::vector<Address>> Resolve(const std::string&) override {
        __builtin_trap();  // without -netz the checker never asks the system
    }
};
// Latin-1 stands in for the ANSI code page.
struct Latin1 : AnsiCodePage {
    unsigned Number() override { return 28591; }
    // Latin-1 byte values equal their code points, so each byte from 0x80 up becomes two UTF-8
    // bytes, e.g. 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29); lower bytes are copied
    // unchanged.
    std::string ToUtf8(std::string_view bytes) override {
        std::string out;
        for (const unsigned char c : bytes) {
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    pelmar::SettingsParse parsed = pelmar::ParseSettings(bytes);
    // The per-key lookups run only on a parse that succeeded, but the report below is built from
    // the same bytes either way, so inputs that fail to parse still reach it.
    if (parsed.ok) {
        pelmar::SettingsDocument& doc = parsed.document;
        for (const std::string& section : doc.SectionNames()) {
            for (const auto& [name, value] : doc.AllKeys(section)) {
                std::optional<pelmar::ValueTaint> taint;
                const std::string expanded = doc.Value(section, name, &taint);
                // Both conditions must hold: a raw value that is already longer than the limit may
                // come back that long, but expansion must never grow a value past
                // kMaxExpandedValue.
                if (expanded.size() > pelmar::kMaxExpandedValue && expanded.size() > value.size()) {
                    __builtin_trap();  // expansion must stay bounded
                }
            }
        }
        // Differently cased section names, so both spellings are looked up even when the input has
        // no such section.
        doc.Value("Default", "User");
        doc.Value("default", "Domain");
    }
    Quiet streams;
    Zero clock;
    OneFile fs;
    fs.data.assign(bytes);
    NoEnvironment env;
    NoLauncher launcher;
    NoNames names;
    Latin1 ansi;
    Logger log(streams, clock, LogLevels{false, false, false});
    Context ctx{log, fs, env, launcher, names, ansi, "C:\\fuzz\\pelmar-check.exe"};
    const pelmar::check::Report report = pelmar::check::BuildReport(ctx, kFile, {});
    // The text form is discarded; calling it only makes its code run on every input.
    pelmar::check::ReportText(report);
    const std::string json = pelmar::check::ReportJson(report);
    // Every byte is checked, so any non-ASCII byte anywhere in the JSON traps.
    for (const char c : json) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            __builtin_trap();  // the JSON is ASCII only
        }
    }
    return 0;
}
