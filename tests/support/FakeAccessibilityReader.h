/*
 * An AccessibilityReader held in memory for tests. A Node is an element carrying attribute strings
 * and child nodes; `apps` maps a process id to an App whose root stands for the application and
 * whose focus fields the test points at nodes. The element queries (application, focusedWindow,
 * focusedElement, string and children) pass through spendOne, which counts `messages` and charges
 * `perMessage` through `spend` when set; executable, enable and queue do not. runAndWait runs the
 * work at once on the caller's thread unless `late` is set.
 */
#pragma once

#include "InlineSerialQueue.h"
#include "platform/AccessibilityReader.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// An accessibility tree in memory. Build nodes with `node(...)`, hang them
// under an application with `addApp`, and point its focus where a test
// needs it. Every message the reader answers is counted and, when
// `spend` is set, costs `perMessage` of test time, so time budgets can be
// tested on virtual time.
class FakeAccessibilityReader final : public AccessibilityReader {
public:
    // Derives from AccessibilityElement so a Node can be passed around as an AXElement and cast
    // back by this reader.
    struct Node final : AccessibilityElement {
        std::map<AXAttribute, std::string> strings;
        std::vector<std::shared_ptr<Node>> children;
    };
    using NodePtr = std::shared_ptr<Node>;

    struct App {
        // Every App gets its own empty root, so addApp alone gives an application the reader can
        // find.
        NodePtr root = std::make_shared<Node>();
        NodePtr focusedWindow;
        NodePtr focusedElement;
    };

    // The role is always set; the value attribute exists only when one is given.
    static NodePtr node(std::string role, std::optional<std::string> value = std::nullopt, std::vector<NodePtr> children = {})
    {
        auto n = std::make_shared<Node>();
        n->strings[AXAttribute::role] = std::move(role);
        if (value) n->strings[AXAttribute::value] = std::move(*value);
        n->children = std::move(children);
        return n;
    }
    // Returns the same node, so an extra attribute can be added inside a node(...) children list.
    static NodePtr with(NodePtr n, AXAttribute attribute, std::string value)
    {
        n->strings[attribute] = std::move(value);
        return n;
    }

    // Creates the App on first use of a pid and returns the same App on later calls.
    App& addApp(std::int32_t pid) { return apps[pid]; }

    bool available() const override { return enabled; }
    bool enable() override
    {
        enabled = true;
        return true;
    }
    SerialQueue& queue() override { return queue_; }
    bool runAndWait(std::function<void()> work, Seconds) override
    {
        // With `late` set the work never runs, as when a wait times out; the time limit is ignored
        // either way.
        if (late) return false;
        work();
        return true;
    }

    AXElement application(std::int32_t pid) override
    {
        spendOne();
        const auto it = apps.find(pid);
        // A pid with no App gives a null element.
        return it == apps.end() ? nullptr : it->second.root;
    }
    AXElement focusedWindow(const AXElement& application) override { return focus(application, &App::focusedWindow); }
    AXElement focusedElement(const AXElement& application) override { return focus(application, &App::focusedElement); }
    std::optional<std::string> string(const AXElement& element, AXAttribute attribute) override
    {
        spendOne();
        // Only reads of the value attribute are counted here, on top of the message count.
        if (attribute == AXAttribute::value) ++valueReads;
        // The element must be a Node built by this reader; any other element is cast to it
        // regardless.
        const auto& strings = static_cast<const Node&>(*element).strings;
        const auto it = strings.find(attribute);
        if (it == strings.end()) return std::nullopt;
        return it->second;
    }
    std::vector<AXElement> children(const AXElement& element) override
    {
        spendOne();
        const auto& node = static_cast<const Node&>(*element);
        return {node.children.begin(), node.children.end()};
    }
    std::optional<std::filesystem::path> executable(std::int32_t pid) override
    {
        const auto it = executables.find(pid);
        if (it == executables.end()) return std::nullopt;
        return it->second;
    }

    bool enabled = true;
    bool late = false; // runAndWait gives up without running the work
    std::map<std::int32_t, App> apps;
    std::map<std::int32_t, std::filesystem::path> executables;
    int messages = 0;
    int valueReads = 0;
    std::function<void(Seconds)> spend;
    Seconds perMessage{0};

private:
    void spendOne()
    {
        ++messages;
        if (spend) spend(perMessage);
    }
    // The application is found by comparing against each App's root; an element that is no App's
    // root gives null. `which` picks the focus field to return.
    AXElement focus(const AXElement& application, NodePtr App::*which)
    {
        spendOne();
        for (auto& [pid, app] : apps) {
            if (app.root == application) return app.*which;
        }
        return nullptr;
    }

    InlineSerialQueue queue_;
};
