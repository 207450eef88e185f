#pragma once

// The program's mark in the status item. Its states, in order: signed out
// or paused by the user; watching with nothing guarded; a session guarded;
// the guarded session drifted; signed in but unable to see other
// applications.
namespace DMark {

enum class State { off, ready, active, drifting, fault };

} // namespace DMark
