/*
 * Checks Get_file, the settings-file search, against a table of cases run through a fake system.
 * Each case sets the program path, an optional USERPROFILE value and the paths that exist. It then
 * compares the returned path and the exact sequence of status queries the fake filesystem
 * recorded. The expected queries give the order: pelmar.ini, then .pelmar.ini in the program's
 * folder, then the same two names in the profile folder. The search stops at the first hit and
 * returns an empty string when nothing exists.
 */
#include <gtest/gtest.h>

#include "fakes.h"
#include "settings_search.h"

namespace pelmar {
namespace {

// One table row; name also becomes the test-name suffix, so each row needs a distinct name that
// gtest accepts in test names.
struct SearchCase {
    const char* name;
    std::string programPath;
    std::optional<std::string> userprofile;
    std::vector<std::string> files;  // existing paths (folders count as well)
    std::string expected;
    std::vector<std::string> asked;  // every status query, in order
};

class SettingsSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SettingsSearch, FindsTheFirstCandidate) {
    const SearchCase& c = GetParam();
    testing::FakeSystem sys;
    sys.ctx.programPath = c.programPath;
    if (c.userprofile) {
        // Set only when present, so an unset variable and an empty one are separate cases; in both
        // the search ends after the program folder.
        sys.env.vars["USERPROFILE"] = *c.userprofile;
    }
    for (const std::string& f : c.files) {
        // Every listed path is stored as a dir, since the expectations only need the existence
        // query to succeed.
        sys.fs.dirs.insert(f);
    }
    EXPECT_EQ(Get_file(sys.ctx), c.expected);
    // Comparing the whole query list checks that the search stops early; for example,
    // both_names_in_program_folder expects one query even though .pelmar.ini also exists.
    EXPECT_EQ(sys.fs.statCalls, c.asked);
    EXPECT_EQ(sys.streams.err, "");  // the search writes nothing at these levels
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsSearch,
    ::testing::Values(SearchCase{"both_names_in_program_folder",
                                 "C:\\prog\\pelmar.exe",
                                 "C:\\Users\\k",
                                 {"C:\\prog\\pelmar.ini", "C:\\prog\\.pelmar.ini"},
                                 "C:\\prog\\pelmar.ini",
                                 {"C:\\prog\\pelmar.ini"}},
                      SearchCase{"program_folder_ranks_before_the_name",
                                 "C:\\prog\\pelmar.exe",
                                 "C:\\Users\\k",
                                 {"C:\\prog\\.pelmar.ini", "C:\\Users\\k\\pelmar.ini"},
                                 "C:\\prog\\.pelmar.ini",
                                 {"C:\\prog\\pelmar.ini", "C:\\prog\\.pelmar.ini"}},
                      SearchCase{"profile_last",
                                 "C:\\prog\\pelmar.exe",
                                 "C:\\Users\\k",
                                 {"C:\\Users\\k\\.pelmar.ini"},
                                 "C:\\Users\\k\\.pelmar.ini",
                                 {"C:\\prog\\pelmar.ini", "C:\\prog\\.pelmar.ini",
                                  "C:\\Users\\k\\pelmar.ini", "C:\\Users\\k\\.pelmar.ini"}},
                      SearchCase{"nothing_found",
                                 "C:\\prog\\pelmar.exe",
                                 "",
                                 {},
                                 "",
                                 {"C:\\prog\\pelmar.ini", "C:\\prog\\.pelmar.ini"}},
                      SearchCase{"userprofile_unset",
                                 "C:\\prog\\pelmar.exe",
                                 std::nullopt,
                                 {},
                                 "",
                                 {"C:\\prog\\pelmar.ini", "C:\\prog\\.pelmar.ini"}},
                      SearchCase{"bare_name_searches_the_current_folder",
                                 "pelmar",
                                 std::nullopt,
                                 {"C:\\work\\pelmar.ini"},
                                 "C:\\work\\pelmar.ini",
                                 {"C:\\work\\pelmar.ini"}},
                      SearchCase{"relative_path_made_absolute",
                                 "bin\\pelmar.exe",
                                 std::nullopt,
                                 {},
                                 "",
                                 {"C:\\work\\bin\\pelmar.ini", "C:\\work\\bin\\.pelmar.ini"}},
                      SearchCase{"drive_root_doubles_the_backslash",
                                 "D:\\pelmar.exe",
                                 "D:\\",
                                 {"D:\\\\.pelmar.ini"},
                                 "D:\\\\.pelmar.ini",
                                 {"D:\\\\pelmar.ini", "D:\\\\.pelmar.ini"}},
                      SearchCase{"forward_slashes",
                                 "C:/prog/pelmar.exe",
                                 std::nullopt,
                                 {"C:/prog\\pelmar.ini"},
                                 "C:/prog\\pelmar.ini",
                                 {"C:/prog\\pelmar.ini"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelmar
