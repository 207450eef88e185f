#pragma once

#include "platform/LiveClock.h"
#include "platform/UserDefaults.h"

#include <filesystem>
#include <nlohmann/json.hpp>

// The user defaults in a typed JSON file (Booleans, integers, doubles and
// strings keep their types), written whole and atomically on every change
// and read again whenever its modification time changes, so an edit made by
// hand counts at the next read. A file that does not decode reads as empty
// and is kept beside the new one as "<name>.corrupt-<UTC time>" at the next
// write, so a hand edit gone wrong loses nothing.
class LiveUserDefaults final : public UserDefaults {
public:
    explicit LiveUserDefaults(std::filesystem::path file);

    std::optional<DefaultsValue> object(const std::string& key) const override;

protected:
    bool write(const std::string& key, std::optional<DefaultsValue> value) override;

private:
    void reloadIfChanged() const;

    std::filesystem::path file_;
    LiveClock clock_;
    mutable bool damaged_ = false;
    mutable nlohmann::json values_ = nlohmann::json::object();
    mutable std::optional<std::filesystem::file_time_type> loadedStamp_;
};
