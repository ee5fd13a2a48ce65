#include "report/Svg.h"

#include <charconv>
#include <cmath>

#include "io/Format.h"

namespace veskar {

std::string escapeText(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    switch (c) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      default: break;
    }
    if (b < 0x20 || b >= 0x7F) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string coordinate(double v) {
  char text[48];
  auto result = std::to_chars(text, text + sizeof text, std::round(v * 10) / 10, std::chars_format::fixed, 1);
  return std::string(text, result.ptr);
}

Scale niceScale(double minValue, double maxValue, double top, double bottom) {
  Scale scale;
  scale.top = top;
  scale.bottom = bottom;
  double lo = std::min(0.0, minValue), hi = std::max(0.0, maxValue);
  if (hi - lo < 1e-9) hi = lo + 1;
  const double rough = (hi - lo) / 5;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = power;
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    step = factor * power;
    if (step >= rough) break;
  }
  scale.lo = std::floor(lo / step + 1e-9) * step;
  scale.hi = std::ceil(hi / step - 1e-9) * step;
  if (scale.hi <= scale.lo) scale.hi = scale.lo + step;
  for (int i = 0; scale.lo + i * step <= scale.hi + step / 2; ++i) {
    const double tick = scale.lo + i * step;
    scale.ticks.push_back(std::abs(tick) < step / 1e6 ? 0.0 : tick);  // never "-0.00"
  }
  return scale;
}

void svgRect(std::string& out, double x, double y, double width, double height, std::string_view cssClass,
             std::string_view tooltip) {
  out += "<rect x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) + "\" width=\"" + coordinate(width) +
         "\" height=\"" + coordinate(height) + "\" class=\"" + std::string(cssClass) + "\">";
  if (!tooltip.empty()) out += "<title>" + escapeText(tooltip) + "</title>";
  out += "</rect>\n";
}

void svgText(std::string& out, double x, double y, std::string_view text, std::string_view cssClass,
             std::string_view anchor, double rotate, std::string_view tooltip) {
  out += "<text x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) + "\" class=\"" + std::string(cssClass) +
         "\" text-anchor=\"" + std::string(anchor) + "\"";
  if (rotate != 0) {
    out += " transform=\"rotate(" + coordinate(rotate) + " " + coordinate(x) + " " + coordinate(y) + ")\"";
  }
  out += ">";
  if (!tooltip.empty()) out += "<title>" + escapeText(tooltip) + "</title>";
  out += escapeText(text) + "</text>\n";
}

void svgMarker(std::string& out, double x, double y, std::string_view cssClass, std::string_view tooltip) {
  out += "<polygon points=\"" + coordinate(x) + "," + coordinate(y) + " " + coordinate(x - 4) + "," +
         coordinate(y + 7) + " " + coordinate(x + 4) + "," + coordinate(y + 7) + "\" class=\"" +
         std::string(cssClass) + "\">" + (tooltip.empty() ? "" : "<title>" + escapeText(tooltip) + "</title>") +
         "</polygon>\n";
}

void svgLine(std::string& out, double x1, double y1, double x2, double y2, std::string_view cssClass) {
  out += "<line x1=\"" + coordinate(x1) + "\" y1=\"" + coordinate(y1) + "\" x2=\"" + coordinate(x2) +
         "\" y2=\"" + coordinate(y2) + "\" class=\"" + std::string(cssClass) + "\"/>\n";
}

void svgAxis(std::string& out, const Scale& scale, double x, double xEnd) {
  for (double tick : scale.ticks) {
    const double y = scale.y(tick);
    svgLine(out, x, y, xEnd, y, std::abs(tick) < 1e-9 ? "zero" : "grid");
    svgText(out, x - 4, y + 3.5, fixed2(tick), "tick", "end");
  }
  svgLine(out, x, scale.top, x, scale.bottom, "axis");
}

}  // namespace veskar
