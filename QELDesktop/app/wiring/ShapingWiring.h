#pragma once

struct CommitmentSlots;
struct PanelActions;

// The shaping conversation's two commitment slots of the main window's
// table: adding shaped proposals (each with the edits the user made against
// the coach's words, and where the words came from) and sending the record
// of how the conversation went.
struct ShapingWiring {
    static void fillCommitmentSlots(PanelActions& actions, const CommitmentSlots& commitmentSlots);
};
