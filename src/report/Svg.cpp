/*
 * Builds SVG markup by appending each shape to a string the caller owns. The shape writers pass
 * numbers through coordinate and outside text through escapeText, while CSS class names and
 * anchors go in as given and so must need no escaping. niceScale makes the Scale that svgAxis
 * draws: ticks and labels are filled in step and read by the same index, and Scale::y turns a
 * value into a pixel.
 */
#include "report/Svg.h"

#include <charconv>
#include <cmath>

#include "io/Format.h"
#include "io/Utf8.h"

namespace veskar {

std::string escapeText(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    const auto b = static_cast<unsigned char>(c);
    switch (c) {
      case '&': out += "&amp;"; ++at; continue;
      case '<': out += "&lt;"; ++at; continue;
      case '>': out += "&gt;"; ++at; continue;
      case '"': out += "&quot;"; ++at; continue;
      default: break;
    }
    // A whole UTF-8 character stands as it is, but for the C1 controls
    // (U+0080 to U+009F, 0xC2 0x80 to 0xC2 0x9F), which are no more printable
    // than the ASCII ones.
    const std::size_t length = b >= 0x80 ? utf8SequenceLength(text, at) : 0;
    // The length test comes first, so that text[at + 1] is read only when a two-byte sequence was
    // found here.
    const bool control = length == 2 && b == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
    if (length > 0 && !control) {
      out.append(text.substr(at, length));
      at += length;
    } else if (b < 0x20 || b >= 0x7F) {
      // One byte is written per pass, its high half first: 0x1B gives 1 and 11, so "\x1B". Tabs
      // and line ends take this path too.
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
      ++at;
    } else {
      out += c;
      ++at;
    }
  }
  return out;
}

std::string coordinate(double v) {
  char text[48];
  // Rounding to a tenth first sends halves away from zero: 0.25 becomes 2.5, then 3, then "0.3".
  // to_chars ignores the locale, so the point never turns into a comma, and it writes no
  // terminator, hence the end taken from result.ptr.
  auto result = std::to_chars(text, text + sizeof text, std::round(v * 10) / 10, std::chars_format::fixed, 1);
  return std::string(text, result.ptr);
}

namespace {

// The text of units × 10^-decimals: "-0.25" for -25 with 2 decimals.
std::string scaledText(long long units, int decimals) {
  std::string digits = std::to_string(units < 0 ? -units : units);
  if (decimals > 0) {
    if (digits.size() <= static_cast<std::size_t>(decimals)) {
      // Zeros are filled in until one digit stands before the point: 5 with 2 decimals becomes
      // "005", then "0.05". The sign is added last so that it does not count as a digit here.
      digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    }
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
  }
  return (units < 0 ? "-" : "") + digits;
}

}  // namespace

Scale niceScale(double minValue, double maxValue, double top, double bottom) {
  Scale scale;
  scale.top = top;
  scale.bottom = bottom;
  // Zero is kept within the range even when both values lie on one side of it.
  double lo = std::min(0.0, minValue), hi = std::max(0.0, maxValue);
  // A range of no height would make the rough step 0, and the second loop below would then never
  // end.
  if (hi - lo < 1e-9) hi = lo + 1;
  const double rough = (hi - lo) / 5;
  // The power of ten at or below the rough step, by multiplying and dividing
  // by ten (no pow or log10, whose last bits differ between libraries).
  int exponent = 0;
  double power = 1;
  while (power > rough) {
    power /= 10;
    --exponent;
  }
  while (power * 10 <= rough) {
    power *= 10;
    ++exponent;
  }
  // 10 stands for "none of 1, 2, 5 is enough". For 0 to 37 the rough step is 7.4 and the power 1,
  // so the factor stays 10 and is turned into 1 times the next power, a step of 10.
  int factor = 10;
  for (int f : {1, 2, 5}) {
    if (f * power >= rough) {
      factor = f;
      break;
    }
  }
  if (factor == 10) {
    factor = 1;
    power *= 10;
    ++exponent;
  }
  const double step = factor * power;
  const int decimals = exponent < 0 ? -exponent : 0;
  // Ticks k * step: k * factor units of 10^exponent, shown with `decimals`.
  const auto first = static_cast<long long>(std::floor(lo / step + 1e-9));
  // The 1e-9 allowances absorb division error: a quotient of 3.0000000001 ends at tick 3 instead
  // of adding an empty fourth interval.
  long long last = static_cast<long long>(std::ceil(hi / step - 1e-9));
  // At least one interval is kept, because Scale::y divides by hi - lo.
  if (last <= first) last = first + 1;
  scale.lo = static_cast<double>(first) * step;
  scale.hi = static_cast<double>(last) * step;
  for (long long k = first; k <= last; ++k) {
    scale.ticks.push_back(static_cast<double>(k) * step);
    // For 0 to 1.2 the step is 5 times 0.1, so k = 3 gives 15 units and the label "1.5". A
    // positive exponent is multiplied out into the units instead, with no decimals.
    long long units = k * factor;
    for (int e = exponent; e > 0; --e) units *= 10;
    scale.labels.push_back(scaledText(units, decimals));
  }
  return scale;
}

void svgRect(std::string& out, double x, double y, double width, double height, std::string_view cssClass,
             std::string_view tooltip) {
  out += "<rect x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) + "\" width=\"" + coordinate(width) +
         "\" height=\"" + coordinate(height) + "\" class=\"" + std::string(cssClass) + "\">";
  // The title has to be a child of the shape for browsers to show it on hover, so the rect is not
  // self-closed.
  if (!tooltip.empty()) out += "<title>" + escapeText(tooltip) + "</title>";
  out += "</rect>\n";
}

void svgText(std::string& out, double x, double y, std::string_view text, std::string_view cssClass,
             std::string_view anchor, double rotate, std::string_view tooltip) {
  out += "<text x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) + "\" class=\"" + std::string(cssClass) +
         "\" text-anchor=\"" + std::string(anchor) + "\"";
  if (rotate != 0) {
    // Turning about (x, y) keeps the anchor point in place; without a centre, SVG would turn the
    // text about the origin.
    out += " transform=\"rotate(" + coordinate(rotate) + " " + coordinate(x) + " " + coordinate(y) + ")\"";
  }
  out += ">";
  if (!tooltip.empty()) out += "<title>" + escapeText(tooltip) + "</title>";
  out += escapeText(text) + "</text>\n";
}

void svgMarker(std::string& out, double x, double y, std::string_view cssClass, std::string_view tooltip) {
  // SVG's y grows downwards, so the base corners, 7 below and 4 to each side, leave the tip on the
  // point marked.
  out += "<polygon points=\"" + coordinate(x) + "," + coordinate(y) + " " + coordinate(x - 4) + "," +
         coordinate(y + 7) + " " + coordinate(x + 4) + "," + coordinate(y + 7) + "\" class=\"" +
         std::string(cssClass) + "\">" + (tooltip.empty() ? "" : "<title>" + escapeText(tooltip) + "</title>") +
         "</polygon>\n";
}

void svgLine(std::string& out, double x1, double y1, double x2, double y2, std::string_view cssClass,
             std::string_view tooltip) {
  out += "<line x1=\"" + coordinate(x1) + "\" y1=\"" + coordinate(y1) + "\" x2=\"" + coordinate(x2) +
         "\" y2=\"" + coordinate(y2) + "\" class=\"" + std::string(cssClass) + "\"";
  out += tooltip.empty() ? "/>\n" : "><title>" + escapeText(tooltip) + "</title></line>\n";
}

void svgAxis(std::string& out, const Scale& scale, double x, double xEnd) {
  for (std::size_t i = 0; i < scale.ticks.size(); ++i) {
    const double y = scale.y(scale.ticks[i]);
    svgLine(out, x, y, xEnd, y, std::abs(scale.ticks[i]) < 1e-9 ? "zero" : "grid");
    // The label ends 4 to the left of the axis, and its baseline is lowered by 3.5 so that the
    // digits sit about level with the grid line.
    svgText(out, x - 4, y + 3.5, scale.labels[i], "tick", "end");
  }
  // Drawn last, since SVG paints in document order and the axis should cover the ends of the grid
  // lines.
  svgLine(out, x, scale.top, x, scale.bottom, "axis");
}

}  // namespace veskar
