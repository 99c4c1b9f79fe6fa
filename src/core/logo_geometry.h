#pragma once

namespace pelmar {

// Where a picture of `picture` pixels starts in an area of `area` pixels to be centred:
// negative when the area is smaller (the picture is clipped on both sides), truncated
// toward zero.
constexpr int LogoOffset(int area, int picture) {
    return (area - picture) / 2;
}

}  // namespace pelmar
