#pragma once
// printf-style formatting shared by the console and the report writers, and
// the few conversions whose output must not depend on the C library.
#include <cstdarg>
#include <cstdint>
#include <string>

namespace veskar {

std::string formatV(const char* fmt, va_list args);
std::string formatText(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The exact value of v rounded to two decimals, an exact half to the even
// digit, "-" when v is negative (as "%.2f" does), never locale-dependent.
std::string fixed2(double v);

// Appends v right-aligned in at least width characters; returns the new end.
char* appendIntRight(char* out, int64_t v, int width);

// The same for width 6, the columns of the thing listing, without a call or
// a copy when the value fits its column.
char* appendInt6(char* out, int64_t v);

}  // namespace veskar
