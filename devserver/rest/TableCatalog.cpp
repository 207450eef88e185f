/*
 * Declares the fixed catalog of tables the REST layer serves and answers lookups into it. build()
 * assembles each TableSpec from column helpers whose names carry the write flags, then switches on
 * that table's methods. all() builds the list once, on first use, in a function-local static and
 * hands out the same vector afterwards. Pointers from find() and TableSpec::column therefore stay
 * valid for the life of the program. Both lookups are linear scans by exact name.
 */
#include "rest/TableCatalog.h"

namespace {

using T = ColumnType;
using K = ColumnSpec::JsonKind;

// The helpers fill ColumnSpec in field order: name, type, insertable, updatable, required,
// jsonKind. col is read-only, ins insert-only, req insert-only and required, upd update-only, and
// both insertable and updatable. The type defaults to text.
ColumnSpec col(std::string name, ColumnType type = T::text) { return ColumnSpec{std::move(name), type, false, false, false, K::any}; }
ColumnSpec ins(std::string name, ColumnType type = T::text) { return ColumnSpec{std::move(name), type, true, false, false, K::any}; }
ColumnSpec req(std::string name, ColumnType type = T::text) { return ColumnSpec{std::move(name), type, true, false, true, K::any}; }
ColumnSpec upd(std::string name, ColumnType type = T::text) { return ColumnSpec{std::move(name), type, false, true, false, K::any}; }
ColumnSpec both(std::string name, ColumnType type = T::text) { return ColumnSpec{std::move(name), type, true, true, false, K::any}; }
// Takes the spec by value and returns it with the JSON shape set, so it wraps any helper, as in
// shaped(upd("data", T::json), K::object).
ColumnSpec shaped(ColumnSpec def, K kind)
{
    def.jsonKind = kind;
    return def;
}

std::vector<TableSpec> build()
{
    std::vector<TableSpec> tables;

    // Clients may only update status, priority, data and moves. post keeps its default of false,
    // so REST cannot insert here; CommitmentStore::insert writes these rows directly.
    TableSpec commitments{"commitments",
        {col("id"), col("user_id"), upd("status"), upd("priority"), shaped(upd("data", T::json), K::object),
            shaped(upd("moves", T::json), K::steps), col("created_at", T::timestamp), col("updated_at", T::timestamp)},
        "user_id", {"id"}};
    // One chained assignment opens PATCH, DELETE and realtime; GET is already open by default.
    commitments.patch = commitments.remove = commitments.realtime = true;
    tables.push_back(commitments);

    // Every column is read-only, so sessions can be read and deleted over REST but never written.
    TableSpec sessions{"sessions",
        {col("id"), col("user_id"), col("commitment_id"), col("state"), col("mode"), col("planned_start", T::timestamp),
            col("planned_end", T::timestamp), col("owner_device"), shaped(col("data", T::json), K::object), col("created_at", T::timestamp),
            col("updated_at", T::timestamp)},
        "user_id", {"id"}};
    sessions.remove = sessions.realtime = true;
    tables.push_back(sessions);

    // POST is the only write. id, session_id, seq, device, event and at are required, while
    // user_id may be sent but need not be.
    TableSpec sessionEvents{"session_events",
        {req("id"), ins("user_id"), req("session_id"), req("seq", T::integer), req("device"), shaped(req("event", T::json), K::object),
            req("at", T::timestampMs), col("created_at", T::timestamp)},
        "user_id", {"id"}};
    sessionEvents.post = true;
    tables.push_back(sessionEvents);

    // Keyed by user_id alone, so there is one row per user; readable only, and its JSON columns
    // accept any shape.
    TableSpec sessionContext{"session_context",
        {col("user_id"), col("session_id"), col("restrict_list", T::json), col("allow_list", T::json), col("allow_terms", T::json),
            col("block_copy"), col("topic_sites", T::json), col("updated_at", T::timestamp)},
        "user_id", {"user_id"}};
    tables.push_back(sessionContext);

    // Rows are keyed by the pair (user_id, ext_id), so the same ext_id may repeat across users.
    TableSpec activity{"activity_events",
        {ins("user_id"), req("ext_id"), req("device"), req("started_at", T::timestamp), req("ended_at", T::timestamp), ins("app_bundle"),
            ins("app_name"), ins("window_title"), ins("category_hint"), ins("idle_ms", T::integer), ins("session_id"), ins("doc_title"),
            ins("typing_ms", T::integer), ins("chars_added", T::integer), col("created_at", T::timestamp), col("updated_at", T::timestamp)},
        "user_id", {"user_id", "ext_id"}};
    activity.post = true;
    // Names the start and end columns that the read bound described on TableSpec::Stretch uses.
    activity.stretch = TableSpec::Stretch{"started_at", "ended_at"};
    tables.push_back(activity);

    // Columns made with both can be set by a POST and changed by a later PATCH. The ins columns
    // are fixed once inserted.
    TableSpec drift{"drift_events",
        {ins("id"), ins("user_id"), ins("intent_label"), ins("app_bundle"), ins("app_name"), ins("detail"), ins("trigger_kind"),
            both("nudge_level", T::integer), ins("started_at", T::timestamp), both("ended_at", T::timestamp), both("duration_seconds", T::integer),
            both("resolution"), both("rescue"), ins("device"), ins("page_kind"), ins("catch_class"), col("created_at", T::timestamp),
            col("updated_at", T::timestamp)},
        "user_id", {"id"}};
    drift.post = drift.patch = drift.serverMadeId = true;
    tables.push_back(drift);

    // id is read-only while serverMadeId is set, so a client's POST cannot choose the id.
    TableSpec events{"events", {col("id"), ins("user_id"), req("name"), ins("props", T::json), col("at", T::timestamp)}, "user_id", {"id"}};
    events.post = events.serverMadeId = true;
    tables.push_back(events);

    // The owner column is id itself, so a profile belongs to the user it is keyed by. app_state is
    // read-only here and is written through ProfileState.
    TableSpec profiles{"profiles",
        {ins("id"), ins("display_name"), ins("tz_name"), ins("tz_offset_minutes", T::integer), ins("avatar_url"),
            shaped(col("app_state", T::json), K::object), col("created_at", T::timestamp), col("updated_at", T::timestamp)},
        "id", {"id"}};
    profiles.post = true;
    tables.push_back(profiles);

    // Keyed by (user_id, device), one row per device of a user.
    TableSpec presence{"device_presence",
        {ins("user_id"), req("device"), ins("online_at", T::timestamp), ins("left_at", T::timestamp), ins("live_block"),
            ins("active_at", T::timestamp), ins("app_version"), col("updated_at", T::timestamp)},
        "user_id", {"user_id", "device"}};
    presence.post = true;
    tables.push_back(presence);

    // No method besides the default GET is opened.
    TableSpec links{"device_links",
        {col("id"), col("user_id"), col("created_at", T::timestamp), col("expires_at", T::timestamp), col("consumed_at", T::timestamp)},
        "user_id", {"id"}};
    tables.push_back(links);

    // A PATCH may set only consumed_at and result.
    TableSpec remote{"remote_actions",
        {col("id"), col("user_id"), col("source"), col("kind"), col("commitment_id"), col("created_at", T::timestamp),
            upd("consumed_at", T::timestamp), upd("result")},
        "user_id", {"id"}};
    remote.patch = remote.realtime = true;
    tables.push_back(remote);

    // Readable and deletable only.
    TableSpec memory{"memory", {col("id"), col("user_id"), col("kind"), col("text"), col("created_at", T::timestamp)}, "user_id", {"id"}};
    memory.remove = true;
    tables.push_back(memory);

    TableSpec messages{"messages",
        {col("id"), col("user_id"), col("role"), col("text"), col("turn_id"), col("created_at", T::timestamp)}, "user_id", {"id"}};
    messages.remove = true;
    tables.push_back(messages);

    // Readable only, with changes sent on the realtime channel.
    TableSpec dumps{"day_dumps",
        {col("id"), col("user_id"), col("day_key"), col("record", T::json), col("updated_at", T::timestamp)}, "user_id", {"id"}};
    dumps.realtime = true;
    tables.push_back(dumps);

    return tables;
}

} // namespace

// Returns the first column with exactly this name, or nullptr. The pointer is into columns and
// lives as long as the spec.
const ColumnSpec* TableSpec::column(const std::string& wanted) const
{
    for (const auto& c : columns) {
        if (c.name == wanted) return &c;
    }
    return nullptr;
}

namespace TableCatalog {

const std::vector<TableSpec>& all()
{
    // The initialization of a function-local static is thread-safe in C++, and the vector is never
    // changed after it is built.
    static const std::vector<TableSpec> tables = build();
    return tables;
}

const TableSpec* find(const std::string& name)
{
    for (const auto& table : all()) {
        if (table.name == name) return &table;
    }
    return nullptr;
}

} // namespace TableCatalog
