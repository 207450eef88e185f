#pragma once

#include <string>

// The kind of work an application or site is most likely used for, from a
// fixed table of well-known names: "code", "design", "communication",
// "writing", "research", or "admin" for anything else.
namespace WorkTypes {
std::string forSubject(const std::string& subject);
// Trimmed and lower-cased, as subject keys are compared.
std::string normalizedSubject(const std::string& subject);
} // namespace WorkTypes
