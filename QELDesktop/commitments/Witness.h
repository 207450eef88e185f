#pragma once

#include <optional>
#include <string>

class ShareSheet;

// The invitation a witness receives: a short message with a share link made
// for their name, handed to the user to send on. The link carries the
// witness's access, so it is never logged. Main thread.
class Witness {
public:
    // `siteURL`: the program's public web site, an https origin.
    Witness(ShareSheet& sheet, std::string siteURL) : sheet_(sheet), siteURL_(std::move(siteURL)) {}

    // The share link: the site, "/w/" and the token (encoded, so it stays
    // one path segment).
    std::string link(const std::string& token) const;

    static std::string inviteMessage(const std::optional<std::string>& title, const std::string& url);

    // Offers the invitation; true when a share picker was shown, false when
    // it went to the clipboard.
    bool share(const std::optional<std::string>& title, const std::string& token);

private:
    ShareSheet& sheet_;
    std::string siteURL_;
};
