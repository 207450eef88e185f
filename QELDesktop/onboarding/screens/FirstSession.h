#pragma once

// What is known of the account's first session.
namespace FirstSession {

enum class Read {
    unknown, // the read failed, or nothing is known
    never,   // no finished session that was started
    ran,     // at least one
};

} // namespace FirstSession
