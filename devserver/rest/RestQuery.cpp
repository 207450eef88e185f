/*
 * Turns the raw query string of a table request into a RestQuery. The percent-decoded pairs are
 * sorted by name into select, order, limit, offset and on_conflict, and every other name is taken
 * as a column filter. Each of these has its own small grammar here, and all of them read column
 * names and JSON paths through ColumnRef::parse. Any syntax outside those grammars, or any list
 * longer than the RestQuery limits, throws ApiError 400 with code PGRST100, so a query is either
 * parsed whole or refused. Names are checked only for shape here, not against any table.
 */
#include "rest/RestQuery.h"

#include "http/ApiError.h"
#include "rest/QueryString.h"

#include <algorithm>
#include <cctype>

namespace {

// Every parse failure in this file is raised through this helper, so a bad part refuses the whole
// request and no part of the query is applied.
ApiError unparsable(const std::string& message) { return ApiError::rest(400, "PGRST100", message); }

// For example, tooMany("order", 10, "columns") gives "order may hold at most 10 columns.".
ApiError tooMany(const std::string& what, size_t limit, const std::string& things)
{
    return unparsable(what + " may hold at most " + std::to_string(limit) + " " + things + ".");
}

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A name is 1 to 128 letters, digits or underscores, so a run of digits also passes, and
// sqlitePath later treats such a path step as an array index.
bool isName(const std::string& text) { return !text.empty() && text.size() <= 128 && std::all_of(text.begin(), text.end(), isNameChar); }

// Splits at the separator except inside double quotes, and the quote characters stay in the
// pieces. So "a,\"b,c\"" gives a and "b,c" with its quotes, and an empty text gives one empty
// piece.
std::vector<std::string> splitTopLevel(const std::string& text, char separator)
{
    std::vector<std::string> out;
    std::string current;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') quoted = !quoted;
        if (c == separator && !quoted) {
            out.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    out.push_back(current);
    return out;
}

// With nine digits at most, stoll cannot overflow and the largest count is 999999999; a sign, a
// space or an empty text gives no value.
std::optional<std::int64_t> parseCount(const std::string& text)
{
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoll(text);
}

// Items separated by commas; an item in double quotes may hold commas,
// parentheses and, escaped with a backslash, quotes and backslashes.
std::vector<std::string> parseList(const std::string& text)
{
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') throw unparsable("An \"in\" filter needs a list in parentheses.");
    const std::string inner = text.substr(1, text.size() - 2);
    std::vector<std::string> items;
    if (inner.empty()) return items;
    size_t i = 0;
    // Each pass reads one item and then steps over the comma after it, so a trailing comma, as in
    // (a,), yields a final empty item.
    while (true) {
        std::string item;
        if (i < inner.size() && inner[i] == '"') {
            ++i;
            while (i < inner.size() && inner[i] != '"') {
                // A backslash keeps the character after it, so \" adds a quote to the item without
                // closing it.
                if (inner[i] == '\\' && i + 1 < inner.size()) ++i;
                item += inner[i++];
            }
            if (i >= inner.size()) throw unparsable("A quoted list item is not closed.");
            ++i;
            if (i < inner.size() && inner[i] != ',') throw unparsable("A quoted list item must end at a comma.");
        } else {
            while (i < inner.size() && inner[i] != ',') item += inner[i++];
            // An unquoted item may not contain a quote anywhere, so (ab"c) is refused rather than
            // read as text.
            if (item.find('"') != std::string::npos) throw unparsable("A quoted list item is not closed.");
        }
        items.push_back(std::move(item));
        // The count is checked after each item, so the item past kMaxListItems throws before the
        // rest of the list is read.
        if (items.size() > RestQuery::kMaxListItems) throw tooMany("An \"in\" list", RestQuery::kMaxListItems, "items");
        if (i >= inner.size()) break;
        ++i; // the comma
    }
    return items;
}

RestFilter parseFilter(const std::string& name, const std::string& expression)
{
    RestFilter filter;
    filter.ref = ColumnRef::parse(name);
    std::string rest = expression;
    // Splits at the first dot only, so the value may itself hold dots: "eq.1.5" gives the operator
    // eq and the value 1.5.
    auto takeOp = [&]() {
        const auto dot = rest.find('.');
        if (dot == std::string::npos) throw unparsable("A filter needs an operator and a value, as in eq.value.");
        std::string op = rest.substr(0, dot);
        rest = rest.substr(dot + 1);
        return op;
    };
    std::string op = takeOp();
    // "not." may come once, before any operator: "not.in.(a,b)" negates the in, while
    // "not.not.eq.1" fails because "not" is not an operator.
    if (op == "not") {
        filter.negated = true;
        op = takeOp();
    }
    static const std::vector<std::string> known = {"eq", "neq", "gt", "gte", "lt", "lte", "in", "is"};
    if (std::find(known.begin(), known.end(), op) == known.end()) throw unparsable("Unknown filter operator \"" + op + "\".");
    filter.op = op;
    if (op == "in") filter.list = parseList(rest);
    else filter.value = rest;
    // Only these three lowercase words pass, so is.NULL is refused with 400.
    if (op == "is" && rest != "null" && rest != "true" && rest != "false") throw unparsable("\"is\" takes null, true or false.");
    return filter;
}

std::vector<SelectItem> parseSelect(const std::string& text)
{
    std::vector<SelectItem> items;
    for (const auto& raw : splitTopLevel(text, ',')) {
        if (raw.find_first_of("()\"") != std::string::npos || raw.find("::") != std::string::npos)
            throw unparsable("Embedded resources and casts are not supported in select.");
        SelectItem item;
        if (raw == "*") {
            item.all = true;
            items.push_back(item);
            continue;
        }
        std::string refText = raw;
        // Because "::" was refused just above, any colon here separates an alias: "n:data->name"
        // gives alias n, the path data->name and the key n.
        const auto colon = raw.find(':');
        if (colon != std::string::npos) {
            item.alias = raw.substr(0, colon);
            refText = raw.substr(colon + 1);
            if (!isName(item.alias)) throw unparsable("A select alias must be a plain name.");
        }
        item.ref = ColumnRef::parse(refText);
        items.push_back(std::move(item));
    }
    // The count is checked only after every item has been parsed, so a syntax error in any item is
    // reported before a count overrun.
    if (items.size() > RestQuery::kMaxSelectItems) throw tooMany("select", RestQuery::kMaxSelectItems, "items");
    return items;
}

std::vector<OrderTerm> parseOrder(const std::string& text)
{
    std::vector<OrderTerm> terms;
    for (const auto& raw : splitTopLevel(text, ',')) {
        OrderTerm term;
        std::string refText = raw;
        // Modifiers follow the column after dots: .asc/.desc, .nullsfirst/.nullslast.
        auto stripSuffix = [&](const std::string& suffix) {
            // The strict > keeps a bare suffix such as ".desc" as the name, which ColumnRef::parse
            // then refuses.
            if (refText.size() > suffix.size() && refText.compare(refText.size() - suffix.size(), suffix.size(), suffix) == 0) {
                refText.resize(refText.size() - suffix.size());
                return true;
            }
            return false;
        };
        // The nulls modifier is stripped before the direction, so "at.desc.nullslast" parses, but
        // "at.nullslast.desc" leaves ".nullslast" on the name and is refused. With no modifier,
        // nullsFirst stays empty and RestSql::orderBy picks the default.
        if (stripSuffix(".nullsfirst")) term.nullsFirst = true;
        else if (stripSuffix(".nullslast")) term.nullsFirst = false;
        if (stripSuffix(".desc")) term.descending = true;
        else stripSuffix(".asc");
        term.ref = ColumnRef::parse(refText);
        terms.push_back(std::move(term));
    }
    if (terms.size() > RestQuery::kMaxOrderTerms) throw tooMany("order", RestQuery::kMaxOrderTerms, "columns");
    return terms;
}

} // namespace

ColumnRef ColumnRef::parse(const std::string& text)
{
    ColumnRef ref;
    size_t pos = 0;
    // Reads the longest run of name characters from pos; the run may be empty, and the isName
    // checks below reject that.
    auto readName = [&]() {
        const size_t start = pos;
        while (pos < text.size() && isNameChar(text[pos])) ++pos;
        return text.substr(start, pos - start);
    };
    ref.column = readName();
    if (!isName(ref.column)) throw unparsable("\"" + text + "\" is not a column.");
    // Steps follow as ->key or ->>key, and ->> is tried first so that its first two characters are
    // not read as ->. Once asText is set, any further step throws. For example,
    // "data->contract->>witnessName" gives column data, path contract then witnessName, and asText
    // true.
    while (pos < text.size()) {
        if (ref.asText) throw unparsable("Only the last step of a JSON path may use ->>.");
        if (text.compare(pos, 3, "->>") == 0) {
            ref.asText = true;
            pos += 3;
        } else if (text.compare(pos, 2, "->") == 0) {
            pos += 2;
        } else {
            throw unparsable("\"" + text + "\" is not a column or a JSON path.");
        }
        const std::string key = readName();
        if (!isName(key)) throw unparsable("\"" + text + "\" has an empty JSON path step.");
        ref.path.push_back(key);
        if (ref.path.size() > RestQuery::kMaxPathSteps) throw tooMany("A JSON path", RestQuery::kMaxPathSteps, "steps");
    }
    return ref;
}

RestQuery RestQuery::parse(const std::string& rawQuery)
{
    // QueryString::parse gives no value when the percent-decoding fails, and the whole query is
    // then refused.
    const auto pairs = QueryString::parse(rawQuery);
    if (!pairs) throw unparsable("The query is not percent-encoded correctly.");
    RestQuery query;
    // Pairs are taken in order. A repeated select, order, limit or offset replaces the earlier
    // one, while on_conflict columns and filters accumulate.
    for (const auto& [name, value] : *pairs) {
        if (name == "select") {
            query.select = parseSelect(value);
        } else if (name == "order") {
            query.order = parseOrder(value);
        } else if (name == "limit") {
            // parseCount never gives a negative value, so this admits 0 to kMaxLimit; offset is
            // bounded only by the nine-digit cap.
            query.limit = parseCount(value);
            if (!query.limit || *query.limit > kMaxLimit) throw unparsable("limit must be a whole number from 0 to 2000.");
        } else if (name == "offset") {
            query.offset = parseCount(value);
            if (!query.offset) throw unparsable("offset must be a whole number.");
        } else if (name == "on_conflict") {
            for (const auto& column : splitTopLevel(value, ',')) {
                if (!isName(column)) throw unparsable("on_conflict names columns, separated by commas.");
                query.onConflict.push_back(column);
            }
        } else {
            query.filters.push_back(parseFilter(name, value));
            if (query.filters.size() > kMaxFilters) throw tooMany("A query", kMaxFilters, "filters");
        }
    }
    return query;
}
