// The logo: written from the embedded picture to %TEMP%\.pelmar_logo.png on every paint, then
// loaded from there and drawn centred.
#pragma once

#include <windows.h>

#include <string>

#include "context.h"

struct IWICImagingFactory;

namespace pelmar::win {

// Writes the logo file and returns its path. A picture that cannot be decoded or a file that
// cannot be created writes the fatal line and ends the process with exit code 1.
std::string GetLogo(Context& ctx, IWICImagingFactory* factory);

// Paints the logo centred in `bounds` (the logo area's client rectangle) on `canvas`. A file
// that cannot be loaded is not drawn.
void drawStuff(Context& ctx, IWICImagingFactory* factory, HDC canvas, const RECT& bounds);

}  // namespace pelmar::win
