#pragma once

#include "platform/NotificationCenter.h"

#include <algorithm>
#include <map>

// A notification centre played by the test: it answers at once, keeps
// pending requests by id (a new one replaces the old) and moves one to the
// shown list when the test calls deliver(). A permission prompt waits until
// the test calls answerPrompt().
class FakeNotificationCenter final : public NotificationCenter {
public:
    bool usable() const override { return isUsable; }
    void authorization(std::function<void(Authorization)> completion) override { completion(status); }
    void requestAuthorization(std::function<void(bool)> completion) override
    {
        ++prompts;
        prompt = std::move(completion);
    }
    void setCategories(std::vector<NotificationCategory> list) override { categories = std::move(list); }
    void add(NotificationRequest request) override
    {
        added.push_back(request);
        if (!request.trigger) {
            shown.push_back(request.id);
            return;
        }
        std::erase_if(pending, [&](const NotificationRequest& r) { return r.id == request.id; });
        pending.push_back(std::move(request));
    }
    void removePending(const std::vector<std::string>& ids) override
    {
        removedPending.push_back(ids);
        std::erase_if(pending, [&](const NotificationRequest& r) { return std::ranges::count(ids, r.id) > 0; });
    }
    void removeDelivered(const std::vector<std::string>& ids) override
    {
        removedDelivered.push_back(ids);
        std::erase_if(shown, [&](const std::string& id) { return std::ranges::count(ids, id) > 0; });
    }
    void pendingIds(std::function<void(std::vector<std::string>)> completion) override
    {
        std::vector<std::string> ids;
        for (const auto& r : pending) ids.push_back(r.id);
        completion(ids);
    }
    void deliveredIds(std::function<void(std::vector<std::string>)> completion) override { completion(shown); }

    void answerPrompt(bool granted)
    {
        status = granted ? Authorization::authorized : Authorization::denied;
        auto completion = std::move(prompt);
        prompt = nullptr;
        if (completion) completion(granted);
    }
    // A pending request comes due and shows.
    void deliver(const std::string& id)
    {
        std::erase_if(pending, [&](const NotificationRequest& r) { return r.id == id; });
        shown.push_back(id);
    }
    void respond(const std::string& id, const std::string& action, const std::string& token = {})
    {
        notifyResponse({id, action, token});
    }

    bool isUsable = true;
    Authorization status = Authorization::authorized;
    int prompts = 0;
    std::function<void(bool)> prompt;
    std::vector<NotificationCategory> categories;
    std::vector<NotificationRequest> added;   // every add, in order
    std::vector<NotificationRequest> pending; // by id, in the order added
    std::vector<std::string> shown;           // ids of shown notifications
    std::vector<std::vector<std::string>> removedPending;
    std::vector<std::vector<std::string>> removedDelivered;
};
