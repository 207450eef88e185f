/*
 * Builds a witness invitation and offers it through the share sheet. share() makes the link from
 * the token and puts it into the message built by inviteMessage().
 */
#include "commitments/Witness.h"

#include "platform/PercentEncoding.h"
#include "platform/ShareSheet.h"
#include "platform/Utf8Text.h"

std::string Witness::link(const std::string& token) const { return siteURL_ + "/w/" + PercentEncoding::encode(token); }

std::string Witness::inviteMessage(const std::optional<std::string>& title, const std::string& url)
{
    // An absent or blank title falls back to the generic subject; otherwise the trimmed title is
    // set in curly quotes.
    const std::string trimmed = title ? Utf8Text::trimmed(*title) : std::string();
    const std::string subject = trimmed.empty() ? "something today" : "\u201C" + trimmed + "\u201D";
    return "I'm committing to " + subject + " and I'd like you to keep me honest. You'll see whether I kept it and nothing else: " + url;
}

bool Witness::share(const std::optional<std::string>& title, const std::string& token) { return sheet_.share(inviteMessage(title, link(token))); }
