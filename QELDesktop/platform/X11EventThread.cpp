#include "platform/X11EventThread.h"

#include "platform/X11Desktop.h"

#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

X11EventThread::~X11EventThread()
{
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(stopFd_, &one, sizeof one);
        thread_.join();
    }
    if (stopFd_ >= 0) ::close(stopFd_);
}

bool X11EventThread::start(SetUp setUp, Batch batch)
{
    if (thread_.joinable()) return true;
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd_ < 0) return false;
    thread_ = std::thread([this, setUp = std::move(setUp), batch = std::move(batch)] { run(setUp, batch); });
    return true;
}

void X11EventThread::run(const SetUp& setUp, const Batch& batch)
{
    auto desktop = X11Desktop::connect();
    if (!desktop || !setUp(*desktop)) return;
    auto* c = desktop->connection();
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {stopFd_, POLLIN, 0}};
    bool waitedForReplies = false;
    while (!xcb_connection_has_error(c)) {
        std::vector<std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>> owned;
        Events events;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) { // errors about vanished windows land here too
            owned.emplace_back(event, &std::free);
            events.push_back(event);
        }
        if (!events.empty() || waitedForReplies) {
            waitedForReplies = batch(*desktop, events);
            if (waitedForReplies) continue;
        }
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
        if (fds[1].revents & POLLIN) break;
    }
}
