// The logo: written from the embedded picture to %TEMP%\.pelmar_logo.png on every paint, then
// loaded from there and drawn centred. Several windows of one user may paint at once: each
// writes a file of its own and replaces the logo file with it in one step, and each reads the
// logo file whole at once, letting the others replace it meanwhile.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "context.h"

struct IWICImagingFactory;

namespace pelmar::win {

struct LogoFile {
    std::string path;                // the logo file
    std::optional<std::string> own;  // the PNG written, when another process held the logo file
    bool placed = false;             // this paint's file replaced the logo file
};

// Writes the logo file and tells what the paint draws from. A picture that cannot be decoded or
// a file that cannot be created writes the fatal line and ends the process with exit code 1.
LogoFile GetLogo(Context& ctx, IWICImagingFactory* factory);

// Paints the logo centred in `bounds` (the logo area's client rectangle) on `canvas`: from the
// logo file, or from this paint's own picture when another process held the file. A file that
// cannot be read whole or decoded is not drawn this time.
void drawStuff(Context& ctx, IWICImagingFactory* factory, HDC canvas, const RECT& bounds);

}  // namespace pelmar::win
