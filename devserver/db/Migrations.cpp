/*
 * Holds the schema as an ordered list of SQL steps and brings a database up to date by running
 * every step past the count kept in SQLite's user_version. Each step and its version bump share
 * one transaction, so a failed step leaves the file at the last finished step and the next run
 * starts there. A fresh file is at version 0 and runs every step, ending at latest(). A file
 * already at or past latest() is left as it is.
 */
#include "db/Migrations.h"

#include "db/Database.h"

#include <string>
#include <vector>

namespace {

// Times are integer milliseconds since 1970 (UTC); JSON documents are text.
// Never edit a step once it has shipped: add a new one.
const std::vector<std::string>& steps()
{
    // A step's position in the list is its version: running the step at index i sets user_version
    // to i + 1, so a file at version 3 next runs the pickups step at index 3. Each step goes to
    // exec, so it may hold several ';'-separated statements. The session_events rebuild copies
    // rows into a table keyed by (user_id, id), drops the old table and renames the new one, then
    // recreates its index, because the old index went with the dropped table. The pickups trigger
    // changes only rows still 'armed', so asks already in another state keep it.
    static const std::vector<std::string> all = {
        // 1: accounts, every table of the wire, and the private tables of the
        // session, plan, witness, pairing and storage functions.
        R"sql(
CREATE TABLE users (
  id TEXT PRIMARY KEY,
  email TEXT UNIQUE,
  apple_sub TEXT UNIQUE,
  created_at INTEGER NOT NULL,
  onboarded_at INTEGER
);
CREATE TABLE auth_sessions (
  family TEXT PRIMARY KEY,
  user_id TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  revoked_at INTEGER
);
CREATE INDEX auth_sessions_user ON auth_sessions(user_id);
CREATE TABLE refresh_tokens (
  token_hash TEXT PRIMARY KEY,
  family TEXT NOT NULL,
  user_id TEXT NOT NULL,
  parent_hash TEXT,
  issued_at INTEGER NOT NULL,
  rotated_at INTEGER,
  revoked_at INTEGER
);
CREATE INDEX refresh_tokens_parent ON refresh_tokens(parent_hash);
CREATE INDEX refresh_tokens_family ON refresh_tokens(family);
CREATE TABLE otp_codes (
  email TEXT PRIMARY KEY,
  code_hash TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  used_at INTEGER
);
CREATE TABLE profiles (
  id TEXT PRIMARY KEY,
  display_name TEXT,
  tz_name TEXT,
  tz_offset_minutes INTEGER,
  avatar_url TEXT,
  app_state TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(app_state) AND json_type(app_state) = 'object'),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE commitments (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL,
  status TEXT,
  priority TEXT,
  data TEXT NOT NULL CHECK (json_valid(data) AND json_type(data) = 'object'),
  moves TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(moves) AND json_type(moves) = 'array'),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX commitments_user ON commitments(user_id, updated_at);
CREATE TABLE sessions (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL,
  commitment_id TEXT,
  state TEXT NOT NULL,
  mode TEXT NOT NULL,
  planned_start INTEGER,
  planned_end INTEGER,
  owner_device TEXT NOT NULL,
  data TEXT NOT NULL CHECK (json_valid(data) AND json_type(data) = 'object'),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX sessions_user_state ON sessions(user_id, state, updated_at);
CREATE TABLE session_events (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL,
  session_id TEXT NOT NULL,
  seq INTEGER NOT NULL,
  device TEXT NOT NULL,
  event TEXT NOT NULL CHECK (json_valid(event) AND json_type(event) = 'object'),
  at INTEGER NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX session_events_session ON session_events(session_id, at, seq);
CREATE TABLE session_context (
  user_id TEXT PRIMARY KEY,
  session_id TEXT,
  restrict_list TEXT CHECK (restrict_list IS NULL OR json_valid(restrict_list)),
  allow_list TEXT CHECK (allow_list IS NULL OR json_valid(allow_list)),
  allow_terms TEXT CHECK (allow_terms IS NULL OR json_valid(allow_terms)),
  block_copy TEXT,
  topic_sites TEXT CHECK (topic_sites IS NULL OR json_valid(topic_sites)),
  updated_at INTEGER NOT NULL
);
CREATE TABLE activity_events (
  user_id TEXT NOT NULL,
  ext_id TEXT NOT NULL,
  device TEXT NOT NULL,
  started_at INTEGER NOT NULL,
  ended_at INTEGER NOT NULL,
  app_bundle TEXT,
  app_name TEXT,
  window_title TEXT,
  category_hint TEXT,
  idle_ms INTEGER,
  session_id TEXT,
  doc_title TEXT,
  typing_ms INTEGER,
  chars_added INTEGER,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, ext_id)
);
CREATE INDEX activity_session ON activity_events(user_id, session_id, started_at);
CREATE INDEX activity_time ON activity_events(user_id, started_at);
CREATE TABLE drift_events (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL,
  intent_label TEXT,
  app_bundle TEXT,
  app_name TEXT,
  detail TEXT,
  trigger_kind TEXT,
  nudge_level INTEGER NOT NULL DEFAULT 0,
  started_at INTEGER,
  ended_at INTEGER,
  duration_seconds INTEGER,
  resolution TEXT,
  rescue TEXT,
  device TEXT,
  page_kind TEXT,
  catch_class TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX drift_user_start ON drift_events(user_id, started_at);
CREATE TABLE events (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL,
  name TEXT NOT NULL,
  props TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(props)),
  at INTEGER NOT NULL
);
CREATE INDEX events_user_name ON events(user_id, name, at);
CREATE TABLE device_presence (
  user_id TEXT NOT NULL,
  device TEXT NOT NULL,
  online_at INTEGER,
  left_at INTEGER,
  live_block TEXT,
  active_at INTEGER,
  app_version TEXT,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, device)
);
CREATE TABLE device_links (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL,
  code_hash TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  consumed_at INTEGER,
  consumed_family TEXT,
  revoked_at INTEGER
);
CREATE INDEX device_links_code ON device_links(code_hash);
CREATE INDEX device_links_user ON device_links(user_id);
CREATE TABLE remote_actions (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL,
  source TEXT NOT NULL,
  kind TEXT NOT NULL,
  commitment_id TEXT,
  created_at INTEGER NOT NULL,
  consumed_at INTEGER,
  result TEXT
);
CREATE INDEX remote_actions_user ON remote_actions(user_id);
CREATE TABLE memory (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL,
  kind TEXT,
  text TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX memory_user ON memory(user_id, created_at);
CREATE TABLE messages (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL,
  role TEXT NOT NULL,
  text TEXT NOT NULL,
  turn_id TEXT,
  created_at INTEGER NOT NULL
);
CREATE INDEX messages_user ON messages(user_id, created_at);
CREATE TABLE day_dumps (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL,
  day_key TEXT NOT NULL,
  record TEXT NOT NULL CHECK (json_valid(record)),
  updated_at INTEGER NOT NULL,
  UNIQUE (user_id, day_key)
);
CREATE TABLE witness_links (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL,
  name TEXT NOT NULL,
  status TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX witness_links_user ON witness_links(user_id, created_at);
CREATE TABLE work_allows (
  user_id TEXT NOT NULL,
  subject TEXT NOT NULL,
  work_type TEXT NOT NULL,
  allowed INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, subject, work_type)
);
CREATE TABLE session_reads (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL,
  session_id TEXT NOT NULL,
  body TEXT NOT NULL CHECK (json_valid(body)),
  created_at INTEGER NOT NULL
);
CREATE INDEX session_reads_user ON session_reads(user_id);
CREATE TABLE storage_objects (
  bucket TEXT NOT NULL,
  path TEXT NOT NULL,
  owner TEXT,
  content_type TEXT NOT NULL,
  bytes BLOB NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (bucket, path)
);
CREATE INDEX storage_objects_owner ON storage_objects(owner);
)sql",
        // The records of shaping conversations, one row per record sent.
        R"sql(
CREATE TABLE shaping_records (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL,
  day_key TEXT NOT NULL,
  payload TEXT NOT NULL CHECK (json_valid(payload)),
  created_at INTEGER NOT NULL
);
CREATE INDEX shaping_records_user ON shaping_records(user_id, day_key);
)sql",
        // Session event ids are unique per user, so one user's ids neither
        // collide with nor reveal another's.
        R"sql(
CREATE TABLE session_events_per_user (
  id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  session_id TEXT NOT NULL,
  seq INTEGER NOT NULL,
  device TEXT NOT NULL,
  event TEXT NOT NULL CHECK (json_valid(event) AND json_type(event) = 'object'),
  at INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, id)
);
INSERT INTO session_events_per_user (id, user_id, session_id, seq, device, event, at, created_at)
  SELECT id, user_id, session_id, seq, device, event, at, created_at FROM session_events;
DROP TABLE session_events;
ALTER TABLE session_events_per_user RENAME TO session_events;
CREATE INDEX session_events_session ON session_events(session_id, at, seq);
)sql",
        // Pick-up asks, one per user, commitment and day; a deleted
        // commitment's armed asks are withdrawn.
        R"sql(
CREATE TABLE pickups (
  user_id TEXT NOT NULL,
  commitment_id TEXT NOT NULL,
  day_key TEXT NOT NULL,
  state TEXT NOT NULL,
  fire_at TEXT,
  window_end TEXT,
  phone TEXT,
  remind TEXT,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, commitment_id, day_key)
);
CREATE TRIGGER pickups_withdraw_on_delete AFTER DELETE ON commitments BEGIN
  UPDATE pickups SET state = 'withdrawn' WHERE user_id = OLD.user_id AND commitment_id = OLD.id AND state = 'armed';
END;
)sql",
        // The user's always-allow list; declines are kept with allowed 0.
        R"sql(
CREATE TABLE always_allows (
  user_id TEXT NOT NULL,
  subject TEXT NOT NULL,
  browser INTEGER NOT NULL DEFAULT 0,
  allowed INTEGER NOT NULL,
  bundle TEXT,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, subject)
);
)sql",
        // What each act of a coach turn came to, once per user, turn and type.
        R"sql(
CREATE TABLE coach_results (
  user_id TEXT NOT NULL,
  turn_id TEXT NOT NULL,
  type TEXT NOT NULL,
  ok INTEGER NOT NULL,
  error TEXT,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, turn_id, type)
);
)sql",
        // The longest stretch of each user's activity in one index descent,
        // so a time-window read is bounded below as well as above.
        R"sql(
CREATE INDEX activity_length ON activity_events(user_id, (ended_at - started_at));
)sql",
        // The policies each user keeps from the recommendations they applied.
        R"sql(
CREATE TABLE policies (
  user_id TEXT NOT NULL,
  id TEXT NOT NULL,
  label TEXT NOT NULL,
  enabled INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, id)
);
)sql",
    };
    // Built once, on the first call, and returned by reference, so latest() and apply index the
    // same list without copying it.
    return all;
}

int currentVersion(Database& db)
{
    auto statement = db.prepare("PRAGMA user_version");
    return statement.step() ? static_cast<int>(statement.integer(0)) : 0;
}

} // namespace

namespace Migrations {

// Version N means the first N steps have run, so the latest version is the number of steps.
int latest() { return static_cast<int>(steps().size()); }

// Must run before anything reads or writes the tables these steps create.
void apply(Database& db)
{
    // The version is read once; the loop variable then tracks the steps applied in this call.
    // Example: a file at 6 runs the steps at indexes 6 and 7 and ends at 8.
    for (int version = currentVersion(db); version < latest(); ++version) {
        // If exec throws, this Transaction is destroyed uncommitted and everything is rolled back,
        // including the step's partial statements. The DbError then leaves apply, and later steps
        // do not run.
        Database::Transaction transaction(db);
        db.exec(steps()[static_cast<size_t>(version)]);
        // Written inside the same transaction as the step, so the version and the schema it counts
        // commit or roll back together. The value is an int taken from the loop, so putting it
        // into the text needs no binding.
        db.exec("PRAGMA user_version = " + std::to_string(version + 1));
        // Commits before the next step begins, so each finished step stays written even if a later
        // one fails. Once the commit has run, the destructor at the end of the scope does nothing.
        transaction.commit();
    }
}

} // namespace Migrations
