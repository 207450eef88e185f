#include "sensing/FocusEvents.h"

void FocusEvents::start(std::function<void()> onChange)
{
    onChange_ = std::move(onChange);
    activated_ = apps_.onActivated([this](const std::optional<AppInstance>&) { appActivated(); });
    attach();
}

void FocusEvents::stop()
{
    activated_.reset();
    pending_.cancel();
    detach();
    onChange_ = nullptr;
}

void FocusEvents::appActivated()
{
    attach();
    fire();
}

void FocusEvents::attach()
{
    detach();
    if (!trust_.isTrusted()) return; // only activations are seen
    const auto front = apps_.frontmost();
    if (!front || front->pid < 1) return;
    windowChanged_ = apps_.onWindowChanged([this] { fire(); });
}

void FocusEvents::fire()
{
    pending_ = queue_.after(kDebounce, [this] {
        if (onChange_) {
            auto callback = onChange_; // the callback may stop or restart us
            callback();
        }
    });
}
