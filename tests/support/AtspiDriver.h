#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <sys/types.h>
#include <vector>

typedef struct _AtspiAccessible AtspiAccessible;

// Drives another program's window over the accessibility bus, as a screen
// reader would: finds its widgets by role and name (or description), reads
// their text, presses them and types into them. The program must publish
// its tree (Qt does with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1). Waits are
// bounded polls; every call runs on the caller's thread.
class AtspiDriver {
public:
    // One widget, held for as long as the value lives.
    struct Widget {
        std::shared_ptr<AtspiAccessible> node;
        std::string role;        // "push button", "label", "menu item", ...
        std::string name;        // for a label, its text
        std::string description; // the accessible description
    };
    using Match = std::function<bool(const Widget&)>;

    // The application of process `pid`, once it shows on the bus within
    // `seconds`.
    static std::optional<AtspiDriver> forProcess(pid_t pid, double seconds);

    static Match byRoleAndName(std::string role, std::string name);
    static Match byRoleAndDescription(std::string role, std::string description);

    // The first widget that matches, searched depth first, within `seconds`.
    std::optional<Widget> find(const Match& match, double seconds) const;
    std::vector<Widget> all(const Match& match) const;
    // The widget's text as it stands now: its text when it has the text
    // interface, else its name.
    static std::string read(const Widget& widget);
    // Whether it is on screen now (a hidden widget stays in the tree).
    static bool showing(const Widget& widget);
    // Whether it holds the keyboard focus now.
    static bool focused(const Widget& widget);
    // Its first action ("press", "click", "toggle" ...); false when it has none.
    static bool press(const Widget& widget);
    // Its action named `name` ("Start"); false when it has none by that name.
    static bool act(const Widget& widget, const std::string& name);
    static std::vector<std::string> actionNames(const Widget& widget);
    // Replaces the text of an editable widget.
    static bool type(const Widget& widget, const std::string& text);
    // The centre of the widget on the screen, for a pointer that must
    // click it (a widget that offers no action); none without a place.
    static std::optional<std::pair<int, int>> centre(const Widget& widget);
    struct Extents {
        int x = 0, y = 0, width = 0, height = 0;
    };
    // Where the widget lies on the screen; none without a place.
    static std::optional<Extents> extents(const Widget& widget);

private:
    explicit AtspiDriver(std::shared_ptr<AtspiAccessible> application) : application_(std::move(application)) {}
    std::shared_ptr<AtspiAccessible> application_;
};
