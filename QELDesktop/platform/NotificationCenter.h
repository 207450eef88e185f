#pragma once

#include "platform/Signal.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// When a scheduled notification comes due: a date and a minute on the local
// clock (seconds are not kept, so it comes at the start of that minute).
struct NotificationTrigger {
    std::string day; // "yyyy-MM-dd"
    int minute = 0;  // hour × 60 + minute, 0 to 1439

    bool operator==(const NotificationTrigger&) const = default;
};

// One notification to show. A request with the id of a pending one replaces
// it; one with the id of a shown one replaces that on screen.
struct NotificationRequest {
    std::string id;
    std::string title;
    std::string body; // plain text
    std::optional<std::string> category;
    std::optional<NotificationTrigger> trigger; // none: show now

    bool operator==(const NotificationRequest&) const = default;
};

struct NotificationAction {
    std::string id;
    std::string title;
    bool foreground = false; // choosing it brings the program forward
};

// A set of buttons that notifications name by the category's id.
struct NotificationCategory {
    std::string id;
    std::vector<NotificationAction> actions;
};

// The user clicked a notification of ours or one of its buttons.
struct NotificationResponse {
    std::string id;     // the request's id
    std::string action; // an action of its category, or kDefaultAction for a click
    std::string activationToken; // lets the program take focus; empty when none came
};

// The desktop's notification centre. Main thread: every call, every
// completion and every response arrives there; completions may run before
// the call returns.
class NotificationCenter {
public:
    enum class Authorization { notDetermined, denied, authorized, provisional };

    // The action of a click on the notification itself.
    static constexpr const char* kDefaultAction = "default";

    virtual ~NotificationCenter() = default;

    // Whether this process can reach a notification centre at all.
    virtual bool usable() const = 0;

    virtual void authorization(std::function<void(Authorization)> completion) = 0;
    // Asks the user where the desktop has a prompt.
    virtual void requestAuthorization(std::function<void(bool granted)> completion) = 0;
    // Replaces every category.
    virtual void setCategories(std::vector<NotificationCategory> categories) = 0;
    virtual void add(NotificationRequest request) = 0;
    virtual void removePending(const std::vector<std::string>& ids) = 0;
    virtual void removeDelivered(const std::vector<std::string>& ids) = 0;
    virtual void pendingIds(std::function<void(std::vector<std::string>)> completion) = 0;
    virtual void deliveredIds(std::function<void(std::vector<std::string>)> completion) = 0;

    [[nodiscard]] Subscription onResponse(std::function<void(const NotificationResponse&)> handler)
    {
        return responses_.subscribe(std::move(handler));
    }

protected:
    void notifyResponse(const NotificationResponse& response) { responses_.notify(response); }

private:
    Signal<NotificationResponse> responses_;
};
