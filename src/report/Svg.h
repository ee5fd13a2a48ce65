#pragma once
// A small writer of SVG charts and HTML text: escaping of outside text,
// numbers in a fixed form, a linear scale with round ticks, and the shapes a
// bar chart is made of. Everything is appended to a string.
#include <string>
#include <string_view>
#include <vector>

namespace veskar {

// Text for HTML or SVG: & < > " escaped, and every byte that is not
// printable ASCII (a control byte, DEL, or any byte of 128 or more) shown
// as the four characters \xHH, so that nothing from a WAD can be markup or
// an invisible character.
std::string escapeText(std::string_view text);

// A coordinate with one decimal, the same on every platform.
std::string coordinate(double v);

// Values from lo to hi onto pixels from bottom (lo) to top (hi), widened to
// round ticks: 1, 2 or 5 times a power of ten apart, each labelled with the
// decimals its step needs. The labels are made from whole numbers, not from
// the C library's formatting of doubles, so they are the same on every
// platform and no two of an axis are alike.
struct Scale {
  double lo = 0, hi = 1;
  double top = 0, bottom = 100;
  std::vector<double> ticks;
  std::vector<std::string> labels;
  double y(double v) const { return bottom - (v - lo) / (hi - lo) * (bottom - top); }
};
Scale niceScale(double minValue, double maxValue, double top, double bottom);

void svgRect(std::string& out, double x, double y, double width, double height, std::string_view cssClass,
             std::string_view tooltip);
void svgText(std::string& out, double x, double y, std::string_view text, std::string_view cssClass,
             std::string_view anchor = "start", double rotate = 0, std::string_view tooltip = "");
// A small triangle pointing up at (x, y).
void svgMarker(std::string& out, double x, double y, std::string_view cssClass, std::string_view tooltip);
void svgLine(std::string& out, double x1, double y1, double x2, double y2, std::string_view cssClass,
             std::string_view tooltip = "");
// A vertical axis at x with a labelled tick and a grid line across to xEnd
// for every tick of the scale.
void svgAxis(std::string& out, const Scale& scale, double x, double xEnd);

}  // namespace veskar
