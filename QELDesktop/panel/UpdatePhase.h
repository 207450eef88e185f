#pragma once

#include <optional>
#include <string>

// The update state the main window's update row shows. Equal when the kind
// and the version are.
struct UpdatePhase {
    enum class Kind {
        none,        // nothing to show
        downloading, // being fetched; no row yet
        ready,       // prepared; the row offers a restart
        fallback,    // exists, but this program cannot install it: the row opens the download page
    };

    Kind kind = Kind::none;
    std::string version;

    static UpdatePhase downloading(std::string v) { return {Kind::downloading, std::move(v)}; }
    static UpdatePhase ready(std::string v) { return {Kind::ready, std::move(v)}; }
    static UpdatePhase fallback(std::string v) { return {Kind::fallback, std::move(v)}; }

    bool operator==(const UpdatePhase&) const = default;
};

// The row derived from the phase.
struct UpdateRow {
    enum class Kind { restart, download };

    Kind kind = Kind::download;
    std::string version;

    // "Restart to update to <v>" or "Update to <v>".
    std::string label() const
    {
        return (kind == Kind::restart ? "Restart to update to " : "Update to ") + version;
    }

    // No row while a session is active, for downloading and none, or for an
    // empty version.
    static std::optional<UpdateRow> state(const UpdatePhase& phase, bool sessionActive)
    {
        if (sessionActive || phase.version.empty()) return std::nullopt;
        if (phase.kind == UpdatePhase::Kind::ready) return UpdateRow{Kind::restart, phase.version};
        if (phase.kind == UpdatePhase::Kind::fallback) return UpdateRow{Kind::download, phase.version};
        return std::nullopt;
    }

    bool operator==(const UpdateRow&) const = default;
};
