#pragma once

#include <functional>
#include <memory>
#include <vector>

// Keeps one observer registered; destroying it unsubscribes. Store it as a
// member of the observer so the subscription dies with it.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::shared_ptr<void> slot) : slot_(std::move(slot)) {}
    Subscription(Subscription&&) noexcept = default;
    Subscription& operator=(Subscription&&) noexcept = default;

    void reset() { slot_.reset(); }
    explicit operator bool() const { return slot_ != nullptr; }

private:
    std::shared_ptr<void> slot_;
};

// A list of observers on the main thread. notify() takes the list first and
// then calls, so an observer that subscribes or unsubscribes while being
// called cannot break the loop; one removed during a notify is not called.
template <typename... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;

    [[nodiscard]] Subscription subscribe(Handler handler)
    {
        auto slot = std::make_shared<Handler>(std::move(handler));
        slots_.push_back(slot);
        return Subscription(slot);
    }

    void notify(const Args&... args)
    {
        std::vector<std::weak_ptr<Handler>> current;
        current.swap(slots_);
        std::erase_if(current, [](const auto& weak) { return weak.expired(); });
        // Observers added while notifying land in slots_; keep both.
        current.insert(current.end(), slots_.begin(), slots_.end());
        slots_ = current;
        for (const auto& weak : current) {
            if (auto handler = weak.lock()) {
                (*handler)(args...);
            }
        }
    }

    bool empty() const
    {
        for (const auto& weak : slots_) {
            if (!weak.expired()) return false;
        }
        return true;
    }

private:
    std::vector<std::weak_ptr<Handler>> slots_;
};
