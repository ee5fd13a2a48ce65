#pragma once
// printf-style formatting shared by the console and the report writers, and
// the number conversions whose output must be the same on every platform.
#include <cstdarg>
#include <cstdint>
#include <string>

namespace veskar {

std::string formatV(const char* fmt, va_list args);

// The exact value of v rounded to two decimals, an exact half to the even
// digit, "-" when v is negative (as "%.2f" does), never locale-dependent.
std::string fixed2(double v);

// Appends v right-aligned in at least width characters; returns the new end.
// `out` has room for width or 20 characters, whichever is more.
char* appendIntRight(char* out, int64_t v, int width);

}  // namespace veskar
