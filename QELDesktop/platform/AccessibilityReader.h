#pragma once

#include "platform/Clock.h"
#include "platform/SerialQueue.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One node of another application's accessibility tree. Opaque: only the
// reader that handed it out can look inside.
class AccessibilityElement {
public:
    virtual ~AccessibilityElement() = default;
};
using AXElement = std::shared_ptr<const AccessibilityElement>;

// The attributes the sensing layer reads. Roles come back in one vocabulary
// whatever the toolkit: "AXWindow", "AXWebArea", "AXTextField",
// "AXTextArea", "AXComboBox", "AXSecureTextField", "AXStaticText",
// "AXHeading", "AXLink", "AXImage", "AXTerminal", else "AXGroup". A node
// whose attributes mark a secret input has the subrole "AXSecureTextField".
enum class AXAttribute { role, subrole, title, description, value, identifier, placeholder, document };

// Reads other applications' accessibility trees (windows, focused element,
// texts). Every element call runs on `queue()`, one at a time; each message
// to an application gives up after a quarter of a second and then reads as
// absent. Failures of any kind (no bus, dead process, wrong type) read as
// absent; nothing throws.
class AccessibilityReader {
public:
    virtual ~AccessibilityReader() = default;

    // Element reads are allowed here: the accessibility bus answers and is
    // switched on. Any thread.
    virtual bool available() const = 0;
    // Switches the accessibility bus on for the whole session, so programs
    // started from now on publish their trees. Only on the user's yes.
    // Answers whether the bus took it. Any thread.
    virtual bool enable() = 0;

    // The one queue every call below runs on.
    virtual SerialQueue& queue() = 0;
    // Runs `work` on `queue()` and waits for it at most `limit`. False when
    // it did not finish in time; it may still run later, so it must own
    // what it touches.
    virtual bool runAndWait(std::function<void()> work, Seconds limit) = 0;

    // ---- On queue() only.

    // The application with this process id; null when it publishes no tree.
    virtual AXElement application(std::int32_t pid) = 0;
    // The application's active window and its focused element.
    virtual AXElement focusedWindow(const AXElement& application) = 0;
    virtual AXElement focusedElement(const AXElement& application) = 0;
    virtual std::optional<std::string> string(const AXElement& element, AXAttribute attribute) = 0;
    // In document order.
    virtual std::vector<AXElement> children(const AXElement& element) = 0;

    // The program file the process runs, none when it cannot be told.
    virtual std::optional<std::filesystem::path> executable(std::int32_t pid) = 0;
};
