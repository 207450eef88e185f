#pragma once

#include "records/CoachFinishOutcome.h"
#include "shaping/ShapedProposal.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// One act a coach reply asks the program to carry out. The cases keep the
// order of their wire names (typeName); reading is strict per object: one
// that breaks a rule is left out, the others stay.
struct AssistantIntent {
    struct StartSession {
        std::string commitmentId;
        std::optional<std::string> workspaceId;
        // The launch choice's raw value, "focus" or "as_is", when given.
        std::optional<std::string> mode;
        bool operator==(const StartSession&) const = default;
    };
    struct AddToWorkspace { std::string entry; bool operator==(const AddToWorkspace&) const = default; };
    struct RemoveFromWorkspace { std::string entry; bool operator==(const RemoveFromWorkspace&) const = default; };
    struct Pause { std::optional<std::string> reason; bool operator==(const Pause&) const = default; };
    struct Finish { std::optional<CoachFinishOutcome> outcome; bool operator==(const Finish&) const = default; };
    struct Reschedule {
        std::string commitmentId;
        std::optional<std::string> plannedAt;
        bool operator==(const Reschedule&) const = default;
    };
    struct DeleteCommitment { std::string commitmentId; bool operator==(const DeleteCommitment&) const = default; };
    struct EditCommitment {
        std::string commitmentId;
        std::string field;
        std::string value;
        bool operator==(const EditCommitment&) const = default;
    };
    struct Extend { int minutes = 0; bool operator==(const Extend&) const = default; };
    struct AllowSubject { std::string reason; bool operator==(const AllowSubject&) const = default; };
    struct ReorderCommitment {
        std::string commitmentId;
        std::optional<int> position;
        std::optional<std::string> direction; // "up" or "down"
        bool operator==(const ReorderCommitment&) const = default;
    };
    struct RestrictSubject { std::string reason; bool operator==(const RestrictSubject&) const = default; };
    struct AllowAlways {
        std::string subject;
        std::optional<std::string> reason;
        bool operator==(const AllowAlways&) const = default;
    };
    struct RepeatCommitment { std::string commitmentId; bool operator==(const RepeatCommitment&) const = default; };
    struct SetLength {
        std::string commitmentId;
        int minutes = 0;
        bool operator==(const SetLength&) const = default;
    };
    struct SetWhere {
        std::string commitmentId;
        std::vector<std::string> add;
        std::vector<std::string> remove;
        bool operator==(const SetWhere&) const = default;
    };
    struct AddCommitment {
        ShapedProposal proposal;
        bool operator==(const AddCommitment& other) const { return proposal.raw == other.proposal.raw; }
    };
    struct SetAside { std::string commitmentId; bool operator==(const SetAside&) const = default; };
    struct PutBack { std::string commitmentId; bool operator==(const PutBack&) const = default; };
    struct MarkDone { std::string commitmentId; bool operator==(const MarkDone&) const = default; };
    struct Reopen { std::string commitmentId; bool operator==(const Reopen&) const = default; };
    struct CreateWorkspace {
        std::string commitmentId;
        std::optional<std::string> name;
        std::vector<std::string> apps;
        std::vector<std::string> sites;
        bool operator==(const CreateWorkspace&) const = default;
    };
    struct RenameWorkspace {
        std::string workspaceId;
        std::string name;
        bool operator==(const RenameWorkspace&) const = default;
    };
    struct ForgetWorkspace { std::string workspaceId; bool operator==(const ForgetWorkspace&) const = default; };
    struct RestoreWorkspace { bool operator==(const RestoreWorkspace&) const = default; };
    struct Resume { bool operator==(const Resume&) const = default; };
    struct Stuck { bool operator==(const Stuck&) const = default; };
    struct MoveDone { bool operator==(const MoveDone&) const = default; };
    struct NextMove { bool operator==(const NextMove&) const = default; };

    using Value = std::variant<StartSession, AddToWorkspace, RemoveFromWorkspace, Pause, Finish, Reschedule, DeleteCommitment,
        EditCommitment, Extend, AllowSubject, ReorderCommitment, RestrictSubject, AllowAlways, RepeatCommitment, SetLength, SetWhere,
        AddCommitment, SetAside, PutBack, MarkDone, Reopen, CreateWorkspace, RenameWorkspace, ForgetWorkspace, RestoreWorkspace,
        Resume, Stuck, MoveDone, NextMove>;

    Value value;

    bool operator==(const AssistantIntent&) const = default;

    // The wire name of the case ("start_session").
    std::string_view typeName() const;
    // The commitment the act names; none for acts on no commitment, and for
    // an added one, which does not exist yet.
    std::optional<std::string> commitmentId() const;
    template <typename Case>
    const Case* as() const { return std::get_if<Case>(&value); }

    // A reply's "intents": an array of objects, each read by its type's
    // rules; anything else reads as no intents.
    static std::vector<AssistantIntent> parse(const nlohmann::json* value);
};

// Raw values of the finish outcomes, in order.
std::optional<CoachFinishOutcome> coachFinishOutcome(std::string_view raw);
std::string_view rawValue(CoachFinishOutcome outcome);
