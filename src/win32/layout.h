// A vertical box of one stretching area and two-column grids, in 96-DPI units scaled to the
// window's DPI.
#pragma once

#include <windows.h>

#include <vector>

namespace pelmar::win {

struct GridRow {
    HWND left;
    HWND right;
    int height;  // pixels
};

struct Grid {
    std::vector<GridRow> rows;
    int leftWidth = -1;  // pixels; -1 splits the width evenly
};

struct VBox {
    HWND stretch = nullptr;  // takes the height left over
    std::vector<Grid> grids;
    int margin = 0;   // pixels
    int spacing = 0;  // pixels

    // The client height the grids need, with the stretching area at zero height.
    int MinClientHeight() const;
    void Apply(int clientWidth, int clientHeight) const;
};

}  // namespace pelmar::win
