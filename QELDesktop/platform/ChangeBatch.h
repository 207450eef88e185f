#pragma once

#include <functional>
#include <utility>

// Collects the changes of one operation of an observable model into a
// single announcement: a batch opened inside another announces nothing, and
// the outermost announces once as it closes. Main thread.
class ChangeBatch {
public:
    ChangeBatch(int& depth, std::function<void()> announce) : depth_(depth), announce_(std::move(announce)) { ++depth_; }
    ~ChangeBatch()
    {
        if (--depth_ == 0) announce_();
    }
    ChangeBatch(const ChangeBatch&) = delete;
    ChangeBatch& operator=(const ChangeBatch&) = delete;

private:
    int& depth_;
    std::function<void()> announce_;
};
