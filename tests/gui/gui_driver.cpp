// Reads the logon window from outside, as the window tests see it, and prints it as JSON:
//   gui_driver state          the window, its controls, the focus, open message boxes, menus
//   gui_driver resize W H N   resizes the window N times between W x H and a larger size
//   gui_driver move X Y       moves the window's top-left corner to X, Y
//   gui_driver repaint N      repaints the logo of each of exactly two logon windows N times,
//                             the two in turn; exit code 1 when a window is gone before the end
//   gui_driver serve FOLDER   stays running and answers the commands above one by one, so
//                             that a window test pays one Wine start for its driver: it takes
//                             FOLDER\request-N.txt (one command line, UTF-8, N counting up
//                             from 1), deletes it, and puts the command's exit code on the
//                             first line of FOLDER\answer-N.txt and its output after it. Both
//                             files appear whole: each is written under another name and then
//                             renamed. The command "quit" ends the driver (answered with 0).
#include <windows.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& w) {
    if (w.empty())
        return "";
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                        nullptr);
    return s;
}

std::string Json(const std::string& s) {
    std::string out = "\"";
    for (const unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string Rect(const RECT& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%ld, %ld, %ld, %ld]", r.left, r.top, r.right, r.bottom);
    return buf;
}

std::string TextOf(HWND w) {
    wchar_t buf[4096] = {};
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(w, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG,
                             2000, &got)) {
        return "<no answer>";
    }
    return Utf8(std::wstring(buf, got));
}

std::wstring ClassOf(HWND w) {
    wchar_t buf[256] = {};
    GetClassNameW(w, buf, 256);
    return buf;
}

std::string Control(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    DWORD_PTR passwordChar = 0;
    if (ClassOf(w) == L"Edit") {
        SendMessageTimeoutW(w, EM_GETPASSWORDCHAR, 0, 0, SMTO_ABORTIFHUNG, 2000, &passwordChar);
    }
    DWORD_PTR check = 0;
    SendMessageTimeoutW(w, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &check);
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  ", \"enabled\": %s, \"visible\": %s, \"style\": %lu, \"password_char\": %lu, "
                  "\"checked\": %lu, \"rect\": ",
                  IsWindowEnabled(w) ? "true" : "false", IsWindowVisible(w) ? "true" : "false",
                  static_cast<unsigned long>(GetWindowLongW(w, GWL_STYLE)),
                  static_cast<unsigned long>(passwordChar), static_cast<unsigned long>(check));
    return "{\"id\": " + std::to_string(GetDlgCtrlID(w)) +
           ", \"class\": " + Json(Utf8(ClassOf(w))) + ", \"text\": " + Json(TextOf(w)) + buf +
           Rect(r) + "}";
}

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> out;
    for (HWND c = GetWindow(parent, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        out.push_back(c);
    }
    return out;
}

struct Search {
    DWORD pid;
    std::vector<HWND> boxes;
    std::vector<HWND> menus;
};

BOOL CALLBACK CollectTopLevel(HWND w, LPARAM lp) {
    auto* s = reinterpret_cast<Search*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == s->pid && IsWindowVisible(w)) {
        if (ClassOf(w) == L"#32770")
            s->boxes.push_back(w);
        if (ClassOf(w) == L"#32768")
            s->menus.push_back(w);
    }
    return TRUE;
}

BOOL CALLBACK CollectLogonWindows(HWND w, LPARAM lp) {
    if (ClassOf(w) == L"PelmarLogonWindow") {
        reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
    }
    return TRUE;
}

std::vector<HWND> LogonWindows() {
    std::vector<HWND> found;
    EnumWindows(CollectLogonWindows, reinterpret_cast<LPARAM>(&found));
    return found;
}

int State(std::string& result) {
    HWND main = FindWindowW(L"PelmarLogonWindow", nullptr);
    if (main == nullptr) {
        result = "{\"found\": false}\n";
        return 0;
    }
    Search s{};
    const DWORD tid = GetWindowThreadProcessId(main, &s.pid);
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&s));
    GUITHREADINFO gti{};
    gti.cbSize = sizeof gti;
    GetGUIThreadInfo(tid, &gti);
    RECT wr, cr;
    GetWindowRect(main, &wr);
    GetClientRect(main, &cr);
    MapWindowPoints(main, nullptr, reinterpret_cast<POINT*>(&cr), 2);
    std::string out =
        "{\"found\": true, \"pid\": " + std::to_string(s.pid) +
        ", \"windows\": " + std::to_string(LogonWindows().size()) +
        ", \"title\": " + Json(TextOf(main)) + ", \"rect\": " + Rect(wr) +
        ", \"client\": " + Rect(cr) +
        ", \"enabled\": " + (IsWindowEnabled(main) ? "true" : "false") +
        ", \"focus_id\": " + std::to_string(gti.hwndFocus ? GetDlgCtrlID(gti.hwndFocus) : 0) +
        ", \"focus_class\": " + Json(gti.hwndFocus ? Utf8(ClassOf(gti.hwndFocus)) : "") +
        ", \"controls\": [";
    bool first = true;
    for (HWND c : Children(main)) {
        out += (first ? "" : ", ") + Control(c);
        first = false;
    }
    out += "], \"menu\": [";
    HMENU bar = GetMenu(main);
    for (int i = 0; bar != nullptr && i < GetMenuItemCount(bar); ++i) {
        wchar_t text[256] = {};
        GetMenuStringW(bar, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        RECT r{};
        GetMenuItemRect(main, bar, static_cast<UINT>(i), &r);
        HMENU sub = GetSubMenu(bar, i);
        out += std::string(i ? ", " : "") + "{\"text\": " + Json(Utf8(text)) +
               ", \"rect\": " + Rect(r) + ", \"items\": [";
        for (int k = 0; sub != nullptr && k < GetMenuItemCount(sub); ++k) {
            wchar_t item[256] = {};
            GetMenuStringW(sub, static_cast<UINT>(k), item, 256, MF_BYPOSITION);
            const UINT state = GetMenuState(sub, static_cast<UINT>(k), MF_BYPOSITION);
            out += std::string(k ? ", " : "") + "{\"text\": " + Json(Utf8(item)) +
                   ", \"enabled\": " + ((state & (MF_DISABLED | MF_GRAYED)) ? "false" : "true") +
                   "}";
        }
        out += "]}";
    }
    // Under Wine another process cannot read the menu itself; the menu bar lies right above
    // the client area, its first item at the left.
    char point[64];
    std::snprintf(point, sizeof point, "[%ld, %ld]", cr.left + 8,
                  cr.top - GetSystemMetrics(SM_CYMENU) / 2);
    out += std::string("], \"menubar_point\": ") + point;
    out += ", \"popup_menus\": " + std::to_string(s.menus.size()) + ", \"boxes\": [";
    first = true;
    for (HWND b : s.boxes) {
        RECT r;
        GetWindowRect(b, &r);
        std::string text, buttons;
        for (HWND c : Children(b)) {
            if (GetDlgCtrlID(c) == 0xFFFF)
                text = TextOf(c);
            if (ClassOf(c) == L"Button")
                buttons += (buttons.empty() ? "" : ", ") + Control(c);
        }
        HWND owner = GetWindow(b, GW_OWNER);
        out += std::string(first ? "" : ", ") + "{\"caption\": " + Json(TextOf(b)) +
               ", \"text\": " + Json(text) +
               ", \"owned_by_main\": " + (owner == main ? "true" : "false") +
               ", \"rect\": " + Rect(r) + ", \"buttons\": [" + buttons + "]}";
        first = false;
    }
    out += "]}";
    result = out + "\n";
    return 0;
}

int Resize(int w, int h, int times) {
    HWND main = FindWindowW(L"PelmarLogonWindow", nullptr);
    if (main == nullptr)
        return 1;
    for (int i = 0; i < times; ++i) {
        const int grow = (i % 2) ? 40 : 0;
        SetWindowPos(main, nullptr, 0, 0, w + grow, h + grow, SWP_NOMOVE | SWP_NOZORDER);
        RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    return 0;
}

// Each round invalidates both logos and then has them painted, the two in turn and in
// alternating order: while one window paints because it is told to, the other paints from its
// own message loop. After each round both logos must have been painted (no update region left).
int Repaint(int times, std::string& out) {
    const std::vector<HWND> mains = LogonWindows();
    if (mains.size() != 2) {
        out = "{\"error\": \"" + std::to_string(mains.size()) + " logon windows, not 2\"}\n";
        return 2;
    }
    const HWND logos[2] = {GetDlgItem(mains[0], 100), GetDlgItem(mains[1], 100)};
    int unpainted = 0;
    for (int i = 0; i < times; ++i) {
        for (int k = 0; k < 2; ++k) {
            if (!IsWindow(logos[k])) {
                out = "{\"error\": \"window " + std::to_string(k) + " gone in round " +
                      std::to_string(i) + "\"}\n";
                return 1;
            }
            InvalidateRect(logos[k], nullptr, FALSE);
        }
        const int first = i % 2;
        UpdateWindow(logos[first]);
        UpdateWindow(logos[1 - first]);
        for (HWND logo : logos) {
            if (IsWindow(logo) && GetUpdateRect(logo, nullptr, FALSE)) {
                ++unpainted;
            }
        }
    }
    for (int k = 0; k < 2; ++k) {
        if (!IsWindow(logos[k])) {
            out = "{\"error\": \"window " + std::to_string(k) + " gone at the end\"}\n";
            return 1;
        }
    }
    out = "{\"rounds\": " + std::to_string(times) +
          ", \"unpainted\": " + std::to_string(unpainted) + "}\n";
    return 0;
}

const char kUsage[] =
    "usage: gui_driver state | resize W H N | move X Y | repaint N | serve FOLDER\n";

// Runs one command; its output goes to `out`. Returns the exit code (2: not a command).
int Run(const std::vector<std::wstring>& args, std::string& out) {
    const std::wstring cmd = args.empty() ? L"state" : args[0];
    if (cmd == L"state")
        return State(out);
    if (cmd == L"resize" && args.size() == 4) {
        return Resize(_wtoi(args[1].c_str()), _wtoi(args[2].c_str()), _wtoi(args[3].c_str()));
    }
    if (cmd == L"move" && args.size() == 3) {
        HWND main = FindWindowW(L"PelmarLogonWindow", nullptr);
        return main && SetWindowPos(main, nullptr, _wtoi(args[1].c_str()), _wtoi(args[2].c_str()),
                                    0, 0, SWP_NOSIZE | SWP_NOZORDER)
                   ? 0
                   : 1;
    }
    if (cmd == L"repaint" && args.size() == 2) {
        return Repaint(_wtoi(args[1].c_str()), out);
    }
    out = kUsage;
    return 2;
}

std::wstring Widen(const std::string& s) {
    if (s.empty())
        return L"";
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

// The whole file, or false when it cannot be opened (not there yet).
bool ReadWhole(const std::wstring& path, std::string& data) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    data.clear();
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) {
        data.append(buf, got);
    }
    CloseHandle(f);
    return true;
}

bool WriteWhole(const std::wstring& path, const std::string& data) {
    const std::wstring part = path + L".part";
    HANDLE f = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(f, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
                    written == data.size();
    CloseHandle(f);
    return ok && MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// Answers the requests in `folder` in order until "quit".
int Serve(const std::wstring& folder) {
    for (unsigned long n = 1;; ++n) {
        const std::wstring number = std::to_wstring(n);
        const std::wstring request = folder + L"\\request-" + number + L".txt";
        std::string line;
        while (!ReadWhole(request, line)) {
            Sleep(5);
        }
        DeleteFileW(request.c_str());
        std::vector<std::wstring> args;
        std::wistringstream words(Widen(line));
        for (std::wstring word; words >> word;) {
            args.push_back(word);
        }
        const bool quit = args.size() == 1 && args[0] == L"quit";
        std::string out;
        const int code = quit ? 0 : Run(args, out);
        if (!WriteWhole(folder + L"\\answer-" + number + L".txt",
                        std::to_string(code) + "\n" + out)) {
            std::fprintf(stderr, "gui_driver: cannot write the answer %lu\n", n);
            return 3;
        }
        if (quit)
            return 0;
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wstring(argv[1]) == L"serve") {
        return Serve(argv[2]);
    }
    std::string out;
    const int code = Run(std::vector<std::wstring>(argv + 1, argv + argc), out);
    std::fputs(out.c_str(), code == 2 && out == kUsage ? stderr : stdout);
    return code;
}
