#pragma once

#include <functional>
#include <string_view>

// Freedesktop key files (desktop entries, mimeapps.list): "[Group]" lines,
// then "Key=Value" lines; blank lines and "#" comments skipped, CR line ends
// and blanks around keys and values dropped. Pure.
namespace KeyFile {

// Calls `each` with every key and its raw value (not unescaped) in the group
// named `group`, in file order; true when that group is in the text.
bool forEachKey(std::string_view text, std::string_view group, const std::function<void(std::string_view key, std::string_view value)>& each);

} // namespace KeyFile
