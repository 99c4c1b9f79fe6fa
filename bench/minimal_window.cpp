// The yardstick for start-up time and memory: a minimal Win32 program that opens one window
// and paints one PNG through WIC, nothing else. After its first paint it creates the file
// named by its second argument.
//   minimal_window.exe PICTURE.png PAINTED-MARKER
#include <windows.h>

#include <wincodec.h>

#include <vector>

namespace {

// The picture's path; unlike the logon window yardstick, the file is decoded straight from disk on
// every paint.
const wchar_t* g_picture = nullptr;
const wchar_t* g_marker = nullptr;
bool g_painted = false;

// Each WM_PAINT creates the factory and decodes the file anew, with nothing kept between paints; a
// failed step skips the drawing, but BeginPaint and EndPaint always pair.
void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    IWICImagingFactory* factory = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) &&
        SUCCEEDED(factory->CreateDecoderFromFilename(g_picture, nullptr, GENERIC_READ,
                                                     WICDecodeMetadataCacheOnDemand, &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) &&
        SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppPBGRA,
                                        WICBitmapDitherTypeNone, nullptr, 0,
                                        WICBitmapPaletteTypeCustom))) {
        UINT w = 0, h = 0;
        converter->GetSize(&w, &h);
        // Rows of 4-byte pixels are always a multiple of four bytes, so w * 4 needs no rounding.
        std::vector<BYTE> pixels(static_cast<size_t>(w) * h * 4);
        converter->CopyPixels(nullptr, w * 4, static_cast<UINT>(pixels.size()), pixels.data());
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER),
                          static_cast<LONG>(w),
                          -static_cast<LONG>(h),
                          1,
                          32,
                          BI_RGB,
                          0,
                          0,
                          0,
                          0,
                          0};
        // Drawn at a fixed 10,10 offset; the negative height makes the DIB top-down.
        SetDIBitsToDevice(dc, 10, 10, w, h, 0, 0, 0, h, pixels.data(), &info, DIB_RGB_COLORS);
    }
    if (converter)
        converter->Release();
    if (frame)
        frame->Release();
    if (decoder)
        decoder->Release();
    if (factory)
        factory->Release();
    EndPaint(hwnd, &ps);
    // Only the first paint creates the marker; the file is opened and closed at once.
    if (!g_painted) {
        g_painted = true;
        CloseHandle(CreateFileW(g_marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    }
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc < 3)
        return 2;
    g_picture = argv[1];
    g_marker = argv[2];
    // COM is set up before the first paint needs the WIC factory.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"MinimalWindow";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowW(L"MinimalWindow", L"Minimal", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, 390, 320, nullptr, nullptr, instance, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    MSG msg;
    // No IsDialogMessageW here: the window has no controls to move between.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
