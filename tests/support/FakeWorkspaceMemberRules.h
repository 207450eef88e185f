/*
 * Turns app and site words into launch resources and grades them with fixed rules. resolve() makes
 * a resource per word that WorkspaceSubject accepts, takes the bundle id of a catalogue app whose
 * lowercased name equals the subject key, and passes each through addOne; readiness() marks sites
 * as browser, apps with a bundle id as ready and the rest as unavailable.
 */
#pragma once

#include "platform/Utf8Text.h"
#include "workspace/model/WorkspaceMemberState.h"

#include <cctype>
#include <string>

// Plain rules for the launch engine's tests: an app word resolves to the
// catalogue app of that name (ready), else to nothing (unavailable); a site
// resolves to its host (opens as a site). Resource ids are the subjects'
// tagged text, so reuse across calls is visible.
class FakeWorkspaceMemberRules final : public WorkspaceMemberRules {
public:
    std::vector<WorkspaceLaunchResource> resolve(const std::vector<std::string>& apps, const std::vector<std::string>& sites,
        const std::vector<CatalogApp>& catalog, const std::vector<WorkspaceLaunchResource>& existing, WallTime now) const override
    {
        std::vector<WorkspaceLaunchResource> out;
        // An existing resource of the same subject that is not a resolved guess replaces the new
        // one (the last such wins), and a subject already in out is skipped, so the first word of
        // a subject keeps its place.
        const auto addOne = [&](WorkspaceLaunchResource resource) {
            for (const auto& known : existing) {
                if (known.subject == resource.subject && known.source != WorkspaceResourceSource::resolvedGuess) resource = known;
            }
            for (const auto& present : out) {
                if (present.subject == resource.subject) return;
            }
            out.push_back(std::move(resource));
        };
        for (const auto& word : apps) {
            auto subject = WorkspaceSubject::ofEntry(word);
            if (!subject) continue;
            WorkspaceLaunchResource resource{subject->tagged(), *subject, word, word, std::nullopt, std::nullopt,
                WorkspaceResourceSource::userSelected, now};
            for (const auto& app : catalog) {
                // No match leaves bundleId empty; with several matches the last catalogue entry
                // wins.
                if (Utf8Text::lowercased(app.name) == subject->key) resource.bundleId = app.bundleId;
            }
            addOne(std::move(resource));
        }
        for (const auto& word : sites) {
            auto subject = WorkspaceSubject::ofEntry(word);
            if (!subject) continue;
            addOne({subject->tagged(), *subject, subject->key, word, std::nullopt, "https://" + subject->key + "/",
                WorkspaceResourceSource::userSelected, now});
        }
        return out;
    }

    WorkspaceMemberState readiness(const WorkspaceLaunchResource& resource, const std::vector<CatalogApp>&,
        const std::optional<std::string>&, const std::string&, const std::optional<std::string>& destination) const override
    {
        WorkspaceMemberState state{resource, WorkspaceReadiness::ready, std::nullopt, destination, {}};
        if (resource.subject.kind == WorkspaceSubject::Kind::website) {
            state.readiness = WorkspaceReadiness::browser;
            state.allowanceKeys.push_back(resource.subject.key);
        } else if (resource.bundleId) {
            state.allowanceKeys.push_back(*resource.bundleId);
        } else {
            state.readiness = WorkspaceReadiness::unavailable;
        }
        return state;
    }

    // Keeps the bytes of the lowercased name that std::isalnum accepts, so "Notes App 2!" folds to
    // "notesapp2".
    std::string fold(std::string_view name) const override
    {
        std::string out;
        for (char c : Utf8Text::lowercased(name)) {
            if (std::isalnum(static_cast<unsigned char>(c))) out += c;
        }
        return out;
    }
};
