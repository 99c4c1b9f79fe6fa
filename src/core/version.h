/*
 * Version texts: the bare number, and the same number in the menu item's wording.
 */
#pragma once

namespace pelmar {

inline constexpr const char* VERSION = "2.0.8";
inline constexpr const char* VERSION_MENU = "Version: 2.0.8";

}  // namespace pelmar
