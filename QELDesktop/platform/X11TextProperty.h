#pragma once

#include <optional>
#include <string>
#include <string_view>

// Decodes the text of an X window property (a title) into UTF-8 by the
// property's type. Pure; any thread.
namespace X11TextProperty {

enum class Encoding {
    utf8,         // UTF8_STRING, and any type we do not know
    latin1,       // STRING
    compoundText, // COMPOUND_TEXT: ISO 2022, as Xlib writes legacy titles
};

// The text up to the property's first NUL (lists are NUL-separated), as
// valid UTF-8; nothing when that is empty. Character sets compound text
// designates that are not decoded here come out as U+FFFD, never as bytes.
std::optional<std::string> toUtf8(std::string_view bytes, Encoding encoding);

} // namespace X11TextProperty
