/*
 * Answers identity, launch date and argument queries for process ids from three maps that a test
 * fills in directly. Each lookup is separate, so a pid can have an identity but no launch date. An
 * unknown pid gives a default Identity or nothing.
 */
#pragma once

#include "platform/AppIdentity.h"

#include <map>

// Identities, launch dates and arguments by process id, set by the test.
class FakeAppIdentity final : public AppIdentity {
public:
    // The window clues are ignored; only the pid decides the answer.
    Identity identify(std::int32_t pid, const WindowClues&) const override
    {
        auto it = identities.find(pid);
        return it == identities.end() ? Identity{} : it->second;
    }
    std::optional<WallTime> launchDate(std::int32_t pid) const override
    {
        auto it = launches.find(pid);
        return it == launches.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<std::vector<std::string>> arguments(std::int32_t pid) const override
    {
        auto it = argv.find(pid);
        return it == argv.end() ? std::nullopt : std::optional(it->second);
    }

    std::map<std::int32_t, Identity> identities;
    std::map<std::int32_t, WallTime> launches;
    std::map<std::int32_t, std::vector<std::string>> argv;
};
