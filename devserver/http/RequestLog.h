#pragma once

#include <QObject>
#include <chrono>
#include <string>
#include <string_view>

// The local backend's log lines ("[devserver] ..."), gathered and written to
// standard error together: when the server's thread is about to wait for
// more work, when kFlushBytes have gathered, or when the oldest line has
// waited kFlushAfter. A busy server thus makes one write for many requests,
// and an idle one writes each line as soon as its request is answered.
// Lives on the thread it is made on, which runs an event loop; what is left
// is written when it goes.
class RequestLog final : public QObject {
public:
    static constexpr std::size_t kFlushBytes = 32 * 1024;
    static constexpr std::chrono::milliseconds kFlushAfter{200};

    explicit RequestLog(std::chrono::milliseconds flushAfter = kFlushAfter);
    ~RequestLog() override;

    // Escaped as Log::line escapes it.
    void line(std::string_view message);
    void flush();

private:
    std::chrono::milliseconds flushAfter_;
    std::string pending_;
    std::chrono::steady_clock::time_point oldest_;
};
