#pragma once

// The account's preferences kept on the server: the coach switch and the
// ambient background.
struct AccountPrefs {
    bool aiEnabled = true;
    bool ambientBg = true;

    bool operator==(const AccountPrefs&) const = default;
};
