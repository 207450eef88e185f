#pragma once

#include "backend/SupabaseClient.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The commitment edit record: exactly seven text values under fixed keys,
// as the edit sheet collects them and `PanelActions::saveCommitment` takes
// them. Pure.
namespace CommitmentEditValues {

inline constexpr const char* kOutcome = "outcomeStatement";
inline constexpr const char* kDod = "definitionOfDone";
inline constexpr const char* kMinimum = "minimumProgress";
inline constexpr const char* kFirst = "firstAction";
inline constexpr const char* kMinutes = "plannedMinutes";
inline constexpr const char* kWitness = "witnessName";
inline constexpr const char* kRelevant = "relevantContext";
inline constexpr std::array<const char*, 7> kKeys{kOutcome, kDod, kMinimum, kFirst, kMinutes, kWitness, kRelevant};

using Values = std::map<std::string, std::string>;

// A whole decimal number: an optional "+" or "-", then digits only, within
// 64 bits. Nothing for anything else (blanks, a fraction, a word after it).
std::optional<std::int64_t> wholeNumber(std::string_view text);
// The row's planned minutes when they read as a whole number above 0.
std::optional<std::int64_t> plannedMinutes(const SupabaseClient::CommitmentRow& row);

// The row's seven values, each empty when missing.
Values fields(const SupabaseClient::CommitmentRow& row);
// The result, the finish line and the minimum each hold more than blanks
// and tabs (line breaks count as content here).
bool valid(const Values& values);

} // namespace CommitmentEditValues
