#include "logo.h"

#include <objidl.h>
#include <wincodec.h>

#include <optional>
#include <vector>

#include "base64.h"
#include "logo_data.h"
#include "logo_geometry.h"
#include "scoped.h"
#include "startup.h"
#include "unicode.h"

namespace pelmar::win {
namespace {

struct Pixels {
    UINT width = 0;
    UINT height = 0;
    std::vector<BYTE> bgra;  // 32-bit BGRA rows, top-down
};

[[noreturn]] void Fatal(Context& ctx, const std::string& text) {
    ctx.log.PrintFatal(text);
    EndProcess(kExitFatal);
}

std::string HresultText(HRESULT hr) {
    return SystemMessage(static_cast<unsigned long>(hr));
}

// The steps of a COM call chain, run in order while each succeeds; the result is the first
// failure, or the last success.
class HrChain {
  public:
    template <typename Step>
    HrChain& Then(Step&& step) {
        if (SUCCEEDED(hr_)) {
            hr_ = step();
        }
        return *this;
    }
    HRESULT Result() const { return hr_; }

  private:
    HRESULT hr_ = S_OK;
};

// Decodes the first frame of `decoder` into 32-bit pixels of the given format.
HRESULT DecodePng(IWICImagingFactory* factory, IWICBitmapDecoder* decoder, const GUID& format,
                  Pixels& out) {
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    return HrChain()
        .Then([&] { return decoder->GetFrame(0, frame.Put()); })
        .Then([&] { return factory->CreateFormatConverter(converter.Put()); })
        .Then([&] {
            return converter->Initialize(frame.Get(), format, WICBitmapDitherTypeNone, nullptr, 0.0,
                                         WICBitmapPaletteTypeCustom);
        })
        .Then([&] { return converter->GetSize(&out.width, &out.height); })
        .Then([&] {
            out.bgra.resize(static_cast<size_t>(out.width) * out.height * 4);
            return converter->CopyPixels(nullptr, out.width * 4, static_cast<UINT>(out.bgra.size()),
                                         out.bgra.data());
        })
        .Result();
}

// Decodes a picture held in memory (its format found from its bytes, as when it is decoded
// from a file) into 32-bit pixels of the given format.
HRESULT DecodeFromMemory(IWICImagingFactory* factory, const std::string& bytes, const GUID& format,
                         Pixels& out) {
    ComPtr<IWICStream> source;
    ComPtr<IWICBitmapDecoder> decoder;
    return HrChain()
        .Then([&] { return factory->CreateStream(source.Put()); })
        .Then([&] {
            return source->InitializeFromMemory(
                reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                static_cast<DWORD>(bytes.size()));
        })
        .Then([&] {
            return factory->CreateDecoderFromStream(source.Get(), nullptr,
                                                    WICDecodeMetadataCacheOnDemand, decoder.Put());
        })
        .Then([&] { return DecodePng(factory, decoder.Get(), format, out); })
        .Result();
}

// The whole file, read at once through a handle that lets others write, replace or delete it
// meanwhile; nothing when it cannot be opened or read whole.
std::optional<std::string> ReadWholeFile(const std::wstring& path) {
    constexpr LONGLONG kMaxSize = 16 << 20;  // far above any logo
    ScopedFile in(::CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!in || !::GetFileSizeEx(in.Get(), &size) || size.QuadPart > kMaxSize) {
        return std::nullopt;
    }
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    if (!bytes.empty() &&
        (!::ReadFile(in.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) ||
         got != bytes.size())) {
        return std::nullopt;
    }
    return bytes;
}

bool HasTransparentPixel(const Pixels& p) {
    for (size_t i = 3; i < p.bgra.size(); i += 4) {
        if (p.bgra[i] != 0xFF) {
            return true;
        }
    }
    return false;
}

// The rows of an opaque picture as 24-bit BGR, each padded to four bytes.
std::vector<BYTE> OpaqueRows(const Pixels& p, UINT stride) {
    std::vector<BYTE> rows(static_cast<size_t>(stride) * p.height, 0);
    for (UINT y = 0; y < p.height; ++y) {
        for (UINT x = 0; x < p.width; ++x) {
            const BYTE* src = &p.bgra[(static_cast<size_t>(y) * p.width + x) * 4];
            BYTE* dst = &rows[static_cast<size_t>(y) * stride + x * 3];
            dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
        }
    }
    return rows;
}

// A fresh PNG encoding of the pixels: 24-bit RGB when no pixel is transparent.
HRESULT EncodePng(IWICImagingFactory* factory, const Pixels& p, std::string& png) {
    ComPtr<IStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    const bool alpha = HasTransparentPixel(p);
    WICPixelFormatGUID format = alpha ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat24bppBGR;
    const UINT stride = alpha ? p.width * 4 : (p.width * 3 + 3) & ~3u;
    const std::vector<BYTE> rows = alpha ? p.bgra : OpaqueRows(p, stride);
    STATSTG stat{};
    return HrChain()
        .Then([&] { return ::CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()); })
        .Then(
            [&] { return factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Put()); })
        .Then([&] { return encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache); })
        .Then([&] { return encoder->CreateNewFrame(frame.Put(), nullptr); })
        .Then([&] { return frame->Initialize(nullptr); })
        .Then([&] { return frame->SetSize(p.width, p.height); })
        .Then([&] { return frame->SetPixelFormat(&format); })
        .Then([&] {
            return frame->WritePixels(p.height, stride, static_cast<UINT>(rows.size()),
                                      const_cast<BYTE*>(rows.data()));
        })
        .Then([&] { return frame->Commit(); })
        .Then([&] { return encoder->Commit(); })
        .Then([&] { return stream->Stat(&stat, STATFLAG_NONAME); })
        .Then([&] {
            const LARGE_INTEGER start{};
            return stream->Seek(start, STREAM_SEEK_SET, nullptr);
        })
        .Then([&] {
            png.resize(static_cast<size_t>(stat.cbSize.QuadPart));
            ULONG got = 0;
            const HRESULT hr = stream->Read(png.data(), static_cast<ULONG>(png.size()), &got);
            png.resize(got);
            return hr;
        })
        .Result();
}

// The error of a try to replace the logo file that another process may cause by holding the
// file open (on Windows without delete sharing); it passes when that process lets go.
bool MayPass(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
           error == ERROR_LOCK_VIOLATION;
}

// Writes `png` to a file of its own beside the logo file and replaces the logo file with it in
// one step, so that a reader gets either the old or the new file whole. When another process
// holds the logo file through every try, `logo.own` keeps the picture for this paint. A logo
// file that cannot be created or written at all writes the fatal line and ends the process.
// The file of its own never stays behind.
void PlaceLogo(Context& ctx, LogoFile& logo, const std::string& png) {
    constexpr int kReplaceTries = 5;
    constexpr DWORD kReplacePauseMs = 4;
    const std::wstring target = Widen(logo.path);
    const std::wstring unique = L"." + std::to_wstring(::GetCurrentProcessId()) + L"-";
    std::wstring own;
    ScopedFile out;
    DWORD error = ERROR_SUCCESS;
    // A name taken by a file left over from an ended process of the same id is passed over.
    for (int n = 0; n < 100 && !out; ++n) {
        own = target + unique + std::to_wstring(n) + L".tmp";
        out.Reset(::CreateFileW(own.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        error = out ? ERROR_SUCCESS : ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    if (!out) {
        Fatal(ctx, "open " + logo.path + ": " + SystemMessage(error));
    }
    ScopedFileRemoval removal(own);
    DWORD written = 0;
    const bool whole =
        png.empty() ||
        (::WriteFile(out.Get(), png.data(), static_cast<DWORD>(png.size()), &written, nullptr) &&
         written == png.size());
    const DWORD writeError = whole ? ERROR_SUCCESS : ::GetLastError();
    out.Reset();  // closed before it is moved
    if (!whole) {
        // The logo file stays as it was; nothing is drawn this time.
        ctx.log.PrintDebug("logo not written: " + logo.path + ": " + SystemMessage(writeError));
        return;
    }
    for (int attempt = 0; attempt < kReplaceTries; ++attempt) {
        if (attempt > 0) {
            ::Sleep(kReplacePauseMs);
        }
        if (::MoveFileExW(own.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            removal.Keep();
            logo.placed = true;
            return;
        }
        if (!MayPass(::GetLastError())) {
            break;
        }
    }
    // Held by another process, or not to be written at all (a folder in its place, a read-only
    // file): a write open of the logo file, as one that replaces it in place would make, tells.
    ScopedFile probe(::CreateFileW(target.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    error = probe ? ERROR_SUCCESS : ::GetLastError();
    if (error != ERROR_SUCCESS && error != ERROR_SHARING_VIOLATION) {
        removal.RemoveNow();  // the process ends without unwinding
        Fatal(ctx, "open " + logo.path + ": " + SystemMessage(error));
    }
    logo.own = png;
}

}  // namespace

LogoFile GetLogo(Context& ctx, IWICImagingFactory* factory) {
    const char* Image = kLogoWindows;
    const std::string logoname = ".pelmar_logo.png";
    const std::string tempdir = ctx.env.Get("TEMP").value_or("");
    std::string logopath = logoname;
    if (!tempdir.empty()) {
        const char last = tempdir.back();
        logopath = (last == '\\' || last == '/') ? tempdir + logoname : tempdir + "\\" + logoname;
    }

    const std::optional<std::string> bytes = DecodeBase64(Image);
    if (!bytes) {
        Fatal(ctx, "illegal base64 data in the embedded logo");
    }
    Pixels imgstream;
    const HRESULT hr =
        factory != nullptr
            ? DecodeFromMemory(factory, *bytes, GUID_WICPixelFormat32bppBGRA, imgstream)
            : E_POINTER;
    if (FAILED(hr)) {
        Fatal(ctx, "png: " + HresultText(hr));
    }

    std::string png;
    if (const HRESULT encoded = EncodePng(factory, imgstream, png); FAILED(encoded)) {
        ctx.log.PrintDebug("logo not encoded: " + HresultText(encoded));
        png.clear();  // the logo file is then empty, and the paint draws nothing
    }
    LogoFile logo{logopath, std::nullopt, false};
    PlaceLogo(ctx, logo, png);
    return logo;
}

void drawStuff(Context& ctx, IWICImagingFactory* factory, HDC canvas, const RECT& bounds) {
    const LogoFile logo = GetLogo(ctx, factory);
    const std::optional<std::string> bytes =
        logo.placed ? ReadWholeFile(Widen(logo.path)) : logo.own;
    Pixels img;
    if (!bytes || FAILED(DecodeFromMemory(factory, *bytes, GUID_WICPixelFormat32bppPBGRA, img))) {
        return;  // the file could not be read whole: nothing to draw this time
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(img.width);
    info.bmiHeader.biHeight = -static_cast<LONG>(img.height);  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    ScopedGdiObject bitmap(::CreateDIBSection(canvas, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    ScopedMemoryDc source(::CreateCompatibleDC(canvas));
    if (!bitmap || !source || bits == nullptr) {
        return;
    }
    memcpy(bits, img.bgra.data(), img.bgra.size());
    ScopedSelect select(source.Get(), bitmap.Get());
    const int w = static_cast<int>(img.width);
    const int h = static_cast<int>(img.height);
    const int x = LogoOffset(bounds.right - bounds.left, w);
    const int y = LogoOffset(bounds.bottom - bounds.top, h);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::GdiAlphaBlend(canvas, bounds.left + x, bounds.top + y, w, h, source.Get(), 0, 0, w, h, blend);
}

}  // namespace pelmar::win
