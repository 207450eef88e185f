#pragma once

#include "backend/SupabaseClient.h"
#include "history/LedgerData.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// Building the record: rows into entries, entries into days. The calendar is
// the process's local time zone (TZ, else the system's), read at each call.
// Pure apart from that read; safe from any thread.
namespace LedgerBuild {

// What the record is made of, as read from the backend. `titles` is
// nothing when the title read failed.
struct Rows {
    std::vector<SupabaseClient::HistorySession> history;
    std::optional<std::map<std::string, std::string>> titles;
    std::vector<SupabaseClient::EvaporatedRow> evaporated;
    std::vector<SupabaseClient::SetAsideRow> setAside;
};

// A millisecond text read whole as one floating-point number; nothing for
// a blank before or after it, or any other character.
std::optional<double> readMs(const std::optional<std::string>& text);

// The entries of the rows: sessions, then evaporated, then set aside, each
// in row order; a row whose time cannot be read is left out.
std::vector<LedgerData::Entry> entries(const Rows& rows);

// Groups the entries into days, newest first, timed entries before untimed
// ones and later before earlier within a day.
LedgerData compose(std::vector<LedgerData::Entry> entries, WallTime now);

// 12:00 of a "yyyy-MM-dd" day; nothing for another shape.
std::optional<WallTime> noon(const std::optional<std::string>& dayKey);

} // namespace LedgerBuild
