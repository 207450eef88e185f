#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The Exec line of a desktop entry turned into a program and its
// arguments, as the desktop-entry rules quote it: blanks separate words,
// double quotes group them, and inside quotes a backslash escapes
// `"`, `` ` ``, `$` and `\`. Field codes become whole arguments: %u %U %f
// %F the address (at most once), %i "--icon" and the icon, %c the name, %k
// the entry's location, %% a percent sign; the deprecated codes vanish.
// Nothing is ever handed to a shell, so `$` and backticks stay plain text.
// Pure; safe from any thread.
namespace DesktopExec {

struct Fields {
    std::optional<std::string> address; // one web address, already cleaned
    std::string name;
    std::string icon;
    std::string location;
};

// The words before field codes are expanded; none when a quote is left
// open or a word ends in a lone backslash.
std::optional<std::vector<std::string>> words(std::string_view exec);

// The argument list, the program first; none when the line does not parse,
// names no program, or an address is given but the entry cannot take one
// safely (see `takesAddress`).
std::optional<std::vector<std::string>> arguments(std::string_view exec, const Fields& fields);

// Whether an address can go to this line as one argument: it parses, has
// an address field code outside quotes and none inside them, and its
// program is not a shell.
bool takesAddress(std::string_view exec);

// sh, bash, dash, zsh and the other command interpreters, by file name.
bool isShell(std::string_view program);

} // namespace DesktopExec
