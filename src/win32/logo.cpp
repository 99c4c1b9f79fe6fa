#include "logo.h"

#include <objidl.h>
#include <wincodec.h>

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

// Decodes the first frame of `decoder` into 32-bit pixels of the given format.
HRESULT DecodePng(IWICImagingFactory* factory, IWICBitmapDecoder* decoder, const GUID& format,
                  Pixels& out) {
    ComPtr<IWICBitmapFrameDecode> frame;
    HRESULT hr = decoder->GetFrame(0, frame.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IWICFormatConverter> converter;
    hr = factory->CreateFormatConverter(converter.Put());
    if (FAILED(hr))
        return hr;
    hr = converter->Initialize(frame.Get(), format, WICBitmapDitherTypeNone, nullptr, 0.0,
                               WICBitmapPaletteTypeCustom);
    if (FAILED(hr))
        return hr;
    hr = converter->GetSize(&out.width, &out.height);
    if (FAILED(hr))
        return hr;
    out.bgra.resize(static_cast<size_t>(out.width) * out.height * 4);
    return converter->CopyPixels(nullptr, out.width * 4, static_cast<UINT>(out.bgra.size()),
                                 out.bgra.data());
}

bool HasTransparentPixel(const Pixels& p) {
    for (size_t i = 3; i < p.bgra.size(); i += 4) {
        if (p.bgra[i] != 0xFF) {
            return true;
        }
    }
    return false;
}

// A fresh PNG encoding of the pixels: 24-bit RGB when no pixel is transparent.
HRESULT EncodePng(IWICImagingFactory* factory, const Pixels& p, std::string& png) {
    ComPtr<IStream> stream;
    HRESULT hr = ::CreateStreamOnHGlobal(nullptr, TRUE, stream.Put());
    if (FAILED(hr))
        return hr;
    ComPtr<IWICBitmapEncoder> encoder;
    hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Put());
    if (FAILED(hr))
        return hr;
    hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
    if (FAILED(hr))
        return hr;
    ComPtr<IWICBitmapFrameEncode> frame;
    hr = encoder->CreateNewFrame(frame.Put(), nullptr);
    if (FAILED(hr))
        return hr;
    hr = frame->Initialize(nullptr);
    if (FAILED(hr))
        return hr;
    hr = frame->SetSize(p.width, p.height);
    if (FAILED(hr))
        return hr;
    const bool alpha = HasTransparentPixel(p);
    WICPixelFormatGUID format = alpha ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat24bppBGR;
    hr = frame->SetPixelFormat(&format);
    if (FAILED(hr))
        return hr;
    std::vector<BYTE> rows;
    UINT stride = p.width * 4;
    if (alpha) {
        rows = p.bgra;
    } else {
        stride = (p.width * 3 + 3) & ~3u;
        rows.assign(static_cast<size_t>(stride) * p.height, 0);
        for (UINT y = 0; y < p.height; ++y) {
            for (UINT x = 0; x < p.width; ++x) {
                const BYTE* src = &p.bgra[(static_cast<size_t>(y) * p.width + x) * 4];
                BYTE* dst = &rows[static_cast<size_t>(y) * stride + x * 3];
                dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
            }
        }
    }
    hr = frame->WritePixels(p.height, stride, static_cast<UINT>(rows.size()), rows.data());
    if (FAILED(hr))
        return hr;
    hr = frame->Commit();
    if (FAILED(hr))
        return hr;
    hr = encoder->Commit();
    if (FAILED(hr))
        return hr;
    STATSTG stat{};
    hr = stream->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(hr))
        return hr;
    const LARGE_INTEGER start{};
    hr = stream->Seek(start, STREAM_SEEK_SET, nullptr);
    if (FAILED(hr))
        return hr;
    png.resize(static_cast<size_t>(stat.cbSize.QuadPart));
    ULONG got = 0;
    hr = stream->Read(png.data(), static_cast<ULONG>(png.size()), &got);
    png.resize(got);
    return hr;
}

}  // namespace

std::string GetLogo(Context& ctx, IWICImagingFactory* factory) {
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
    {
        ComPtr<IWICStream> source;
        ComPtr<IWICBitmapDecoder> decoder;
        HRESULT hr = factory != nullptr ? factory->CreateStream(source.Put()) : E_POINTER;
        if (SUCCEEDED(hr)) {
            hr = source->InitializeFromMemory(
                reinterpret_cast<BYTE*>(const_cast<char*>(bytes->data())),
                static_cast<DWORD>(bytes->size()));
        }
        if (SUCCEEDED(hr)) {
            hr = factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.Put());
        }
        if (SUCCEEDED(hr)) {
            hr = decoder->Initialize(source.Get(), WICDecodeMetadataCacheOnDemand);
        }
        if (SUCCEEDED(hr)) {
            hr = DecodePng(factory, decoder.Get(), GUID_WICPixelFormat32bppBGRA, imgstream);
        }
        if (FAILED(hr)) {
            Fatal(ctx, "png: " + HresultText(hr));
        }
    }

    ScopedFile toimg(::CreateFileW(Widen(logopath).c_str(), GENERIC_WRITE, 0, nullptr,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!toimg) {
        Fatal(ctx, "open " + logopath + ": " + SystemMessage(::GetLastError()));
    }
    std::string png;
    if (SUCCEEDED(EncodePng(factory, imgstream, png))) {
        DWORD written = 0;
        ::WriteFile(toimg.Get(), png.data(), static_cast<DWORD>(png.size()), &written, nullptr);
    }
    return logopath;
}

void drawStuff(Context& ctx, IWICImagingFactory* factory, HDC canvas, const RECT& bounds) {
    const std::string imgfile = GetLogo(ctx, factory);
    Pixels img;
    ComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromFilename(Widen(imgfile).c_str(), nullptr, GENERIC_READ,
                                                  WICDecodeMetadataCacheOnDemand, decoder.Put())) ||
        FAILED(DecodePng(factory, decoder.Get(), GUID_WICPixelFormat32bppPBGRA, img))) {
        return;  // the file changed under us: nothing to draw this time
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
