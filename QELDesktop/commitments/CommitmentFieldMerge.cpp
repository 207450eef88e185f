/*
 * Merges the coach's text fields into a commitment's JSON document and compares documents. apply
 * requires outcome, definition of done and minimum progress. It sets or erases each optional key,
 * splits relevant context into apps and sites, and chooses guard or contract accountability by
 * whether a witness is named. applyOne edits one field and returns a sentence when it refuses.
 * setAside, putBack and markDone change status and clean up related keys. same treats equal
 * numbers of different JSON types as equal and treats unwritable values as never equal.
 */
#include "commitments/CommitmentFieldMerge.h"

#include "history/RelevantContext.h"
#include "platform/Utf8Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

using nlohmann::json;

namespace {

// A missing key reads as empty, the same as a blank value.
std::string field(const CommitmentFieldMerge::Fields& fields, const char* key)
{
    const auto it = fields.find(key);
    return it == fields.end() ? std::string() : Utf8Text::trimmed(it->second);
}

void setOutcome(json& document, const std::string& outcome)
{
    document["outcomeStatement"] = outcome;
    document["title"] = Utf8Text::prefix(outcome, CommitmentFieldMerge::kTitleLength);
}

// Empty values erase the key, so blank strings are not stored.
void setOrRemove(json& document, const char* key, const std::string& value)
{
    if (value.empty()) document.erase(key);
    else document[key] = value;
}

void setListOrRemove(json& document, const char* key, const std::vector<std::string>& list)
{
    if (list.empty()) document.erase(key);
    else document[key] = list;
}

// Only the string "primary" is demoted; any other priority value is left alone.
void demotePrimary(json& document)
{
    const auto it = document.find("priority");
    if (it != document.end() && it->is_string() && it->get<std::string>() == "primary") *it = "secondary";
}

// Strings and object keys must be valid UTF-8 and floats finite, checked through nested
// containers; binary and discarded values fail, while null, booleans and integers pass.
bool writable(const json& value)
{
    switch (value.type()) {
    case json::value_t::string: return Utf8Text::isValid(value.get_ref<const std::string&>());
    case json::value_t::number_float: return std::isfinite(value.get<double>());
    case json::value_t::array:
        return std::all_of(value.begin(), value.end(), [](const json& element) { return writable(element); });
    case json::value_t::object:
        for (const auto& item : value.items()) {
            if (!Utf8Text::isValid(item.key()) || !writable(item.value())) return false;
        }
        return true;
    case json::value_t::binary:
    case json::value_t::discarded: return false;
    default: return true;
    }
}

bool sameNumber(const json& a, const json& b)
{
    if (a.is_number_float() || b.is_number_float()) {
        // An integer equals a float only when the float holds exactly it.
        if (a.is_number_float() && b.is_number_float()) return a.get<double>() == b.get<double>();
        const json& whole = a.is_number_float() ? b : a;
        const double real = (a.is_number_float() ? a : b).get<double>();
        // The float must be a whole number within [-2^63, 2^64); so 3.0 equals 3, and 3.5 never
        // equals an integer.
        if (std::trunc(real) != real || real < -0x1p63 || real >= 0x1p64) return false;
        if (whole.is_number_unsigned()) return real >= 0 && static_cast<std::uint64_t>(real) == whole.get<std::uint64_t>();
        // Values from 2^63 up are refused before the cast, which keeps the int64 conversion
        // defined.
        return real < 0x1p63 && static_cast<std::int64_t>(real) == whole.get<std::int64_t>();
    }
    if (a.is_number_unsigned() && b.is_number_unsigned()) return a.get<std::uint64_t>() == b.get<std::uint64_t>();
    if (a.is_number_unsigned() || b.is_number_unsigned()) {
        const json& unsignedOne = a.is_number_unsigned() ? a : b;
        const json& signedOne = a.is_number_unsigned() ? b : a;
        const auto value = signedOne.get<std::int64_t>();
        // A negative signed value never equals an unsigned one.
        return value >= 0 && static_cast<std::uint64_t>(value) == unsignedOne.get<std::uint64_t>();
    }
    return a.get<std::int64_t>() == b.get<std::int64_t>();
}

bool sameValue(const json& a, const json& b)
{
    // Numbers are compared before the type check, so 1 and 1.0 count as the same although their
    // JSON types differ.
    if (a.is_number() && b.is_number()) return sameNumber(a, b);
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case json::value_t::array:
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!sameValue(a[i], b[i])) return false;
        }
        return true;
    case json::value_t::object:
        if (a.size() != b.size()) return false;
        // Key order does not matter: equal sizes and every key of `a` found in `b` with the same
        // value.
        for (const auto& item : a.items()) {
            const auto other = b.find(item.key());
            if (other == b.end() || !sameValue(item.value(), *other)) return false;
        }
        return true;
    // Strings, booleans and null use plain equality.
    default: return a == b;
    }
}

} // namespace

std::optional<std::int64_t> CommitmentFieldMerge::plannedMinutes(const std::string& text)
{
    // An optional sign and then digits only: "+45" gives 45, while "-5", "0", "4.5" and "1e3" give
    // none.
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // More digits than fit in 64 bits give a range error and so none.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt; // more than 64 bits
    if (negative || magnitude < 1) return std::nullopt;
    // Values above the int64 maximum give none, while values between kMaxPlannedMinutes and that
    // maximum are lowered to kMaxPlannedMinutes.
    if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return std::min(static_cast<std::int64_t>(magnitude), kMaxPlannedMinutes);
}

bool CommitmentFieldMerge::isWritable(const Fields& fields)
{
    return !field(fields, "outcomeStatement").empty() && !field(fields, "definitionOfDone").empty() && !field(fields, "minimumProgress").empty();
}

void CommitmentFieldMerge::apply(const Fields& fields, json& document)
{
    // Without all three finish-line fields the document is left untouched.
    if (!isWritable(fields)) return;
    if (!document.is_object()) document = json::object();
    setOutcome(document, field(fields, "outcomeStatement"));
    document["definitionOfDone"] = field(fields, "definitionOfDone");
    document["minimumProgress"] = field(fields, "minimumProgress");
    setOrRemove(document, "firstAction", field(fields, "firstAction"));

    // A missing or unparsable minutes field erases any earlier value instead of keeping it.
    if (const auto minutes = plannedMinutes(field(fields, "plannedMinutes"))) document["plannedMinutes"] = *minutes;
    else document.erase("plannedMinutes");

    const auto context = RelevantContext::split(field(fields, "relevantContext"));
    setListOrRemove(document, "expectedApps", context.apps);
    setListOrRemove(document, "expectedWebsites", context.sites);

    const std::string witness = field(fields, "witnessName");
    // No witness means no contract: the contract object is removed and the level falls back to
    // guard.
    if (witness.empty()) {
        document.erase("contract");
        document["accountabilityLevel"] = "guard";
        return;
    }
    const auto existing = document.find("contract");
    // An existing contract is kept, so its other keys survive; the two defaults are filled only
    // where absent.
    json contract = existing != document.end() && existing->is_object() ? *existing : json::object();
    contract["witnessName"] = witness;
    if (!contract.contains("requireEvidence")) contract["requireEvidence"] = false;
    if (!contract.contains("consequenceType")) contract["consequenceType"] = "none";
    document["contract"] = std::move(contract);
    document["accountabilityLevel"] = "contract";
}

std::optional<std::string> CommitmentFieldMerge::applyOne(const std::string& key, const std::string& value, json& document)
{
    const std::string trimmed = Utf8Text::trimmed(value);
    const bool finishLine = key == "outcomeStatement" || key == "definitionOfDone" || key == "minimumProgress";
    // Only five keys are accepted; a returned sentence means refusal, and nullopt means the write
    // happened.
    if (!finishLine && key != "firstAction" && key != "whyNow") return std::string(Sentence::notOneField);
    // Finish-line fields cannot be blanked, while firstAction and whyNow are erased by an empty
    // value.
    if (finishLine && trimmed.empty()) return std::string(Sentence::finishLine);
    if (!document.is_object()) document = json::object();
    if (key == "outcomeStatement") setOutcome(document, trimmed);
    else setOrRemove(document, key.c_str(), trimmed);
    return std::nullopt;
}

void CommitmentFieldMerge::setAside(json& document)
{
    if (!document.is_object()) document = json::object();
    document["status"] = "archived";
    // Setting aside clears evaporatedAt, so an archived commitment no longer counts as evaporated.
    document.erase("evaporatedAt");
    demotePrimary(document);
}

void CommitmentFieldMerge::putBack(json& document, const std::string& today, bool hadSessions)
{
    if (!document.is_object()) document = json::object();
    // Status goes back to "progressed" when sessions exist, otherwise to "draft", and the
    // commitment is planned for `today` without a plan position.
    document["status"] = hadSessions ? "progressed" : "draft";
    document["plannedDate"] = today;
    document.erase("planOrder");
    document.erase("evaporatedAt");
}

void CommitmentFieldMerge::markDone(json& document, std::int64_t nowMs)
{
    if (!document.is_object()) document = json::object();
    document["status"] = "completed";
    // An existing completedAt is kept, so marking done twice keeps the first time.
    if (!document.contains("completedAt")) document["completedAt"] = nowMs;
    demotePrimary(document);
}

bool CommitmentFieldMerge::same(const json* a, const json* b)
{
    // Two null pointers are the same; a null and a document never are.
    if (!a || !b) return !a && !b;
    // A document with an unwritable value is never the same as anything, even itself.
    if (!writable(*a) || !writable(*b)) return false;
    return sameValue(*a, *b);
}
