/*
 * Builds SQLite SQL for one table spec from the parsed query parts. Every piece is a Fragment: SQL
 * text with ? placeholders plus the values to bind, in the same order, and append joins pieces so
 * the two stay aligned. Column names are resolved against the table spec, and filter text is
 * converted to the column's type before binding. JSON columns are read through json_type and
 * json_extract, with the path itself bound as a parameter. Anything the table or SQLite cannot
 * express is refused with ApiError 400 and a PostgreSQL-style error code.
 */
#include "rest/RestSql.h"

#include "WireTime.h"
#include "http/ApiError.h"

#include <algorithm>

namespace {

bool isDigits(const std::string& text) { return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }); }

std::optional<std::int64_t> parseInteger(const std::string& text)
{
    // One leading minus is allowed, and 18 digits at most keeps stoll inside int64, so "-" alone,
    // "+5" and 19 digits all give no value.
    const bool negative = !text.empty() && text[0] == '-';
    const std::string digits = negative ? text.substr(1) : text;
    if (!isDigits(digits) || digits.size() > 18) return std::nullopt;
    const std::int64_t value = std::stoll(digits);
    return negative ? -value : value;
}

// The params are appended in the order of the SQL, so each ? stays matched to its value.
void append(RestSql::Fragment& into, const RestSql::Fragment& part)
{
    into.sql += part.sql;
    into.params.insert(into.params.end(), part.params.begin(), part.params.end());
}

} // namespace

const ColumnSpec& RestSql::column(const std::string& name) const
{
    const ColumnSpec* def = table_.column(name);
    // An unknown name is refused here with 42703, and that includes any query parameter that
    // RestQuery took as a filter.
    if (!def) throw ApiError::rest(400, "42703", "column " + table_.name + "." + name + " does not exist");
    return *def;
}

// Steps of digits become array indexes and other steps become quoted object keys, so contract, 0,
// name gives $."contract"[0]."name".
std::string RestSql::sqlitePath(const std::vector<std::string>& steps)
{
    std::string path = "$";
    for (const auto& step : steps) {
        if (isDigits(step)) path += "[" + step + "]";
        else path += ".\"" + step + "\"";
    }
    return path;
}

RestSql::Fragment RestSql::expression(const ColumnRef& ref) const
{
    const ColumnSpec& def = column(ref.column);
    if (!ref.isPath()) return {quoted(def.name), {}};
    if (def.type != ColumnType::json) throw ApiError::rest(400, "42883", "operator does not exist: " + def.name + " is not a JSON column");
    const std::string path = sqlitePath(ref.path);
    const std::string col = quoted(def.name);
    // The text of a JSON value as "->>" gives it: strings as themselves,
    // numbers as their JSON text, true and false as words, JSON null as NULL.
    return {"(CASE json_type(" + col + ", ?) WHEN 'true' THEN 'true' WHEN 'false' THEN 'false' WHEN 'null' THEN NULL ELSE CAST(json_extract(" + col
            + ", ?) AS TEXT) END)",
        {path, path}};
}

DbValue RestSql::typedValue(const ColumnRef& ref, const std::string& text) const
{
    // A value compared with a JSON path stays text, so gt on a path compares as text and "10"
    // sorts before "9".
    if (ref.isPath()) return text;
    const ColumnSpec& def = column(ref.column);
    switch (def.type) {
    case ColumnType::text: return text;
    case ColumnType::integer:
        if (auto value = parseInteger(text)) return *value;
        throw ApiError::rest(400, "22P02", "invalid input syntax for type bigint: \"" + text + "\"");
    // A millisecond column takes either a plain integer count or, by falling through, an ISO
    // timestamp converted to milliseconds.
    case ColumnType::timestampMs:
        if (auto value = parseInteger(text)) return *value;
        [[fallthrough]];
    case ColumnType::timestamp:
        if (auto ms = WireTime::parseIso(text)) return *ms;
        throw ApiError::rest(400, "22007", "invalid input syntax for type timestamp with time zone: \"" + text + "\"");
    case ColumnType::json: break;
    }
    throw ApiError::rest(400, "42883", "operator does not exist: json = text");
}

RestSql::Fragment RestSql::condition(const RestFilter& filter) const
{
    const ColumnSpec& def = column(filter.ref.column);
    Fragment out;
    if (filter.op == "is") {
        if (filter.value == "null") {
            // Without ->>, "is null" on a path matches both a missing key, where json_type gives
            // NULL, and a stored JSON null.
            if (filter.ref.isPath() && !filter.ref.asText) {
                const std::string path = sqlitePath(filter.ref.path);
                out = {"(json_type(" + quoted(def.name) + ", ?) IS NULL OR json_type(" + quoted(def.name) + ", ?) = 'null')", {path, path}};
            } else {
                // With ->> or on a plain column, the CASE expression already yields NULL for a
                // missing key and for JSON null alike, so IS NULL covers both.
                out = expression(filter.ref);
                out.sql += " IS NULL";
            }
        } else {
            if (!filter.ref.isPath() || filter.ref.asText) throw ApiError::rest(400, "42883", "\"is " + filter.value + "\" needs a JSON value");
            // "is true" and "is false" compare the JSON type name, which json_type reports as the
            // words true and false.
            out = {"json_type(" + quoted(def.name) + ", ?) = ?", {sqlitePath(filter.ref.path), filter.value}};
        }
    } else {
        if (filter.ref.isPath() && !filter.ref.asText) throw ApiError::rest(400, "42883", "compare JSON values as text, with ->>");
        if (!filter.ref.isPath() && def.type == ColumnType::json) throw ApiError::rest(400, "42883", "operator does not exist: json");
        out = expression(filter.ref);
        if (filter.op == "in") {
            // The constant is returned before the negation below, so not.in.() gives 1 and matches
            // every row of the owner.
            if (filter.list.empty()) return {filter.negated ? "1" : "0", {}}; // an empty list matches no row
            out.sql += " IN (";
            for (size_t i = 0; i < filter.list.size(); ++i) {
                out.sql += i ? ", ?" : "?";
                out.params.push_back(typedValue(filter.ref, filter.list[i]));
            }
            out.sql += ")";
        } else {
            // parseFilter admits only these six operators besides in and is, so every parsed
            // filter finds a match in this list.
            static const std::vector<std::pair<std::string, std::string>> operators = {
                {"eq", " = ?"}, {"neq", " <> ?"}, {"gt", " > ?"}, {"gte", " >= ?"}, {"lt", " < ?"}, {"lte", " <= ?"}};
            const auto it = std::find_if(operators.begin(), operators.end(), [&](const auto& p) { return p.first == filter.op; });
            out.sql += it->second;
            out.params.push_back(typedValue(filter.ref, filter.value));
        }
    }
    // As in SQL, a negated comparison with NULL matches nothing either.
    if (filter.negated) out.sql = "NOT (" + out.sql + ")";
    return out;
}

RestSql::Fragment RestSql::where(const std::string& ownerId, const std::vector<RestFilter>& filters) const
{
    // The owner test is always present and comes first, so the owner id is the first parameter and
    // the ANDed filters can only narrow the read within that owner's rows.
    Fragment out{quoted(table_.ownerColumn) + " = ?", {ownerId}};
    for (const auto& filter : filters) {
        out.sql += " AND ";
        append(out, condition(filter));
        // The extra bound follows from the end filter, as the note below explains, so it narrows
        // the search without dropping any matching row.
        if (auto bound = stretchStartBound(ownerId, filter)) {
            out.sql += " AND ";
            append(out, *bound);
        }
    }
    return out;
}

// Every stretch starts no earlier than its end less the longest stretch, so
// "end > t" implies "start >= t - longest". The subquery is answered from
// the (owner, end - start) index in one descent; with no rows it is NULL and
// the bound, like the read, matches nothing.
std::optional<RestSql::Fragment> RestSql::stretchStartBound(const std::string& ownerId, const RestFilter& filter) const
{
    // Only a plain, non-negated gt or gte on the end column yields a bound. For end > 1000 with a
    // longest stretch of 300, the bound is start >= 700.
    if (!table_.stretch || filter.negated || filter.ref.isPath() || filter.ref.column != table_.stretch->end) return std::nullopt;
    if (filter.op != "gt" && filter.op != "gte") return std::nullopt;
    const std::string start = quoted(table_.stretch->start);
    const std::string end = quoted(table_.stretch->end);
    // The parameters run value first and then owner id, in the order of the two placeholders.
    return Fragment{start + " >= ? - (SELECT max(" + end + " - " + start + ") FROM " + quoted(table_.name) + " WHERE " + quoted(table_.ownerColumn) + " = ?)",
        {typedValue(filter.ref, filter.value), ownerId}};
}

RestSql::Fragment RestSql::orderBy(const std::vector<OrderTerm>& order) const
{
    Fragment out;
    for (const auto& term : order) {
        const ColumnSpec& def = column(term.ref.column);
        if (def.type == ColumnType::json && !term.ref.isPath()) throw ApiError::rest(400, "42883", "cannot order by a JSON column");
        // The first term opens ORDER BY and later terms follow after commas; an empty order gives
        // an empty fragment.
        out.sql += out.sql.empty() ? " ORDER BY " : ", ";
        append(out, expression(term.ref));
        // PostgreSQL's default: NULLs sort as the largest value.
        const bool nullsFirst = term.nullsFirst.value_or(term.descending);
        out.sql += std::string(term.descending ? " DESC" : " ASC") + (nullsFirst ? " NULLS FIRST" : " NULLS LAST");
    }
    return out;
}
