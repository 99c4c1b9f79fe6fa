// Loads a settings file of 10,000 sections (about 1 MB) with pelmar's reader and with the
// inih library, and reads a 1 MB value of unclosed references ("%(%(%(...)s") in [Default]
// with the lookup that expands it. Prints the median times:
// "pelmar_ms inih_ms bytes sections references_ms".
#include <ini.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "settings_reader.h"

namespace {

std::string MakeFile() {
    std::string text = "[Default]\nUser = klasse7a\nPassword = geheim\nDomain = LERNNETZ\n";
    for (int i = 0; i < 10000; ++i) {
        text += "\n[Laufwerk" + std::to_string(i) +
                "]\nlaufwerk = t:\nfreigabe = tausch\nserver = srv01 ; Server\n"
                "user = klasse7a\n";
    }
    return text;
}

int CountKey(void* user, const char*, const char*, const char*) {
    ++*static_cast<long*>(user);
    return 1;
}

template <typename Fn>
double TimeMs(Fn fn) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The two loaders in turn (A B A B ...), so that a drift of the machine's speed hits both.
template <typename A, typename B>
std::pair<double, double> MedianPairMs(A a, B b) {
    std::vector<double> timesA, timesB;
    for (int i = 0; i < 41; ++i) {
        timesA.push_back(TimeMs(a));
        timesB.push_back(TimeMs(b));
    }
    return {Median(timesA), Median(timesB)};
}

template <typename Fn>
double MedianMs(Fn fn) {
    std::vector<double> times;
    for (int i = 0; i < 21; ++i) {
        times.push_back(TimeMs(fn));
    }
    return Median(times);
}

}  // namespace

int main() {
    const std::string text = MakeFile();
    size_t sections = 0;
    long keys = 0;
    const auto [pelmar, inih] = MedianPairMs(
        [&] {
            pelmar::SettingsParse parsed = pelmar::ParseSettings(text);
            sections = parsed.document.SectionNames().size();
        },
        [&] { ini_parse_string(text.c_str(), CountKey, &keys); });

    std::string openers;
    for (int i = 0; i < 500000; ++i) {
        openers += "%(";
    }
    const std::string line = "[Default]\nUser = " + openers + ")s\nPassword = geheim\n";
    size_t expanded = 0;
    const double references = MedianMs([&] {
        pelmar::SettingsParse parsed = pelmar::ParseSettings(line);
        expanded = parsed.document.Value("Default", "User").size();
    });
    std::printf("%.3f %.3f %zu %zu %.3f\n", pelmar, inih, text.size(), sections, references);
    return sections == 10002 && expanded == openers.size() + 2 ? 0 : 1;
}
