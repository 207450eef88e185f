/*
 * Drives an application through the AT-SPI C library, as tests/support/AtspiDriver.h describes.
 * Every accessible pointer received is wrapped by atspiHold in a shared_ptr that drops its
 * reference, and every returned string is copied and freed by atspiTake. forProcess polls the
 * desktop's children for the one with the wanted process id; find and all walk that application's
 * tree depth first, turning each child into a Widget of role, name and description and testing the
 * Match on it. The per-widget queries fetch one interface or state set, use it and release it;
 * waits poll every 100 ms until a steady-clock deadline.
 */
#include "AtspiDriver.h"

#include <algorithm>

#include <atspi/atspi.h>
#include <chrono>
#include <thread>

namespace {

std::shared_ptr<AtspiAccessible> atspiHold(AtspiAccessible* node)
{
    // A shared_ptr built from null still runs its deleter, hence the null check before the unref.
    return std::shared_ptr<AtspiAccessible>(node, [](AtspiAccessible* n) {
        if (n) g_object_unref(n);
    });
}

std::string atspiTake(gchar* text)
{
    // A null string becomes empty; g_free accepts null, so the copy is made before freeing in both
    // cases.
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

AtspiDriver::Widget atspiWidget(std::shared_ptr<AtspiAccessible> node)
{
    AtspiDriver::Widget widget;
    // The three strings are read before the node is moved into the widget.
    widget.role = atspiTake(atspi_accessible_get_role_name(node.get(), nullptr));
    widget.name = atspiTake(atspi_accessible_get_name(node.get(), nullptr));
    widget.description = atspiTake(atspi_accessible_get_description(node.get(), nullptr));
    widget.node = std::move(node);
    return widget;
}

// Depth first, bounded: a broken tree must not hang a test.
void atspiWalk(AtspiAccessible* node, const AtspiDriver::Match& match, std::vector<AtspiDriver::Widget>& out, bool firstOnly, int depth)
{
    // A tree deeper than 40 levels is cut off, and a search for one widget stops as soon as one is
    // found.
    if (depth > 40 || (firstOnly && !out.empty())) return;
    const gint count = atspi_accessible_get_child_count(node, nullptr);
    // At most 2000 children of any one node are looked at.
    for (gint i = 0; i < count && i < 2000; ++i) {
        auto child = atspiHold(atspi_accessible_get_child_at_index(node, i, nullptr));
        // A child the bus fails to return is skipped rather than ending the walk.
        if (!child) continue;
        auto widget = atspiWidget(child);
        // When every match is wanted, a matching widget's descendants are searched too, so both
        // can be returned.
        if (match(widget)) {
            out.push_back(widget);
            if (firstOnly) return;
        }
        atspiWalk(child.get(), match, out, firstOnly, depth + 1);
        // A match found deeper down ends this level's loop as well.
        if (firstOnly && !out.empty()) return;
    }
}

bool atspiWithin(double seconds, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        // done is tried before the deadline is checked, so even zero seconds gives it one try; the
        // result is whether the last try succeeded.
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

} // namespace

std::optional<AtspiDriver> AtspiDriver::forProcess(pid_t pid, double seconds)
{
    // atspi_init runs once per process, on the first call, through the static's initialisation.
    static const bool initialised = [] {
        atspi_init();
        return true;
    }();
    (void)initialised;
    std::shared_ptr<AtspiAccessible> found;
    atspiWithin(seconds, [&] {
        // The desktop is fetched again on every poll, so an application that joins the bus late is
        // still seen.
        auto desktop = atspiHold(atspi_get_desktop(0));
        if (!desktop) return false;
        const gint count = atspi_accessible_get_child_count(desktop.get(), nullptr);
        for (gint i = 0; i < count; ++i) {
            auto app = atspiHold(atspi_accessible_get_child_at_index(desktop.get(), i, nullptr));
            if (app && static_cast<pid_t>(atspi_accessible_get_process_id(app.get(), nullptr)) == pid) {
                found = app;
                return true;
            }
        }
        return false;
    });
    // No application with that process id within `seconds` gives nothing.
    if (!found) return std::nullopt;
    return AtspiDriver(found);
}

AtspiDriver::Match AtspiDriver::byRoleAndName(std::string role, std::string name)
{
    // The strings are moved into the lambda, so the Match owns its own copies.
    return [role = std::move(role), name = std::move(name)](const Widget& w) { return w.role == role && w.name == name; };
}

AtspiDriver::Match AtspiDriver::byRoleAndDescription(std::string role, std::string description)
{
    return [role = std::move(role), description = std::move(description)](const Widget& w) { return w.role == role && w.description == description; };
}

std::optional<AtspiDriver::Widget> AtspiDriver::find(const Match& match, double seconds) const
{
    std::optional<Widget> found;
    atspiWithin(seconds, [&] {
        std::vector<Widget> out;
        // Each poll walks again from the application root, so a widget that appears during the
        // wait is found; the first hit in depth-first order wins.
        atspiWalk(application_.get(), match, out, true, 0);
        if (out.empty()) return false;
        found = out.front();
        return true;
    });
    return found;
}

std::vector<AtspiDriver::Widget> AtspiDriver::all(const Match& match) const
{
    std::vector<Widget> out;
    // Unlike find this does not wait: it returns only what the tree holds now, possibly nothing.
    atspiWalk(application_.get(), match, out, false, 0);
    return out;
}

std::string AtspiDriver::read(const Widget& widget)
{
    // Reads characters 0 to the full count; a text interface that yields empty text falls back to
    // the name, as does a widget without one.
    if (AtspiText* text = atspi_accessible_get_text_iface(widget.node.get())) {
        const gint length = atspi_text_get_character_count(text, nullptr);
        std::string out = atspiTake(atspi_text_get_text(text, 0, length, nullptr));
        g_object_unref(text);
        if (!out.empty()) return out;
    }
    return atspiTake(atspi_accessible_get_name(widget.node.get(), nullptr));
}

bool AtspiDriver::showing(const Widget& widget)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(widget.node.get());
    if (!states) return false;
    const bool on = atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
    g_object_unref(states);
    return on;
}

bool AtspiDriver::focused(const Widget& widget)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(widget.node.get());
    if (!states) return false;
    const bool on = atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
    g_object_unref(states);
    return on;
}

bool AtspiDriver::press(const Widget& widget)
{
    AtspiAction* action = atspi_accessible_get_action_iface(widget.node.get());
    if (!action) return false;
    // Only action 0 is run; with no actions the && stops before do_action and the answer is false.
    const bool done = atspi_action_get_n_actions(action, nullptr) > 0 && atspi_action_do_action(action, 0, nullptr);
    g_object_unref(action);
    return done;
}

std::optional<std::pair<int, int>> AtspiDriver::centre(const Widget& widget)
{
    AtspiComponent* component = atspi_accessible_get_component_iface(widget.node.get());
    if (!component) return std::nullopt;
    AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr);
    // The extents are read before the component is released; the rectangle is then owned here and
    // freed below.
    g_object_unref(component);
    if (!rect) return std::nullopt;
    std::optional<std::pair<int, int>> out;
    // Integer halves: a widget at x 10 and 5 wide gives x 12. A zero or negative size gives no
    // centre.
    if (rect->width > 0 && rect->height > 0) out = std::pair{rect->x + rect->width / 2, rect->y + rect->height / 2};
    g_free(rect);
    return out;
}

std::optional<AtspiDriver::Extents> AtspiDriver::extents(const Widget& widget)
{
    AtspiComponent* component = atspi_accessible_get_component_iface(widget.node.get());
    if (!component) return std::nullopt;
    AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr);
    g_object_unref(component);
    if (!rect) return std::nullopt;
    std::optional<Extents> out;
    // Same rule as centre: a rectangle with no area gives no extents.
    if (rect->width > 0 && rect->height > 0) out = Extents{rect->x, rect->y, rect->width, rect->height};
    g_free(rect);
    return out;
}

std::vector<std::string> AtspiDriver::actionNames(const Widget& widget)
{
    std::vector<std::string> names;
    AtspiAction* action = atspi_accessible_get_action_iface(widget.node.get());
    if (!action) return names;
    const int count = atspi_action_get_n_actions(action, nullptr);
    for (int i = 0; i < count; ++i) {
        gchar* name = atspi_action_get_action_name(action, i, nullptr);
        // A missing name becomes empty, so each position in the list still matches its action
        // index.
        names.emplace_back(name ? name : "");
        g_free(name);
    }
    g_object_unref(action);
    return names;
}

bool AtspiDriver::act(const Widget& widget, const std::string& name)
{
    const auto names = actionNames(widget);
    // The name's position in the list is the index passed to do_action; the first of two actions
    // with the same name is the one run.
    const auto at = std::find(names.begin(), names.end(), name);
    if (at == names.end()) return false;
    // The interface is fetched again because actionNames released its own.
    AtspiAction* action = atspi_accessible_get_action_iface(widget.node.get());
    if (!action) return false;
    const bool done = atspi_action_do_action(action, static_cast<int>(at - names.begin()), nullptr);
    g_object_unref(action);
    return done;
}

bool AtspiDriver::type(const Widget& widget, const std::string& text)
{
    AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(widget.node.get());
    if (!editable) return false;
    // Replaces the whole contents rather than typing at the cursor.
    const bool done = atspi_editable_text_set_text_contents(editable, text.c_str(), nullptr);
    g_object_unref(editable);
    return done;
}
