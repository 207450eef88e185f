/*
 * Wraps one ZelkorDid record, loading it once and saving it after every change, either through
 * given callbacks or bound to zelkordid.json in a SessionStore's folder. Each mutating call
 * changes record_ first and then hands the whole record to save_.
 */
#include "store/ZelkorDidLog.h"

#include "platform/RecordFile.h"
#include "store/SessionStore.h"

ZelkorDidLog::ZelkorDidLog(const Load& load, Save save, const Clock& clock)
    : record_(load().value_or(ZelkorDid{}))
    , save_(std::move(save))
    , clock_(clock)
{
}

ZelkorDidLog::ZelkorDidLog(std::shared_ptr<SessionStore> store, const Clock& clock)
    : ZelkorDidLog(
          [&store]() -> std::optional<ZelkorDid> {
              // Load runs only inside the delegated constructor, so capturing store by reference
              // is enough. An empty folder path skips the file in both callbacks.
              if (store->dir().empty()) return std::nullopt;
              return RecordFile::read<ZelkorDid>(store->dir() / "zelkordid.json");
          },
          [store, &clock](const ZelkorDid& record) {
              if (store->dir().empty()) return;
              RecordFile::write(store->dir() / "zelkordid.json", record, clock.now()); // failures are silent
          },
          clock)
{
}

void ZelkorDidLog::note(ZelkorDid::Kind kind, const std::optional<std::string>& detail, std::optional<WallTime> at)
{
    record_.note(kind, detail, at.value_or(clock_.now()));
    // Saves even when the record's note dropped the event.
    save_(record_);
}

void ZelkorDidLog::meet(const std::string& sessionId, std::optional<WallTime> startedAt)
{
    // Same id: no reset and no save.
    if (record_.sessionId == sessionId) return;
    record_ = ZelkorDid{sessionId, {}};
    record_.note(ZelkorDid::Kind::started, std::nullopt, startedAt.value_or(clock_.now()));
    save_(record_);
}

void ZelkorDidLog::clear()
{
    record_ = ZelkorDid{};
    save_(record_);
}
