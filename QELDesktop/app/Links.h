#pragma once

#include <optional>
#include <string>
#include <string_view>

// The program's outward links.
namespace Links {

inline constexpr const char* kSupportAddress = "support@halvek.com";

// A mail to support with the subject "Zelkor for Mac feedback" and a body
// that ends with the program's version and the running system, e.g.
// "Debian GNU/Linux 13 (trixie)". Nothing when the link cannot be made.
std::optional<std::string> feedbackMailto(std::string_view version, std::string_view system);

} // namespace Links
