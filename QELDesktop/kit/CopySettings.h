#pragma once

#include <string_view>

// The settings' words that name the original platform or its phone, kept
// in the text catalogue until the product settles them for this desktop.
namespace Copy {

inline constexpr std::string_view thisComputer = "This Mac";
inline constexpr std::string_view phoneAppTitle = "Get it on iPhone";
inline constexpr std::string_view phoneAppQrLabel = "QR code for the Zelkor iPhone app on the App Store";
inline constexpr std::string_view calendarHeld =
    "macOS is holding calendar access. Turn it on in System Settings, Privacy & Security, Calendars.";
// The coach statement names no AI vendor: which one answers depends on the
// backend the program is pointed at.
inline constexpr std::string_view coachStatementOn = "On: what you say is sent to the coach's AI service to shape commitments and get you unstuck.";
inline constexpr std::string_view coachStatementOff = "Off: nothing you say is sent to an AI service.";

} // namespace Copy
