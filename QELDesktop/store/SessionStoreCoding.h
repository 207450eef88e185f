#pragma once

// The file forms of the store's records, for the store's own sources. Each
// JSON key is the field's name; absent optional fields are left out; dates
// are seconds since 2001-01-01 UTC. Decoding is all or nothing.

#include "platform/RecordFile.h"
#include "store/SessionStore.h"

#include <nlohmann/json.hpp>

using StoreJson = nlohmann::ordered_json;

void to_json(StoreJson& j, const SessionStore::Device& r);
void from_json(const StoreJson& j, SessionStore::Device& r);
void to_json(StoreJson& j, const SessionStore::GuidedRecord& r);
void from_json(const StoreJson& j, SessionStore::GuidedRecord& r);
void to_json(StoreJson& j, const SessionStore::Prefs& r);
void from_json(const StoreJson& j, SessionStore::Prefs& r);
void to_json(StoreJson& j, const SessionStore::Flags& r);
void from_json(const StoreJson& j, SessionStore::Flags& r);
void to_json(StoreJson& j, const SessionStore::OnboardRecord& r);
void from_json(const StoreJson& j, SessionStore::OnboardRecord& r);
void to_json(StoreJson& j, const SessionStore::InFlight& r);
void from_json(const StoreJson& j, SessionStore::InFlight& r);
void to_json(StoreJson& j, const SessionStore::DriftStats& r);
void from_json(const StoreJson& j, SessionStore::DriftStats& r);
void to_json(StoreJson& j, const SessionStore::Restricted& r);
void from_json(const StoreJson& j, SessionStore::Restricted& r);
void to_json(StoreJson& j, const SessionStore::Vouched& r);
void from_json(const StoreJson& j, SessionStore::Vouched& r);
void to_json(StoreJson& j, const SessionStore::ScheduleRecord& r);
void from_json(const StoreJson& j, SessionStore::ScheduleRecord& r);

template <typename T>
std::optional<T> SessionStore::load(const char* name) const
{
    if (dir_.empty()) return std::nullopt;
    return RecordFile::read<T>(file(name));
}

template <typename T>
bool SessionStore::save(const char* name, const T& record)
{
    if (dir_.empty()) return false;
    return RecordFile::write(file(name), record, clock_.now());
}
