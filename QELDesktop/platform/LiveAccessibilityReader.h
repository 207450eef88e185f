#pragma once

#include "platform/AccessibilityReader.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

typedef struct _GMainContext GMainContext;

// AT-SPI2 through libatspi, which is not thread-safe: every element call
// runs on one thread of this reader's own, with its own GLib main context,
// and each message gives up after 250 ms. Destruction finishes the item
// that is running, drops the rest and joins the thread.
class LiveAccessibilityReader final : public AccessibilityReader, private SerialQueue {
public:
    LiveAccessibilityReader();
    ~LiveAccessibilityReader() override;

    bool available() const override;
    bool enable() override;
    SerialQueue& queue() override { return *this; }
    bool runAndWait(std::function<void()> work, Seconds limit) override;

    AXElement application(std::int32_t pid) override;
    AXElement focusedWindow(const AXElement& application) override;
    AXElement focusedElement(const AXElement& application) override;
    std::optional<std::string> string(const AXElement& element, AXAttribute attribute) override;
    std::vector<AXElement> children(const AXElement& element) override;
    std::optional<std::filesystem::path> executable(std::int32_t pid) override;

private:
    void async(std::function<void()> work) override;
    void run();
    void drain();
    bool ensureConnected();

    GMainContext* context_ = nullptr;
    std::mutex mutex_;
    std::deque<std::function<void()>> items_;
    bool stopping_ = false;
    bool draining_ = false;        // reader thread only
    bool connected_ = false;       // reader thread only
    std::thread thread_; // last: starts after the rest is ready
};
