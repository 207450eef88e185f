/*
 * Gathers formatted log lines and writes them in one call: line() appends and flushes by size or
 * age, and the dispatcher's aboutToBlock signal flushes the rest before the thread waits.
 */
#include "http/RequestLog.h"

#include "platform/Log.h"

#include <QAbstractEventDispatcher>
#include <QThread>

RequestLog::RequestLog(std::chrono::milliseconds flushAfter) : flushAfter_(flushAfter)
{
    if (auto* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &RequestLog::flush);
}

RequestLog::~RequestLog() { flush(); }

void RequestLog::line(std::string_view message)
{
    const auto now = std::chrono::steady_clock::now();
    // The age counts from the first line of the current batch.
    if (pending_.empty()) oldest_ = now;
    pending_ += Log::format("devserver", message);
    if (pending_.size() >= kFlushBytes || now - oldest_ >= flushAfter_) flush();
}

void RequestLog::flush()
{
    if (pending_.empty()) return;
    Log::write(pending_);
    pending_.clear();
}
