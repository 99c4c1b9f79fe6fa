// The yardstick of the logon window's start: a window that does what the logon window does to
// appear, written plainly. A menu bar with a popup of two items; the common controls started;
// the same eight controls (a logo area, two labels, a text and a password field, three push
// buttons, a check box) in the message font; one tool tip window with six tools; and at the
// first paint the same logo work: the PNG decoded from memory, encoded again as a 24-bit PNG,
// written to a file of its own in TEMP, moved onto the logo file in one step, read back whole,
// decoded and drawn centred. After its first paint it creates the file named by its second
// argument.
//   controls_window.exe PICTURE.png PAINTED-MARKER
#include <windows.h>

#include <commctrl.h>
#include <objidl.h>
#include <wincodec.h>

#include <string>
#include <vector>

namespace {

// Points into the argument array from CommandLineToArgvW, which is not freed here, so it stays
// valid for the whole process.
const wchar_t* g_marker = nullptr;
std::string g_png;  // the picture's bytes, as the logon window holds its logo in memory
// Set at the first paint so the marker is created only once; later WM_PAINT messages still redo
// the whole logo work.
bool g_painted = false;
// The logo child, created in Create and painted by LogoProc.
HWND g_logo = nullptr;

// Reads in 64 KiB pieces until ReadFile fails or returns no bytes. A file that cannot be opened
// gives "", the same as an empty file. The share flags let other processes write, delete or rename
// the file while it is read.
std::string ReadWhole(const wchar_t* path) {
    std::string data;
    HANDLE f =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return data;
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) {
        data.append(buf, got);
    }
    CloseHandle(f);
    return data;
}

// Decodes PNG bytes into pixels of `format`; false on any failure.
bool Decode(IWICImagingFactory* factory, const std::string& png, const GUID& format, UINT& w,
            UINT& h, std::vector<BYTE>& pixels, UINT bytesPerPixel) {
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    // The chain stops at the first failing call; each object created before it is non-null and
    // released below. The stream reads straight from png's buffer, so png must stay alive until
    // the stream is released.
    bool ok = SUCCEEDED(factory->CreateStream(&stream)) &&
              SUCCEEDED(stream->InitializeFromMemory(
                  reinterpret_cast<BYTE*>(const_cast<char*>(png.data())),
                  static_cast<DWORD>(png.size()))) &&
              SUCCEEDED(factory->CreateDecoderFromStream(
                  stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) &&
              SUCCEEDED(decoder->GetFrame(0, &frame)) &&
              SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
              SUCCEEDED(converter->Initialize(frame, format, WICBitmapDitherTypeNone, nullptr, 0,
                                              WICBitmapPaletteTypeCustom)) &&
              SUCCEEDED(converter->GetSize(&w, &h));
    if (ok) {
        // Rounds each row up to a multiple of four bytes, as DIB rows need: w 5 at 3 bytes gives
        // 15, then 18 & ~3 = 16. At 4 bytes per pixel it is always w * 4.
        const UINT stride = (w * bytesPerPixel + 3) & ~3u;
        pixels.resize(static_cast<size_t>(stride) * h);
        ok = SUCCEEDED(converter->CopyPixels(nullptr, stride, static_cast<UINT>(pixels.size()),
                                             pixels.data()));
    }
    // Released in reverse order of creation.
    if (converter)
        converter->Release();
    if (frame)
        frame->Release();
    if (decoder)
        decoder->Release();
    if (stream)
        stream->Release();
    return ok;
}

// Encodes 24-bit BGR pixels as PNG bytes.
std::string Encode(IWICImagingFactory* factory, UINT w, UINT h, std::vector<BYTE>& pixels) {
    std::string out;
    IStream* memory = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    // The same rounding as Decode at 3 bytes per pixel, so a buffer Decode filled matches stride
    // times h.
    const UINT stride = (w * 3 + 3) & ~3u;
    // A null HGLOBAL with TRUE makes a growing memory stream freed with it. Both Commit calls must
    // succeed before the stream holds a whole PNG; any failure leaves out empty.
    if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &memory)) &&
        SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
        SUCCEEDED(encoder->Initialize(memory, WICBitmapEncoderNoCache)) &&
        SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) &&
        SUCCEEDED(frame->Initialize(nullptr)) && SUCCEEDED(frame->SetSize(w, h)) &&
        SUCCEEDED(frame->SetPixelFormat(&format)) &&
        SUCCEEDED(frame->WritePixels(h, stride, static_cast<UINT>(pixels.size()), pixels.data())) &&
        SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit())) {
        STATSTG stat{};
        // The encoder leaves the stream at its end, so the size comes from Stat and the read
        // starts after a seek back to 0.
        memory->Stat(&stat, STATFLAG_NONAME);
        out.resize(static_cast<size_t>(stat.cbSize.QuadPart));
        LARGE_INTEGER zero{};
        memory->Seek(zero, STREAM_SEEK_SET, nullptr);
        ULONG got = 0;
        memory->Read(out.data(), static_cast<ULONG>(out.size()), &got);
        out.resize(got);
    }
    if (frame)
        frame->Release();
    if (encoder)
        encoder->Release();
    if (memory)
        memory->Release();
    return out;
}

// On every paint: decode g_png to 24-bit BGR, encode it again as PNG, write it to a process-owned
// file, move that over the shared logo file, read the file back, decode it to 32-bit premultiplied
// BGRA and draw it centred. A failed step skips the rest, but BeginPaint and EndPaint always pair.
void PaintLogo(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    IWICImagingFactory* factory = nullptr;
    UINT w = 0, h = 0;
    std::vector<BYTE> bgr;
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) &&
        Decode(factory, g_png, GUID_WICPixelFormat24bppBGR, w, h, bgr, 3)) {
        const std::string encoded = Encode(factory, w, h, bgr);
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // The logo file is shared by every instance; the part file carries the process id, so two
        // processes never write the same file, and MoveFileExW replaces the logo in one step.
        const std::wstring file = std::wstring(temp) + L".yardstick_logo.png";
        const std::wstring part = file + L"." + std::to_wstring(GetCurrentProcessId());
        HANDLE f = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (f != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(f, encoded.data(), static_cast<DWORD>(encoded.size()), &written, nullptr);
            CloseHandle(f);
            MoveFileExW(part.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING);
        }
        std::vector<BYTE> bgra;
        UINT fw = 0, fh = 0;
        // The drawn image is decoded from the file read back, not from `encoded`, so the disk
        // round trip is part of every paint.
        if (Decode(factory, ReadWhole(file.c_str()), GUID_WICPixelFormat32bppPBGRA, fw, fh, bgra,
                   4)) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = static_cast<LONG>(fw);
            // A negative height makes the DIB top-down, so the first row of bgra is drawn at the
            // top.
            info.bmiHeader.biHeight = -static_cast<LONG>(fh);
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            // In a client area 354 wide an image 200 wide starts at x 77; an image larger than the
            // client gets a negative offset and is clipped on both sides.
            SetDIBitsToDevice(dc, (rc.right - static_cast<int>(fw)) / 2,
                              (rc.bottom - static_cast<int>(fh)) / 2, fw, fh, 0, 0, 0, fh,
                              bgra.data(), &info, DIB_RGB_COLORS);
        }
    }
    if (factory)
        factory->Release();
    EndPaint(hwnd, &ps);
    // After EndPaint, so the marker appears only once the first paint is done.
    if (!g_painted) {
        g_painted = true;
        CloseHandle(CreateFileW(g_marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    }
}

LRESULT CALLBACK LogoProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PaintLogo(hwnd);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Each child starts visible at 0,0 with no size; Create moves them into place. The id goes in as
// the control ID through the HMENU argument.
HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id,
           DWORD exStyle = 0) {
    return CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

void Create(HWND hwnd) {
    // The logo class is registered in wWinMain before the main window is created, so it exists
    // when WM_CREATE runs this.
    g_logo = Child(hwnd, L"YardstickLogo", L"", 0, 100);
    HWND userLabel = Child(hwnd, WC_STATICW, L"Benutzername: ", SS_LEFT | SS_CENTERIMAGE, 101);
    HWND user =
        Child(hwnd, WC_EDITW, L"klasse7a", WS_TABSTOP | ES_AUTOHSCROLL, 102, WS_EX_CLIENTEDGE);
    HWND passwordLabel = Child(hwnd, WC_STATICW, L"Kennwort: ", SS_LEFT | SS_CENTERIMAGE, 103);
    HWND password = Child(hwnd, WC_EDITW, L"geheim", WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, 104,
                          WS_EX_CLIENTEDGE);
    HWND accept = Child(hwnd, WC_BUTTONW, L"Verbinden", WS_TABSTOP | BS_PUSHBUTTON, 105);
    HWND cancel = Child(hwnd, WC_BUTTONW, L"Beenden", WS_TABSTOP | BS_PUSHBUTTON, 106);
    HWND check = Child(hwnd, WC_BUTTONW, L"", WS_TABSTOP | BS_AUTOCHECKBOX, 107);
    HWND unshare =
        Child(hwnd, WC_BUTTONW, L"Netzlaufwerke trennen!", WS_TABSTOP | BS_PUSHBUTTON, 108);
    EnableWindow(unshare, FALSE);
    // A popup owned by the main window, not a child, so it can show over any control.
    HWND tooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd,
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
    const struct {
        HWND control;
        const wchar_t* text;
    } tips[] = {{user, L"Anmeldename"}, {password, L"Kennwort"},      {accept, L"Verbinden"},
                {cancel, L"Beenden"},   {check, L"Trennen erlauben"}, {unshare, L"Trennen"}};
    for (const auto& tip : tips) {
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        // TTF_IDISHWND makes uId the control's handle, so each tip covers its whole control;
        // TTF_SUBCLASS lets the tool tip watch the control's mouse messages itself, so no relaying
        // is needed.
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.hwnd = hwnd;
        ti.uId = reinterpret_cast<UINT_PTR>(tip.control);
        ti.lpszText = const_cast<wchar_t*>(tip.text);
        SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    // One font for all controls, taken from the system's message font; it is not deleted here.
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    for (HWND w :
         {userLabel, user, passwordLabel, password, accept, cancel, check, unshare, tooltip}) {
        SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    // The logon window's layout at its minimum size: logo, two rows of fields, two of buttons.
    const int m = 10, row = 24, label = 100, width = 370;
    // With width 370 and m 10: fields start at x 110 and are 250 wide; each button is (370 - 30) /
    // 2 = 170 wide, the second at x 190.
    MoveWindow(g_logo, m, m, width - 2 * m, 100, TRUE);
    MoveWindow(userLabel, m, 120, label, row, TRUE);
    MoveWindow(user, m + label, 120, width - 2 * m - label, row, TRUE);
    MoveWindow(passwordLabel, m, 150, label, row, TRUE);
    MoveWindow(password, m + label, 150, width - 2 * m - label, row, TRUE);
    MoveWindow(accept, m, 185, (width - 3 * m) / 2, row + 2, TRUE);
    MoveWindow(cancel, 2 * m + (width - 3 * m) / 2, 185, (width - 3 * m) / 2, row + 2, TRUE);
    MoveWindow(check, m, 220, label, row + 2, TRUE);
    MoveWindow(unshare, m + label, 220, width - 2 * m - label, row + 2, TRUE);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE:
            Create(hwnd);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

}  // namespace

// argv[1] is read whole into g_png before any window exists; argv[2] is the marker path; fewer
// than two arguments return 2.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc < 3)
        return 2;
    g_png = ReadWhole(argv[1]);
    g_marker = argv[2];
    // Single-threaded COM must be set up before PaintLogo calls CoCreateInstance.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The common controls, tool tips among them, are started before the window whose WM_CREATE
    // creates them.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"YardstickWindow";
    RegisterClassW(&wc);
    WNDCLASSW logo{};
    // Redraws the whole logo when its size changes, so the picture stays centred.
    logo.style = CS_HREDRAW | CS_VREDRAW;
    logo.lpfnWndProc = LogoProc;
    logo.hInstance = instance;
    logo.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    logo.lpszClassName = L"YardstickLogo";
    RegisterClassW(&logo);
    HMENU bar = CreateMenu();
    HMENU info = CreatePopupMenu();
    AppendMenuW(info, MF_STRING, 200, L"&Info");
    AppendMenuW(info, MF_STRING, 201, L"Version");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(info), L"&?");
    // WS_EX_CONTROLPARENT together with IsDialogMessageW below moves the focus among the
    // WS_TABSTOP controls with Tab; WS_CLIPCHILDREN keeps the parent's background painting off the
    // children.
    HWND hwnd = CreateWindowExW(WS_EX_CONTROLPARENT, L"YardstickWindow", L"Yardstick",
                                WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                                390, 320, nullptr, bar, instance, nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    MSG msg;
    // GetMessageW returns -1 on error and 0 on WM_QUIT; "> 0" ends the loop on both.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(hwnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return 0;
}
