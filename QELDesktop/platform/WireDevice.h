#pragma once

// How this program names its device to the backend, beside "phone": the word
// the server, the other apps and stored rows already use for the desktop.
namespace WireDevice {
inline constexpr const char* kDesktop = "mac";
} // namespace WireDevice
