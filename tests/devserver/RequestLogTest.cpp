#include "http/RequestLog.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Lets the thread's event loop go idle once, as a server between requests.
void idle()
{
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

TEST(RequestLogTest, LinesWaitForAnIdleLoopOrAFullBufferAndComeOutWholeInOrder)
{
    RequestLog log(std::chrono::hours(1)); // here only an idle loop or a full buffer writes, never a line's age
    testing::internal::CaptureStderr();
    log.line("GET /health 200 0.1 ms");
    log.line("a forged\n[devserver] line");
    const std::string busy = testing::internal::GetCapturedStderr();
    EXPECT_EQ(busy, "") << "nothing is written while requests are being answered";

    testing::internal::CaptureStderr();
    idle();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[devserver] GET /health 200 0.1 ms\n[devserver] a forged\\x0a[devserver] line\n");

    testing::internal::CaptureStderr();
    const std::string request(100, 'x');
    std::size_t lines = 0;
    for (std::size_t bytes = 0; bytes < RequestLog::kFlushBytes; bytes += request.size() + 13, ++lines) log.line(request);
    const std::string full = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(full.begin(), full.end(), '\n'), static_cast<std::ptrdiff_t>(lines)) << "a full buffer is written without waiting";
}
