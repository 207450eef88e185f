#pragma once

#include <string>
#include <string_view>

// Console lines, each "[tag] message", written to standard error in one
// piece so lines from different threads never interleave. Control bytes in
// the message (line breaks included) are written as \xNN, so text from
// outside can never start a line of its own. Never pass a token, a secret
// or a whole server body.
namespace Log {
void line(std::string_view tag, std::string_view message);
// The line as line() writes it, break included, for a caller that gathers
// lines and writes them later with write().
std::string format(std::string_view tag, std::string_view message);
// Whole lines, written to standard error at once, between line()'s.
void write(std::string_view lines);
}
