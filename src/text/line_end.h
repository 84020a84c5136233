// The end of every line the program writes, on the screen and on standard
// output alike.
#pragma once

#include <string_view>

inline constexpr std::string_view kLineEnd = "\r\n";
