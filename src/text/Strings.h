#pragma once
// The texts of quoted strings, their escapes read as each language's
// readers in the engines read them.
#include <string>
#include <string_view>

namespace veskar {

// DECORATE, ZScript, UMAPINFO: "\"" and "\\" give the byte after the
// backslash; every other backslash is a byte of the text.
std::string plainString(std::string_view text);

// MAPINFO, ZMAPINFO and LANGUAGE: "\\" and "\"" give the byte after the
// backslash; "\n" a line end; "\t", "\r", "\a", "\b", "\f" and "\v" their
// control bytes; "\xHH" (one or two hexadecimal digits) and "\NNN" (one to
// three octal digits) that byte; a backslash before a line end joins the two
// lines; before any other byte, that byte. "\c" starts a colour code, which
// is dropped with the colour it names: one byte ("\cd", "\c-") or a name in
// brackets ("\c[Gold]").
std::string engineString(std::string_view text);

}  // namespace veskar
