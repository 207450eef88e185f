/*
 * Keeps every posted item and timer as a shared Entry in one mutex-guarded list, with a virtual
 * monotonic time that moves only inside advanceBy. post, after and every append entries stamped
 * with a due time and a rising sequence number. The returned timer handle shares its entry, so
 * dropping the handle marks the entry cancelled. advanceBy repeatedly picks the earliest due entry
 * up to its target, moves time there and runs that entry's work outside the lock. The wall clock
 * is the monotonic time plus an offset from a fixed start; setWallTime and shiftWall change only
 * that offset, never the timers.
 */
#include "TestMainQueue.h"

#include <algorithm>
#include <optional>

using namespace std::chrono;

// One scheduled item, shared between the queue's list and its timer handle: sequence breaks ties
// between equal due times, repeat is set only by every(), and an empty work marks a one-shot that
// has already run.
struct TestMainQueue::Entry {
    Seconds due;
    std::uint64_t sequence;
    std::optional<Seconds> repeat;
    Work work;
    bool cancelled = false;
};

namespace {

// 2026-01-01T09:00:00Z: a fixed start so tests never depend on today.
constexpr auto kWallStart = sys_days{year{2026} / January / 1} + hours{9};

// Handle for one entry: destroying it cancels the entry, which advanceBy then drops on its next
// pass; it is pending until cancelled or, for a one-shot, until run.
class ManualTimer final : public ScheduledTimer {
public:
    explicit ManualTimer(std::shared_ptr<TestMainQueue::Entry> entry) : entry_(std::move(entry)) {}
    ~ManualTimer() override;
    bool pending() const override;

private:
    std::shared_ptr<TestMainQueue::Entry> entry_;
};

} // namespace

ManualTimer::~ManualTimer() { entry_->cancelled = true; }
bool ManualTimer::pending() const { return !entry_->cancelled && entry_->work != nullptr; }

TestMainQueue::TestMainQueue() = default;

// Marks every entry cancelled, so handles that outlive the queue report not pending; each entry
// stays alive through its handle's shared pointer.
TestMainQueue::~TestMainQueue()
{
    std::lock_guard lock(mutex_);
    for (auto& e : entries_) e->cancelled = true;
}

// Posted work is due at the current time, so the next runUntilIdle runs it, after any entry with a
// lower sequence due at the same time.
void TestMainQueue::post(Work work)
{
    std::lock_guard lock(mutex_);
    entries_.push_back(std::make_shared<Entry>(Entry{mono_, nextSequence_++, std::nullopt, std::move(work)}));
}

TimerHandle TestMainQueue::after(Seconds delay, Work work) { return schedule(delay, std::nullopt, std::move(work)); }

TimerHandle TestMainQueue::every(Seconds interval, Work work) { return schedule(interval, interval, std::move(work)); }

TimerHandle TestMainQueue::schedule(Seconds delay, std::optional<Seconds> repeat, Work work)
{
    std::lock_guard lock(mutex_);
    // A negative delay is clamped to zero, so nothing falls due before the present: at mono 10 s,
    // after(-3 s) is due at 10 s.
    auto entry = std::make_shared<Entry>(Entry{mono_ + std::max(delay, Seconds(0)), nextSequence_++, repeat, std::move(work)});
    entries_.push_back(entry);
    return TimerHandle(std::make_unique<ManualTimer>(entry));
}

WallTime TestMainQueue::now() const
{
    std::lock_guard lock(mutex_);
    // Wall time is the fixed start plus monotonic time plus the offset; with offset 0 and 90 s
    // advanced, it reads the start plus 90 s.
    return time_point_cast<system_clock::duration>(kWallStart + duration_cast<system_clock::duration>(mono_ + wallOffset_));
}

MonoTime TestMainQueue::uptime() const
{
    std::lock_guard lock(mutex_);
    // Starts well after zero, as a machine's uptime does.
    return MonoTime(duration_cast<steady_clock::duration>(hours(1) + mono_));
}

void TestMainQueue::setWallTime(WallTime wall)
{
    std::lock_guard lock(mutex_);
    // The offset is stored relative to the current monotonic time, so now() returns exactly `wall`
    // at once and then moves with later advances: wall = start + 100 s at mono 40 s gives offset
    // 60 s.
    wallOffset_ = duration_cast<Seconds>(wall - kWallStart) - mono_;
}

void TestMainQueue::shiftWall(Seconds delta)
{
    std::lock_guard lock(mutex_);
    wallOffset_ += delta;
}

std::size_t TestMainQueue::pendingCount() const
{
    std::lock_guard lock(mutex_);
    // Counts entries neither cancelled nor spent; a repeating timer counts once however many times
    // it has run.
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->cancelled && e->work; }));
}

void TestMainQueue::advanceBy(Seconds delta)
{
    // Negative deltas are clamped so time never moves back; the target is fixed here, so work
    // added while running still runs only if it is due by this target.
    const Seconds target = [&] {
        std::lock_guard lock(mutex_);
        return mono_ + std::max(delta, Seconds(0));
    }();
    for (;;) {
        std::shared_ptr<Entry> next;
        Work ready;
        {
            std::lock_guard lock(mutex_);
            std::erase_if(entries_, [](const auto& e) { return e->cancelled || !e->work; });
            for (const auto& e : entries_) {
                if (e->due > target) continue;
                // Earliest due time wins; equal due times go to the lower sequence, meaning the
                // order in which entries were scheduled or last re-armed.
                if (!next || e->due < next->due || (e->due == next->due && e->sequence < next->sequence)) next = e;
            }
            if (!next) {
                mono_ = target;
                return;
            }
            // Time jumps to the chosen entry's due time but never goes backwards.
            mono_ = std::max(mono_, next->due);
            Work work;
            if (next->repeat) {
                // A repeating entry is re-armed one interval later, never less than a nanosecond
                // so a zero interval still moves forward. It gets a fresh sequence and its work is
                // copied, not moved. Example: every(5 s) with advanceBy(12 s) runs at 5 s and 10 s
                // and is left due at 15 s.
                next->due += std::max(*next->repeat, Seconds(1e-9));
                next->sequence = nextSequence_++;
                work = next->work;
            } else {
                // A one-shot's work is moved out and the entry emptied, which pending() and the
                // next erase treat as done.
                work = std::move(next->work);
                next->work = nullptr;
            }
            ready = std::move(work);
        }
        // Run outside the lock: the work may cancel its own timer, schedule
        // more or post from another thread.
        ready();
    }
}
