#include "platform/X11EventThread.h"

#include "platform/X11Desktop.h"

#include <algorithm>
#include <utility>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

struct X11Watcher {
    std::uint64_t id = 0;
    X11EventThread::SetUp setUp;
    X11EventThread::Batch batch;
    bool setUpDone = false;
};

} // namespace

struct X11EventThread::Shared {
    // Held over the list and while any watcher's code runs, so removing a
    // watcher waits for a call of it in progress.
    std::mutex mutex;
    std::vector<X11Watcher> watchers;
    std::uint64_t nextId = 1;
};

X11EventThread::Watch::Watch(Watch&& other) noexcept : shared_(std::move(other.shared_)), id_(std::exchange(other.id_, 0)) {}

X11EventThread::Watch& X11EventThread::Watch::operator=(Watch&& other) noexcept
{
    if (this != &other) {
        reset();
        shared_ = std::move(other.shared_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void X11EventThread::Watch::reset()
{
    if (shared_ && id_) {
        std::lock_guard lock(shared_->mutex);
        std::erase_if(shared_->watchers, [id = id_](const X11Watcher& w) { return w.id == id; });
    }
    shared_.reset();
    id_ = 0;
}

X11EventThread::X11EventThread() : shared_(std::make_shared<Shared>()) {}

X11EventThread::~X11EventThread()
{
    if (thread_.joinable()) {
        stopping_.store(true);
        wake();
        thread_.join();
    }
    own_.reset();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

X11EventThread::Watch X11EventThread::watch(SetUp setUp, Batch batch)
{
    std::lock_guard lock(shared_->mutex);
    if (!thread_.joinable()) {
        wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wakeFd_ < 0) return {};
        thread_ = std::thread([this] { run(); });
    }
    const auto id = shared_->nextId++;
    shared_->watchers.push_back({id, std::move(setUp), std::move(batch)});
    wake();
    return Watch(shared_, id);
}

bool X11EventThread::start(SetUp setUp, Batch batch)
{
    if (own_) return true;
    own_ = watch(std::move(setUp), std::move(batch));
    return static_cast<bool>(own_);
}

void X11EventThread::wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
}

void X11EventThread::run()
{
    auto desktop = X11Desktop::connect();
    if (!desktop) return;
    auto* c = desktop->connection();
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    bool waitedForReplies = false;
    while (!xcb_connection_has_error(c) && !stopping_.load()) {
        {
            // Watchers new since the last round set up before they hear of
            // events; their replies may have queued some.
            std::lock_guard lock(shared_->mutex);
            for (auto& w : shared_->watchers) {
                if (w.setUpDone) continue;
                w.setUpDone = true;
                waitedForReplies = true;
                if (!w.setUp(*desktop)) w.batch = nullptr;
            }
            std::erase_if(shared_->watchers, [](const X11Watcher& w) { return !w.batch; });
        }
        std::vector<std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>> owned;
        Events events;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) { // errors about vanished windows land here too
            owned.emplace_back(event, &std::free);
            events.push_back(event);
        }
        if (!events.empty() || waitedForReplies) {
            waitedForReplies = false;
            std::lock_guard lock(shared_->mutex);
            for (auto& w : shared_->watchers) {
                if (w.setUpDone && w.batch(*desktop, events)) waitedForReplies = true;
            }
            if (waitedForReplies) continue;
        }
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto read = ::read(wakeFd_, &count, sizeof count);
        }
    }
}
