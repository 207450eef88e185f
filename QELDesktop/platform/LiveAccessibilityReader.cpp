// libatspi first: GLib's headers use a name Qt's keywords take over.
#include <atspi/atspi.h>

#include "platform/LiveAccessibilityReader.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <memory>

namespace {

// The context of the reader that runs libatspi now. libatspi's state is
// process-wide, and so is this: only the latest reader's thread turns it.
std::atomic<GMainContext*> readerContext{nullptr};

constexpr int kMessageTimeoutMs = 250;
constexpr int kBusTimeoutMs = 250;
// Switching the bus on may start it first.
constexpr int kEnableTimeoutMs = 3000;
// Bounds of the search for the focused element inside the active window.
constexpr int kFocusSearchNodes = 2000;
constexpr int kFocusSearchDepth = 40;

const QString kBusService = QStringLiteral("org.a11y.Bus");
const QString kBusPath = QStringLiteral("/org/a11y/bus");

struct Element final : AccessibilityElement {
    explicit Element(AtspiAccessible* a) : accessible(a) {}
    ~Element() override { g_object_unref(accessible); }
    AtspiAccessible* accessible;
};

AXElement wrap(AtspiAccessible* accessible)
{
    if (!accessible) return nullptr;
    return std::make_shared<Element>(accessible);
}

AtspiAccessible* unwrap(const AXElement& element)
{
    return element ? static_cast<const Element&>(*element).accessible : nullptr;
}

// Takes ownership of a GLib string.
std::optional<std::string> take(gchar* text, GError* error)
{
    if (error) g_error_free(error);
    if (!text) return std::nullopt;
    std::string out(text);
    g_free(text);
    return out;
}

struct States {
    explicit States(AtspiAccessible* a) : set(atspi_accessible_get_state_set(a)) {}
    ~States() { if (set) g_object_unref(set); }
    bool has(AtspiStateType state) const { return set && atspi_state_set_contains(set, state); }
    AtspiStateSet* set;
};

AtspiRole roleOf(AtspiAccessible* a)
{
    GError* error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(a, &error);
    if (error) {
        g_error_free(error);
        return ATSPI_ROLE_INVALID;
    }
    return role;
}

std::optional<std::string> objectAttribute(AtspiAccessible* a, const char* name)
{
    GError* error = nullptr;
    GHashTable* attributes = atspi_accessible_get_attributes(a, &error);
    if (error) g_error_free(error);
    if (!attributes) return std::nullopt;
    std::optional<std::string> out;
    if (const auto* value = static_cast<const char*>(g_hash_table_lookup(attributes, name))) out = value;
    g_hash_table_unref(attributes);
    return out;
}

// A node whose attributes mark a secret input; AT-SPI has no password state.
bool markedSecret(AtspiAccessible* a)
{
    const auto type = objectAttribute(a, "text-input-type");
    return type && g_ascii_strcasecmp(type->c_str(), "password") == 0;
}

bool neverRead(AtspiAccessible* a)
{
    const AtspiRole role = roleOf(a);
    return role == ATSPI_ROLE_PASSWORD_TEXT || role == ATSPI_ROLE_TERMINAL || markedSecret(a);
}

const char* roleWord(AtspiAccessible* a)
{
    switch (roleOf(a)) {
    case ATSPI_ROLE_DOCUMENT_WEB:
    case ATSPI_ROLE_DOCUMENT_FRAME:
        return "AXWebArea";
    case ATSPI_ROLE_PASSWORD_TEXT:
        return "AXSecureTextField";
    case ATSPI_ROLE_TERMINAL:
        return "AXTerminal";
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_TEXT: {
        const States states(a);
        if (!states.has(ATSPI_STATE_EDITABLE)) return "AXStaticText";
        return states.has(ATSPI_STATE_MULTI_LINE) ? "AXTextArea" : "AXTextField";
    }
    case ATSPI_ROLE_COMBO_BOX:
        return States(a).has(ATSPI_STATE_EDITABLE) ? "AXComboBox" : "AXGroup";
    case ATSPI_ROLE_STATIC:
    case ATSPI_ROLE_LABEL:
        return "AXStaticText";
    case ATSPI_ROLE_PARAGRAPH:
    case ATSPI_ROLE_SECTION:
        return States(a).has(ATSPI_STATE_EDITABLE) ? "AXGroup" : "AXStaticText";
    case ATSPI_ROLE_HEADING:
        return "AXHeading";
    case ATSPI_ROLE_LINK:
        return "AXLink";
    case ATSPI_ROLE_IMAGE:
        return "AXImage";
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
    case ATSPI_ROLE_DIALOG:
        return "AXWindow";
    default:
        return "AXGroup";
    }
}

std::optional<std::string> textOf(AtspiAccessible* a)
{
    AtspiText* text = atspi_accessible_get_text_iface(a);
    if (!text) return std::nullopt;
    GError* error = nullptr;
    const gint count = atspi_text_get_character_count(text, &error);
    std::optional<std::string> out;
    if (!error && count >= 0) {
        out = take(atspi_text_get_text(text, 0, count, &error), nullptr);
        if (error) out.reset();
    }
    if (error) g_error_free(error);
    g_object_unref(text);
    if (!out) return std::nullopt;
    // Embedded objects stand in the text as U+FFFC; they are children of
    // their own.
    static constexpr std::string_view kObject = "\xEF\xBF\xBC";
    for (auto at = out->find(kObject); at != std::string::npos; at = out->find(kObject, at)) out->erase(at, kObject.size());
    return out;
}

std::vector<AtspiAccessible*> childrenOf(AtspiAccessible* a)
{
    std::vector<AtspiAccessible*> out;
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(a, &error);
    if (error) {
        g_error_free(error);
        return out;
    }
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(a, i, &error);
        if (error) {
            g_error_free(error);
            error = nullptr;
        }
        if (child) out.push_back(child);
    }
    return out;
}

void unrefAll(const std::vector<AtspiAccessible*>& list)
{
    for (auto* a : list) g_object_unref(a);
}

QDBusMessage busCall(const QString& path, const QString& interface, const QString& method, const QVariantList& args = {},
                     int timeoutMs = kBusTimeoutMs)
{
    auto message = QDBusMessage::createMethodCall(kBusService, path, interface, method);
    message.setArguments(args);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, timeoutMs);
}

} // namespace

// libatspi opens a private connection to each application it meets (when
// the application answers with a bus address of its own) and ties it to the
// process's default GLib context, the one Qt's main thread runs. The
// library's handlers for that application (the replies it waits for, the
// tree it caches) then ran on the main thread beside the reader's thread,
// in a library that is not thread-safe. The library calls this function
// through the dynamic linker, so this definition takes its place and ties
// such connections to the reader's own context; the library's own
// definition does the work.
extern "C" void atspi_dbus_connection_setup_with_g_main(DBusConnection* connection, GMainContext* context)
{
    using Setup = void (*)(DBusConnection*, GMainContext*);
    static const auto library = reinterpret_cast<Setup>(dlsym(RTLD_NEXT, "atspi_dbus_connection_setup_with_g_main"));
    if (!library) return;
    if (GMainContext* reader = readerContext.load(); reader && context == g_main_context_default()) context = reader;
    library(connection, context);
}

LiveAccessibilityReader::LiveAccessibilityReader() : context_(g_main_context_new()), thread_([this] { run(); })
{
    readerContext.store(context_);
}

LiveAccessibilityReader::~LiveAccessibilityReader()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        items_.clear();
    }
    g_main_context_wakeup(context_);
    thread_.join();
    GMainContext* mine = context_;
    readerContext.compare_exchange_strong(mine, nullptr);
    g_main_context_unref(context_);
}

bool LiveAccessibilityReader::available() const
{
    // The bus answers with an address, and is switched on.
    const auto address = busCall(kBusPath, QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    if (address.type() != QDBusMessage::ReplyMessage || address.arguments().value(0).toString().isEmpty()) return false;
    const auto enabled = busCall(kBusPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                 {QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled")});
    if (enabled.type() != QDBusMessage::ReplyMessage) return false;
    return enabled.arguments().value(0).value<QDBusVariant>().variant().toBool();
}

bool LiveAccessibilityReader::enable()
{
    const auto reply = busCall(kBusPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                               {QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"),
                                QVariant::fromValue(QDBusVariant(true))},
                               kEnableTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void LiveAccessibilityReader::async(std::function<void()> work)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        items_.push_back(std::move(work));
    }
    g_main_context_invoke(
        context_,
        [](gpointer self) -> gboolean {
            static_cast<LiveAccessibilityReader*>(self)->drain();
            return G_SOURCE_REMOVE;
        },
        this);
}

bool LiveAccessibilityReader::runAndWait(std::function<void()> work, Seconds limit)
{
    if (std::this_thread::get_id() == thread_.get_id()) {
        work();
        return true;
    }
    struct Done {
        std::mutex mutex;
        std::condition_variable signal;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    async([work = std::move(work), done] {
        work();
        std::lock_guard lock(done->mutex);
        done->done = true;
        done->signal.notify_all();
    });
    std::unique_lock lock(done->mutex);
    return done->signal.wait_for(lock, limit, [&] { return done->done; });
}

void LiveAccessibilityReader::run()
{
    g_main_context_push_thread_default(context_);
    // Only a connection that exists can move: with no accessibility bus
    // libatspi hands D-Bus a null connection, which aborts the process.
    if (atspi_is_initialized() && atspi_get_a11y_bus()) atspi_set_main_context(context_);
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
        }
        g_main_context_iteration(context_, TRUE);
    }
    // libatspi's connection is process-wide and does not come back after
    // atspi_exit; a later reader moves it onto its own context.
    g_main_context_pop_thread_default(context_);
}

void LiveAccessibilityReader::drain()
{
    // libatspi turns this context while it waits for a reply, which may
    // land here again: the outer drain keeps the order.
    if (draining_) return;
    draining_ = true;
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex_);
            if (stopping_ || items_.empty()) break;
            work = std::move(items_.front());
            items_.pop_front();
        }
        work();
    }
    draining_ = false;
}

bool LiveAccessibilityReader::ensureConnected()
{
    if (connected_) return true;
    // atspi_init reports a missing bus as success of a kind (2); asked again
    // later, the bus may have come up.
    if (atspi_init() < 0 || !atspi_get_a11y_bus()) return false;
    atspi_set_main_context(context_);
    atspi_set_timeout(kMessageTimeoutMs, kMessageTimeoutMs);
    connected_ = true;
    return true;
}

AXElement LiveAccessibilityReader::application(std::int32_t pid)
{
    if (pid <= 0 || !ensureConnected()) return nullptr;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop) return nullptr;
    AXElement found;
    const auto apps = childrenOf(desktop);
    for (auto* app : apps) {
        GError* error = nullptr;
        const guint appPid = atspi_accessible_get_process_id(app, &error);
        if (error) {
            g_error_free(error);
            continue;
        }
        if (static_cast<std::int32_t>(appPid) == pid) {
            // Read fresh: states and children change between reads.
            atspi_accessible_clear_cache(app);
            found = wrap(static_cast<AtspiAccessible*>(g_object_ref(app)));
            break;
        }
    }
    unrefAll(apps);
    g_object_unref(desktop);
    return found;
}

AXElement LiveAccessibilityReader::focusedWindow(const AXElement& application)
{
    AtspiAccessible* app = unwrap(application);
    if (!app) return nullptr;
    AXElement found;
    const auto windows = childrenOf(app);
    for (auto* window : windows) {
        // An application's children are its top-level windows (FRAME,
        // WINDOW, DIALOG; a bare toolkit window may say FILLER).
        if (!States(window).has(ATSPI_STATE_ACTIVE)) continue;
        found = wrap(static_cast<AtspiAccessible*>(g_object_ref(window)));
        break;
    }
    unrefAll(windows);
    return found;
}

AXElement LiveAccessibilityReader::focusedElement(const AXElement& application)
{
    // AT-SPI has no "focused element" of an application: search the active
    // window, within bounds, for the node in state FOCUSED.
    const AXElement window = focusedWindow(application);
    if (!window) return nullptr;
    int nodesLeft = kFocusSearchNodes;
    const auto search = [&](const auto& self, AtspiAccessible* node, int depth) -> AtspiAccessible* {
        if (depth >= kFocusSearchDepth || nodesLeft <= 0) return nullptr;
        --nodesLeft;
        if (States(node).has(ATSPI_STATE_FOCUSED)) return static_cast<AtspiAccessible*>(g_object_ref(node));
        const auto kids = childrenOf(node);
        AtspiAccessible* found = nullptr;
        for (auto* kid : kids) {
            if ((found = self(self, kid, depth + 1))) break;
        }
        unrefAll(kids);
        return found;
    };
    return wrap(search(search, unwrap(window), 0));
}

std::optional<std::string> LiveAccessibilityReader::string(const AXElement& element, AXAttribute attribute)
{
    AtspiAccessible* a = unwrap(element);
    if (!a) return std::nullopt;
    GError* error = nullptr;
    switch (attribute) {
    case AXAttribute::role:
        return std::string(roleWord(a));
    case AXAttribute::subrole:
        if (markedSecret(a)) return std::string("AXSecureTextField");
        return std::nullopt;
    case AXAttribute::title:
        return take(atspi_accessible_get_name(a, &error), error);
    case AXAttribute::description:
        return take(atspi_accessible_get_description(a, &error), error);
    case AXAttribute::identifier:
        return take(atspi_accessible_get_accessible_id(a, &error), error);
    case AXAttribute::placeholder:
        return objectAttribute(a, "placeholder-text");
    case AXAttribute::document: {
        AtspiDocument* document = atspi_accessible_get_document_iface(a);
        if (!document) return std::nullopt;
        char name[] = "DocURL";
        auto url = take(atspi_document_get_document_attribute_value(document, name, &error), error);
        g_object_unref(document);
        return url;
    }
    case AXAttribute::value: {
        // Password fields, secret inputs and terminals are never read.
        if (neverRead(a)) return std::nullopt;
        if (auto text = textOf(a)) return text;
        const AtspiRole role = roleOf(a);
        if (role == ATSPI_ROLE_LABEL || role == ATSPI_ROLE_STATIC) return take(atspi_accessible_get_name(a, &error), error);
        return std::nullopt;
    }
    }
    return std::nullopt;
}

std::vector<AXElement> LiveAccessibilityReader::children(const AXElement& element)
{
    std::vector<AXElement> out;
    AtspiAccessible* a = unwrap(element);
    if (!a) return out;
    for (auto* child : childrenOf(a)) out.push_back(wrap(child));
    return out;
}

std::optional<std::filesystem::path> LiveAccessibilityReader::executable(std::int32_t pid)
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    if (error) return std::nullopt;
    return path;
}
