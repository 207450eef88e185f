#pragma once

#include "FakeKeychain.h"
#include "TempFolder.h"
#include "TestMainQueue.h"
#include "platform/AtomicFile.h"
#include "store/SessionStore.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// A store on a fresh private folder, with a virtual clock and an in-memory
// keychain, plus helpers to plant and inspect its files.
class StoreFixture : public ::testing::Test {
protected:
    TestMainQueue queue;
    TempFolder folder;
    FakeKeychain keychain;
    std::filesystem::path dir = folder / "QELDesktop";
    SessionStore store{"auth-session", dir, keychain, queue.clock()};

    void put(const std::string& name, const std::string& text) { ASSERT_TRUE(AtomicFile::write(dir / name, text)); }
    void put(const std::string& name, const char* text) { put(name, std::string(text)); }
    void put(const std::string& name, const nlohmann::json& json) { put(name, json.dump()); }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir / name); }

    // The file parsed as JSON (key order ignored); null when it is missing.
    nlohmann::json read(const std::string& name) const
    {
        auto text = AtomicFile::read(dir / name);
        return text ? nlohmann::json::parse(*text) : nlohmann::json();
    }

    // Contents of the copies set aside for `name`, in name order.
    std::vector<std::string> setAside(const std::string& name) const
    {
        std::vector<std::filesystem::path> paths;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().filename().string().rfind(name + ".corrupt-", 0) == 0) paths.push_back(e.path());
        std::sort(paths.begin(), paths.end());
        std::vector<std::string> out;
        for (const auto& p : paths) out.push_back(*AtomicFile::read(p));
        return out;
    }
};
