/*
 * Builds and runs the logon window: a logo area, user and password fields, connect and quit
 * buttons, and a check box that enables the unshare button. RunWindow starts COM and a WIC
 * factory, creates the window, then pumps messages until the window is destroyed. WM_CREATE runs
 * OnCreate, which makes the child controls and calls ApplyFontAndLayout. That function picks a
 * font for the current DPI, measures text and rebuilds the VBox, and it runs again on every DPI
 * change. Control notifications go through OnCommand to the session's handlers, and an exit code
 * from a handler ends the process at once.
 */
#include "logon_window.h"

#include <commctrl.h>
#include <wincodec.h>

#include <algorithm>
#include <string>

#include "control_ids.h"
#include "layout.h"
#include "logo.h"
#include "logon_handlers.h"
#include "resource_ids.h"
#include "scoped.h"
#include "startup.h"
#include "unicode.h"
#include "version.h"
#include "window_base.h"

namespace pelmar::win {
namespace {

// The class names registered in Create: one for the main window and one for the logo area.
constexpr wchar_t kMainClass[] = L"PelmarLogonWindow";
constexpr wchar_t kLogoClass[] = L"PelmarLogo";

// Sizes in 96-DPI units.
constexpr int kMinWidth = 390;
constexpr int kMinHeight = 320;
// The outer margin and the gap between rows, both passed through Scale; at 192 DPI they become 22
// and 14 pixels.
constexpr int kMargin = 11;
constexpr int kSpacing = 7;

// Looks a user32 export up by name at run time, so systems without it still run; a missing export
// gives null.
template <typename Fn>
Fn User32Function(const char* name) {
    return reinterpret_cast<Fn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name)));
}

// Prefers the window's own DPI from GetDpiForWindow, looked up once and kept in a static. A null
// window, a missing export or a zero answer falls back to the screen's vertical logical DPI, and
// to 96 when even that is not positive.
UINT DpiOf(HWND hwnd) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpi = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    if (getDpi != nullptr && hwnd != nullptr) {
        if (const UINT dpi = getDpi(hwnd)) {
            return dpi;
        }
    }
    const ScopedWindowDc screen(nullptr);
    const int dpi = ::GetDeviceCaps(screen.Get(), LOGPIXELSY);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// The system's message font at the given DPI; null when it cannot be had (the window then
// uses the stock GUI font, which it does not own).
HFONT CreateMessageFont(UINT dpi) {
    using SpiForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    static const auto spiForDpi = User32Function<SpiForDpiFn>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof ncm;
    // SystemParametersInfoForDpi returns metrics already scaled to dpi.
    if (spiForDpi != nullptr && spiForDpi(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0, dpi)) {
        return ::CreateFontIndirectW(&ncm.lfMessageFont);
    }
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) {
        const UINT systemDpi = DpiOf(nullptr);
        // Without the ForDpi call, the metrics come at the system DPI and the height is rescaled;
        // for example -12 at 96 DPI becomes -18 at 144 DPI.
        ncm.lfMessageFont.lfHeight = ::MulDiv(ncm.lfMessageFont.lfHeight, dpi, systemDpi);
        return ::CreateFontIndirectW(&ncm.lfMessageFont);
    }
    return nullptr;
}

// The logo area: paints the logo (see logo.h) centred on each WM_PAINT.
class LogoView final : public WindowBase<LogoView> {
  public:
    // The factory pointer may be null and is not owned; each paint passes it on to drawStuff.
    LogoView(Context& ctx, IWICImagingFactory* wic) : WindowBase(ctx), wic_(wic) {}

    // The class has no background brush: together with the WM_ERASEBKGND answer, only OnPaint
    // draws the area.
    static bool Register(HINSTANCE instance) {
        WNDCLASSEXW logo{};
        logo.cbSize = sizeof logo;
        logo.style = CS_HREDRAW | CS_VREDRAW;  // repainted in full when its size changes
        logo.lpfnWndProc = Proc;
        logo.hInstance = instance;
        logo.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        logo.lpszClassName = kLogoClass;
        return ::RegisterClassExW(&logo) != 0;
    }
    // Created at zero size with this object as its creation data; the main window's box gives it
    // its place later.
    HWND Create(HWND parent, HINSTANCE instance, int id) {
        return ::CreateWindowExW(0, kLogoClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, this);
    }
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
        switch (msg) {
            case WM_ERASEBKGND:
                return 1;  // the paint clears the background itself
            case WM_PAINT:
                OnPaint();
                return 0;
            default:
                return ::DefWindowProcW(hwnd_, msg, wp, lp);
        }
    }

  private:
    void OnPaint();

    IWICImagingFactory* wic_;
};

void LogoView::OnPaint() {
    const ScopedPaint paint(hwnd_);
    HDC dc = paint.Get();
    RECT bounds{};
    ::GetClientRect(hwnd_, &bounds);
    const int w = bounds.right - bounds.left;
    const int h = bounds.bottom - bounds.top;
    // Painted off screen first, so that resizing does not flicker.
    ScopedMemoryDc buffer(::CreateCompatibleDC(dc));
    // The max with 1 keeps the bitmap at least one pixel on each side when the area has no width
    // or height.
    ScopedGdiObject bitmap(::CreateCompatibleBitmap(dc, std::max(w, 1), std::max(h, 1)));
    // When the buffer or its bitmap cannot be made, nothing is copied to the screen this time.
    if (buffer && bitmap) {
        ScopedSelect select(buffer.Get(), bitmap.Get());
        ::FillRect(buffer.Get(), &bounds, ::GetSysColorBrush(COLOR_BTNFACE));
        // Through GetLogo, each paint writes the logo file again and may end the process when that
        // file cannot be created.
        drawStuff(ctx_, wic_, buffer.Get(), bounds);
        ::BitBlt(dc, 0, 0, w, h, buffer.Get(), 0, 0, SRCCOPY);
    }
}

// The notification the password field sends its parent when Return finishes the editing.
constexpr WORD kReturnPressed = 0x7F00;

// The session sees this window as its LogonView: session_ is built with *this, so the handlers
// call back MessageBox, CloseWindow and the two text getters.
class LogonWindow final : public LogonView, public WindowBase<LogonWindow> {
  public:
    // session_ gets a reference to this object before Create has made any window.
    LogonWindow(HINSTANCE instance, Context& ctx, RunState& rs, const WindowParams& p,
                IWICImagingFactory* wic)
        : WindowBase(ctx),
          instance_(instance),
          logoView_(ctx, wic),
          params_(p),
          session_{ctx, rs, *this, p.DefaultServer, p.file, p.server_connect} {}

    bool Create(std::string& error);
    void RunMessageLoop();

    // LogonView
    void MessageBox(const std::string& text, const std::string& caption, BoxKind kind) override {
        // One OK button (MB_OK is 0) and the kind's icon; no other style.
        const UINT style = kind == BoxKind::Error      ? MB_ICONERROR
                           : kind == BoxKind::Question ? MB_ICONQUESTION
                                                       : MB_ICONINFORMATION;
        ::MessageBoxW(hwnd_, Widen(text).c_str(), Widen(caption).c_str(), MB_OK | style);
    }
    // SendMessageW runs WM_CLOSE before returning, which destroys the window and posts the quit
    // message. IsWindow makes a later call do nothing.
    void CloseWindow() override {
        if (::IsWindow(hwnd_)) {
            ::SendMessageW(hwnd_, WM_CLOSE, 0, 0);
        }
    }
    // Both read the control's current text and convert it with Narrow.
    std::string UserText() override { return TextOf(user_); }
    std::string PasswordText() override { return TextOf(password_); }

    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);

  private:
    // The password field's subclass: Return goes to the window as a command.
    static LRESULT CALLBACK PasswordProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                         DWORD_PTR) noexcept;
    void OnCreate();
    void OnCommand(int id, int code);
    void OnMinMaxInfo(MINMAXINFO* info);
    void OnDpiChanged(UINT dpi, const RECT* suggested);
    void ApplyFontAndLayout();
    SIZE MinimumWindowSize() const;
    void Layout();
    // A handler's exit code ends the process at once: nothing queued runs after a run.
    void Finish(std::optional<int> code) {
        if (code) {
            EndProcess(*code);
        }
    }
    // A standard control.
    HWND Child(const wchar_t* cls, const std::string& text, DWORD style, int id, DWORD exStyle = 0);
    void AddTip(HWND control, const char* text);
    static std::string TextOf(HWND control);
    // MulDiv rounds to the nearest pixel; for example 9 units at 120 DPI give 11.
    int Scale(int value) const { return ::MulDiv(value, static_cast<int>(dpi_), 96); }

    HINSTANCE instance_;
    // The logo area's object. As a member it lives until the message loop in RunWindow has ended.
    LogoView logoView_;
    WindowParams params_;
    LogonSession session_;

    // Child handles are null until OnCreate fills them during CreateWindowExW.
    HWND logo_ = nullptr, userLabel_ = nullptr, user_ = nullptr, passwordLabel_ = nullptr;
    HWND password_ = nullptr, accept_ = nullptr, cancel_ = nullptr, enabledUnshare_ = nullptr;
    HWND unshare_ = nullptr, tooltip_ = nullptr;
    // The control that had focus when the window was deactivated; it gets focus back on
    // reactivation.
    HWND lastFocus_ = nullptr;
    // Stays at 96 until OnCreate reads the window's DPI; Scale depends on it.
    UINT dpi_ = 96;
    // Owns the created message font. It is empty when the stock font is in use, so the stock font
    // is never deleted.
    ScopedGdiObject font_;
    VBox box_;
};

bool LogonWindow::Create(std::string& error) {
    // Registers the standard and common control classes before WM_CREATE makes any child of them.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);

    WNDCLASSEXW main{};
    main.cbSize = sizeof main;
    main.lpfnWndProc = Proc;
    main.hInstance = instance_;
    main.hIcon = ::LoadIconW(instance_, MAKEINTRESOURCEW(IDI_PELMAR));
    main.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // A class background takes a system colour as its index plus one.
    main.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    main.lpszClassName = kMainClass;
    // || stops early, so the logo class is registered only after the main class succeeds. Either
    // failure reports GetLastError.
    if (!::RegisterClassExW(&main) || !LogoView::Register(instance_)) {
        error = "RegisterClassEx: " + SystemMessage(::GetLastError());
        return false;
    }

    // Both scoped menus are destroyed on any early return; each is released only once something
    // else owns it.
    ScopedMenu bar(::CreateMenu());
    ScopedMenu infoMenu(::CreatePopupMenu());
    if (!bar || !infoMenu) {
        error = "CreateMenu: " + SystemMessage(::GetLastError());
        return false;
    }
    ::AppendMenuW(infoMenu.Get(), MF_STRING, kIdMenuInfo, L"&Info");
    ::AppendMenuW(infoMenu.Get(), MF_STRING, kIdMenuVersion, Widen(VERSION_MENU).c_str());
    if (!::AppendMenuW(bar.Get(), MF_POPUP, reinterpret_cast<UINT_PTR>(infoMenu.Get()), L"&?")) {
        error = "AppendMenu: " + SystemMessage(::GetLastError());
        return false;
    }
    infoMenu.Release();  // the menu bar owns it now

    // WS_CLIPCHILDREN keeps the main window's painting off its children, such as the self-erasing
    // logo area. WS_EX_CONTROLPARENT lets dialog navigation step into the children.
    const HWND created = ::CreateWindowExW(
        WS_EX_CONTROLPARENT, kMainClass, L"Pelmar", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, bar.Get(), instance_,
        this);  // the whole object: the procedure takes it back as LogonWindow*
    if (created == nullptr) {
        error = "CreateWindowEx: " + SystemMessage(::GetLastError());
        return false;
    }
    bar.Release();  // the window owns the menu now
    // OnCreate has already run inside CreateWindowExW, so the box holds the measured rows that the
    // minimum size depends on.
    const SIZE size = MinimumWindowSize();
    ::SetWindowPos(hwnd_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    ::ShowWindow(hwnd_, SW_SHOWNORMAL);
    ::UpdateWindow(hwnd_);
    ::SetFocus(user_);
    return true;
}

void LogonWindow::RunMessageLoop() {
    MSG msg;
    // GetMessageW returns 0 for WM_QUIT and -1 on error; both end the loop.
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // IsDialogMessageW handles Tab navigation and turns Return and Escape into IDOK and
        // IDCANCEL. Once the window is gone, messages are dispatched normally.
        if (!::IsWindow(hwnd_) || !::IsDialogMessageW(hwnd_, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

// Made at zero size with no creation data; Layout places it later.
HWND LogonWindow::Child(const wchar_t* cls, const std::string& text, DWORD style, int id,
                        DWORD exStyle) {
    return ::CreateWindowExW(exStyle, cls, Widen(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0,
                             0, 0, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             instance_, nullptr);
}

// TTF_IDISHWND makes uId the control's handle. TTF_SUBCLASS lets the tooltip watch the control's
// mouse messages itself.
void LogonWindow::AddTip(HWND control, const char* text) {
    const std::wstring wide = Widen(text);
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = hwnd_;
    ti.uId = reinterpret_cast<UINT_PTR>(control);
    ti.lpszText = const_cast<wchar_t*>(wide.c_str());
    ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

// Allocates one more than the length for the terminator, then trims to what GetWindowTextW
// returned, which can be less; "abc" gives length 3, a buffer of 4 and 3 copied.
std::string LogonWindow::TextOf(HWND control) {
    const int len = ::GetWindowTextLengthW(control);
    std::wstring text(static_cast<size_t>(len) + 1, L'\0');
    const int got = ::GetWindowTextW(control, text.data(), len + 1);
    text.resize(static_cast<size_t>(std::max(0, got)));
    return Narrow(text);
}

void LogonWindow::OnCreate() {
    // The DPI is read first, because ApplyFontAndLayout scales every size with it.
    dpi_ = DpiOf(hwnd_);
    logo_ = logoView_.Create(hwnd_, instance_, kIdLogo);
    // Both label texts are measured again, spelled out, in ApplyFontAndLayout; a change here has
    // to be made there too.
    userLabel_ = Child(WC_STATICW, "Benutzername: ", SS_LEFT | SS_CENTERIMAGE, kIdUserLabel);
    // Both fields start with the texts given in the window parameters.
    user_ = Child(WC_EDITW, params_.user, WS_TABSTOP | ES_AUTOHSCROLL, kIdUser, WS_EX_CLIENTEDGE);
    passwordLabel_ = Child(WC_STATICW, "Kennwort: ", SS_LEFT | SS_CENTERIMAGE, kIdPasswordLabel);
    password_ = Child(WC_EDITW, params_.pass, WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD,
                      kIdPassword, WS_EX_CLIENTEDGE);
    accept_ = Child(WC_BUTTONW, "Verbinden", WS_TABSTOP | BS_PUSHBUTTON, kIdAccept);
    cancel_ = Child(WC_BUTTONW, "Beenden", WS_TABSTOP | BS_PUSHBUTTON, kIdCancel);
    // The check box has no text of its own; its tooltip explains it. Its subclass id 1 and
    // procedure must match those removed in PasswordProc.
    enabledUnshare_ = Child(WC_BUTTONW, "", WS_TABSTOP | BS_AUTOCHECKBOX, kIdEnableUnshare);
    unshare_ = Child(WC_BUTTONW, "Netzlaufwerke trennen!", WS_TABSTOP | BS_PUSHBUTTON, kIdUnshare);
    ::EnableWindow(unshare_, FALSE);  // follows the check box, which starts unticked
    ::SetWindowSubclass(password_, PasswordProc, 1, 0);

    // The tooltip window is owned by the main window. TTS_ALWAYSTIP shows tips even while the
    // window is inactive.
    tooltip_ = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_,
                                 nullptr, instance_, nullptr);
    AddTip(user_, "Bitte geben Sie hier einen gültigen Anmeldename aus dem Vandoria Netz ein.");
    AddTip(password_, "Bitte geben Sie hier das zugehörige Kennwort des Benutzer ein.");
    AddTip(accept_, "Netzwerklaufwerke Verbinden (h: HOME, t: TAUSCH, p: PGM)");
    AddTip(cancel_, "beendet das Programm.");
    AddTip(enabledUnshare_, "Aktiviert die Funktion Netzlaufwerke trennen!");
    AddTip(unshare_, "Trennt die zuvor angelegten Netzwerklaufwerke.");
    ApplyFontAndLayout();
}

void LogonWindow::ApplyFontAndLayout() {
    // Created, given to the controls, and only then the old one deleted: no control ever holds
    // a deleted font.
    ScopedGdiObject next(CreateMessageFont(dpi_));
    // The stock GUI font is the fallback. next is then empty, so after the move font_ owns
    // nothing.
    const HGDIOBJ font = next ? next.Get() : ::GetStockObject(DEFAULT_GUI_FONT);
    // The tooltip gets the font too, so its tips match the controls.
    for (HWND w : {userLabel_, user_, passwordLabel_, password_, accept_, cancel_, enabledUnshare_,
                   unshare_, tooltip_}) {
        ::SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    font_ = std::move(next);
    TEXTMETRICW tm{};
    SIZE labelWidth{};
    {
        // Measures on the window's DC with the same font selected, so heights and widths match
        // what the controls draw.
        const ScopedWindowDc window(hwnd_);
        HDC dc = window.Get();
        ScopedSelect select(dc, font);
        ::GetTextMetricsW(dc, &tm);
        for (const wchar_t* label : {L"Benutzername: ", L"Kennwort: "}) {
            SIZE s{};
            ::GetTextExtentPoint32W(dc, label, static_cast<int>(wcslen(label)), &s);
            labelWidth.cx = std::max(labelWidth.cx, s.cx);
        }
    }
    // The font height plus scaled padding. At 96 DPI with a 15-pixel font, edits are 24 and
    // buttons 26 pixels high.
    const int editHeight = tm.tmHeight + Scale(9);
    const int buttonHeight = tm.tmHeight + Scale(11);
    // The wider of the two labels plus a small gap, shared by both labelled grids.
    const int labelColumn = labelWidth.cx + Scale(4);
    box_.stretch = logo_;
    box_.margin = Scale(kMargin);
    box_.spacing = Scale(kSpacing);
    // The field pair and the check box row share labelColumn, so the unshare button lines up with
    // the fields. -1 splits the button pair evenly.
    box_.grids = {
        Grid{{{userLabel_, user_, editHeight}, {passwordLabel_, password_, editHeight}},
             labelColumn},
        Grid{{{accept_, cancel_, buttonHeight}}, -1},
        Grid{{{enabledUnshare_, unshare_, buttonHeight}}, labelColumn},
    };
    Layout();
}

SIZE LogonWindow::MinimumWindowSize() const {
    // A client area 200 units wide and the box's minimum height, grown by frame, caption and menu
    // (TRUE) to window size, and never below kMinWidth by kMinHeight units.
    RECT rc{0, 0, Scale(200), box_.MinClientHeight()};
    ::AdjustWindowRectEx(&rc, WS_OVERLAPPEDWINDOW, TRUE, WS_EX_CONTROLPARENT);
    return {std::max<LONG>(Scale(kMinWidth), rc.right - rc.left),
            std::max<LONG>(Scale(kMinHeight), rc.bottom - rc.top)};
}

void LogonWindow::Layout() {
    RECT rc{};
    ::GetClientRect(hwnd_, &rc);
    box_.Apply(rc.right - rc.left, rc.bottom - rc.top);
}

void LogonWindow::OnMinMaxInfo(MINMAXINFO* info) {
    // Only the minimum tracking size is set; the other limits keep what the system filled in.
    const SIZE size = MinimumWindowSize();
    info->ptMinTrackSize = {size.cx, size.cy};
}

void LogonWindow::OnDpiChanged(UINT dpi, const RECT* suggested) {
    // HIWORD(wp) is the new DPI. Fonts and the box are rebuilt first, then the suggested
    // rectangle's WM_SIZE lays the controls out again.
    dpi_ = dpi;
    ApplyFontAndLayout();
    ::SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void LogonWindow::OnCommand(int id, int code) {
    switch (id) {
        case kIdPassword:
            // Runs when the field loses focus and when PasswordProc reports Return with
            // kReturnPressed.
            if (code == EN_KILLFOCUS || code == kReturnPressed) {
                Finish(passwordLE_EditingFinished(session_));
            }
            break;
        case kIdAccept:
            if (code == BN_CLICKED) {
                Finish(acceptPB_Clicked(session_));
            }
            break;
        case kIdCancel:
            if (code == BN_CLICKED) {
                // The quit handler's result is not passed to Finish.
                cancelPB_Clicked(session_);
            }
            break;
        case kIdEnableUnshare:
            if (code == BN_CLICKED) {
                // The unshare button is enabled exactly while the box is ticked.
                const bool ticked =
                    ::SendMessageW(enabledUnshare_, BM_GETCHECK, 0, 0) == BST_CHECKED;
                ::EnableWindow(unshare_, ticked);
            }
            break;
        case kIdUnshare:
            if (code == BN_CLICKED) {
                Finish(unshareitPB_Clicked(session_));
            }
            break;
        // Menu items arrive with notification code 0, so the code is not checked.
        case kIdMenuInfo:
            showAboutBoxAction_Triggered(session_);
            break;
        default:  // the version item, and IDOK / IDCANCEL from Return and Escape
            break;
    }
}

LRESULT LogonWindow::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE:
            OnCreate();
            return 0;
        case WM_SIZE:
            Layout();
            return 0;
        case WM_GETMINMAXINFO:
            OnMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lp));
            return 0;
        case WM_DPICHANGED:
            OnDpiChanged(HIWORD(wp), reinterpret_cast<const RECT*>(lp));
            return 0;
        case WM_COMMAND:
            OnCommand(LOWORD(wp), HIWORD(wp));
            return 0;
        case WM_ACTIVATE:
            // Returning 0 after restoring focus keeps DefWindowProc from moving focus itself. With
            // nothing remembered, the default handling runs.
            if (LOWORD(wp) == WA_INACTIVE) {
                lastFocus_ = ::GetFocus();
            } else if (lastFocus_ != nullptr && ::IsWindow(lastFocus_)) {
                ::SetFocus(lastFocus_);
                return 0;
            }
            break;
        case WM_CLOSE:
            // closing is set before DestroyWindow, so notifications sent during destruction, such
            // as the password field's EN_KILLFOCUS, reach the handlers with it already set.
            session_.closing = true;
            ::DestroyWindow(hwnd_);
            return 0;
        case WM_DESTROY:
            // Also covers destruction that skipped WM_CLOSE. The quit message ends RunMessageLoop.
            session_.closing = true;
            ::PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(hwnd_, msg, wp, lp);
}

// The password field asks for Return itself: Return finishes the editing, handled by the
// window (inside its guarded procedure) as a command from the field.
LRESULT CALLBACK LogonWindow::PasswordProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                           DWORD_PTR) noexcept {
    switch (msg) {
        case WM_GETDLGCODE: {
            const auto* m = reinterpret_cast<const MSG*>(lp);
            // Only for a Return key-down does the field add DLGC_WANTMESSAGE. IsDialogMessageW
            // then passes that key to it instead of making it IDOK; other keys keep the edit's own
            // answer.
            if (m != nullptr && m->message == WM_KEYDOWN && m->wParam == VK_RETURN) {
                return DLGC_WANTMESSAGE | ::DefSubclassProc(hwnd, msg, wp, lp);
            }
            break;
        }
        case WM_KEYDOWN:
            // Carries the field's id, kReturnPressed and the field as sender, like a real
            // notification; SendMessageW runs OnCommand before returning.
            if (wp == VK_RETURN) {
                ::SendMessageW(::GetParent(hwnd), WM_COMMAND,
                               MAKEWPARAM(::GetDlgCtrlID(hwnd), kReturnPressed),
                               reinterpret_cast<LPARAM>(hwnd));
                return 0;
            }
            break;
        case WM_CHAR:
            if (wp == L'\r') {
                return 0;  // no beep for the Return that finished the editing
            }
            break;
        // Removes the subclass with the same procedure and id 1 that OnCreate installed.
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(hwnd, PasswordProc, 1);
            break;
        default:
            break;
    }
    return ::DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace

WindowOutcome LogonWindowHost::RunWindow(const WindowParams& params) {
    // COM (for WIC) is started only for the window: the console modes never pay for it.
    ScopedCom com;
    // A failed CoCreateInstance leaves wic null, and the first paint then writes the fatal line in
    // GetLogo.
    ComPtr<IWICImagingFactory> wic;
    ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                       IID_IWICImagingFactory, reinterpret_cast<void**>(wic.Put()));
    // wic is declared before window, so the factory outlives the window that holds its pointer,
    // and com outlives both.
    LogonWindow window(instance_, ctx_, rs_, params, wic.Get());
    WindowOutcome outcome;
    if (!window.Create(outcome.error)) {
        return outcome;
    }
    // created is set only after Create succeeds; on failure outcome carries the error text.
    outcome.created = true;
    window.RunMessageLoop();
    return outcome;
}

}  // namespace pelmar::win
