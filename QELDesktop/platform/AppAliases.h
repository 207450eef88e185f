#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The catalogues of this program name applications by the identifiers of
// the desktop they were first written for. This table maps the ids Linux
// gives the same products (desktop-file ids, Flatpak and Snap names) onto
// those, so the catalogues stay as they are.
namespace AppAliases {

// The catalogue identifier of a product known under `desktopId` (compared
// ignoring case), none when the table does not know it.
std::optional<std::string> catalogueId(std::string_view desktopId);

// What the catalogues call the program with this desktop id: its alias,
// else the desktop id itself.
std::string bundleIdFor(std::string_view desktopId);

// The ids this table gives mail, chat and meeting programs that the
// catalogues cannot name.
std::vector<std::string_view> communicationsIds();

} // namespace AppAliases
