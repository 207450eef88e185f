#pragma once

#include "judgement/CatchClass.h"

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The vocabulary of the user's account-wide always-allow list, which lives
// on the backend: the subject key, the refusal and offer rules, and the
// readers of the backend's replies. No state; the tables are constants and
// every function is pure and safe from any thread.
namespace AlwaysAllow {

// One entry of the user's list as the backend returns it.
struct Row {
    std::string subject; // subject key
    bool browser = false; // the browser itself stays open; its sites are still judged

    // The rows of a list reply's "allows"; nothing when the reply has no
    // usable list (a failed read, not an empty list).
    static std::optional<std::vector<Row>> parse(const nlohmann::json& reply);

    bool operator==(const Row&) const = default;
};

// The subjects for which the backend currently allows an offer.
struct Candidates {
    std::set<std::string> ready; // "alwaysCandidates"
    std::set<std::string> afterTap; // "alwaysAfterTap", treated like `ready`
    bool skipped = false; // "alwaysSkipped": make no offer at all

    // Nothing when the reply says nothing about candidates.
    static std::optional<Candidates> parse(const nlohmann::json& reply);

    bool operator==(const Candidates&) const = default;
};

// An offer to keep an application open for all work.
struct Offer {
    std::string subject; // subject key of the application name
    std::string label; // the name as shown, trimmed
    std::string bundle;

    bool operator==(const Offer&) const = default;
};

// Why a subject may not go on the list; the raw values are also the
// backend's reason words.
enum class Refusal { empty, distractor, site };
std::string_view rawValue(Refusal refusal);
std::optional<Refusal> refusalFromRaw(std::string_view raw);

// The outcome of writing an answer to an offer.
struct WriteResult {
    enum class Kind { ok, refused, failed };
    Kind kind = Kind::failed;
    bool browser = false; // `ok` only
    Refusal reason = Refusal::empty; // `refused` only

    static WriteResult ok(bool browser) { return {Kind::ok, browser, Refusal::empty}; }
    static WriteResult refused(Refusal reason) { return {Kind::refused, false, reason}; }
    static WriteResult failed() { return {Kind::failed, false, Refusal::empty}; }
    bool operator==(const WriteResult&) const = default;
};

// The input of the offer rule, filled by the drift monitor from the open
// drift when the user answers the drift card.
struct Facts {
    std::optional<std::string> wire; // wire name of the answer; none for back, talk and reject
    Ladder::CatchClass kind = Ladder::CatchClass::inferred;
    bool isBrowser = false;
    std::string bundle;
    std::string appName;
    std::optional<std::string> category; // none for a browser
    std::optional<Candidates> candidates;
    std::set<std::string> offered;
};

// The one normal form of a subject: trimmed, lower-cased, 1 to 120
// user-perceived characters, no control character. Empty when unusable.
std::string subjectKey(const std::optional<std::string>& raw);

// The bare host of an entry (a host, an address or a name), lower case,
// "www." kept; nothing when it does not read as a host.
std::optional<std::string> hostOfEntry(std::string_view entry);

bool isWorkChat(std::string_view name, const std::optional<std::string>& bundle);
bool isBuiltInDistractor(std::string_view subject, const std::optional<std::string>& bundle);

// None means the subject may go on the list.
std::optional<Refusal> refusal(std::string_view subject, const std::optional<std::string>& bundle,
    const std::optional<std::string>& category);

// The application category of an installed application, as the sensing
// layer reads it from the application's metadata ("public.app-category."
// names); nothing when unknown.
using CategoryLookup = std::function<std::optional<std::string>(const std::string& bundle)>;
std::optional<std::string> category(const std::optional<std::string>& bundle, const CategoryLookup& lookup);

std::optional<Offer> offer(const Facts& facts);

// The outcome of an always-allow write from its HTTP status and body.
WriteResult writeResult(int status, const std::optional<std::string>& body);

// How a subject is shown: a known name written alike, else each word
// capitalised ("visual studio code" shows as "Visual Studio Code").
std::string displayName(std::string_view subject, const std::vector<std::string>& known);

// `entries` without those that merely name the browser itself (every word
// of the entry is a word of one of `browserNames`).
std::vector<std::string> withoutBrowserSelf(const std::vector<std::string>& entries,
    const std::vector<std::string>& browserNames);

// Wire names of the answers after which an offer can follow.
bool isAnswerWire(std::string_view wire);

} // namespace AlwaysAllow
