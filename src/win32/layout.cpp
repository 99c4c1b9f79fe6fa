/*
 * Computes the vertical box's minimum client height and places its windows in one deferred batch.
 * The stretching window comes first at full width, then each grid's rows, each row split into a
 * left and a right column.
 */
#include "layout.h"

#include <algorithm>

namespace pelmar::win {
namespace {

int GridHeight(const Grid& g, int spacing) {
    int h = 0;
    for (const GridRow& r : g.rows) {
        h += r.height;
    }
    // Row heights plus one spacing between neighbouring rows. For example, rows of 25 and 25 with
    // spacing 7 give 57, and a grid without rows gives 0.
    return h + spacing * std::max<int>(0, static_cast<int>(g.rows.size()) - 1);
}

}  // namespace

int VBox::MinClientHeight() const {
    int h = 2 * margin;
    for (const Grid& g : grids) {
        // Each grid is preceded by one spacing. Two grids of 57 with margin 11 and spacing 7 need
        // 22 + 64 + 64 = 150.
        h += spacing + GridHeight(g, spacing);
    }
    return h;
}

void VBox::Apply(int clientWidth, int clientHeight) const {
    const int width = std::max(0, clientWidth - 2 * margin);
    const int stretchHeight = std::max(0, clientHeight - MinClientHeight());
    // A failed DeferWindowPos makes dwp null, and every later placement is then skipped.
    HDWP dwp = ::BeginDeferWindowPos(1 + 8);
    const auto place = [&](HWND w, int x, int y, int cx, int cy) {
        if (w != nullptr && dwp != nullptr) {
            dwp = ::DeferWindowPos(dwp, w, nullptr, x, y, std::max(0, cx), std::max(0, cy),
                                   SWP_NOZORDER | SWP_NOACTIVATE);
        }
    };
    int y = margin;
    place(stretch, margin, y, width, stretchHeight);
    y += stretchHeight;
    for (const Grid& g : grids) {
        y += spacing;
        const int left = g.leftWidth < 0 ? (width - spacing) / 2 : g.leftWidth;
        for (const GridRow& r : g.rows) {
            place(r.left, margin, y, left, r.height);
            place(r.right, margin + left + spacing, y, width - left - spacing, r.height);
            y += r.height + spacing;
        }
        // The row loop adds a spacing after every row, so the last one is taken back; the next
        // grid adds its own.
        y -= spacing;
    }
    if (dwp != nullptr) {
        ::EndDeferWindowPos(dwp);
    }
}

}  // namespace pelmar::win
