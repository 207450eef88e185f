#include "platform/LiveInputActivity.h"

#include "platform/X11Desktop.h"

#include <cstdlib>
#include <limits>
#include <set>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace {

constexpr double kUnknown = std::numeric_limits<double>::infinity();

// The key codes that are modifiers (Shift, Control, Alt, Super and the
// like): pressing one alone is not a key press.
std::set<std::uint8_t> modifierKeys(xcb_connection_t* c)
{
    std::set<std::uint8_t> keys;
    xcb_generic_error_t* error = nullptr;
    auto* reply = xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), &error);
    std::free(error);
    if (!reply) return keys;
    const auto* codes = xcb_get_modifier_mapping_keycodes(reply);
    const int count = xcb_get_modifier_mapping_keycodes_length(reply);
    for (int i = 0; i < count; ++i) {
        if (codes[i] != 0) keys.insert(codes[i]);
    }
    std::free(reply);
    return keys;
}


} // namespace

LiveInputActivity::LiveInputActivity() : query_(X11Desktop::connect()) {}

LiveInputActivity::~LiveInputActivity() = default;

Seconds LiveInputActivity::counterSinceAnyInput() const
{
    std::lock_guard lock(queryMutex_);
    if (!query_) return Seconds(kUnknown);
    auto* c = query_->connection();
    xcb_generic_error_t* error = nullptr;
    auto* info = xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, query_->root()), &error);
    std::free(error);
    if (!info) return Seconds(kUnknown);
    const Seconds idle(info->ms_since_user_input / 1000.0);
    std::free(info);
    return idle;
}

// X11 keeps no counter per kind of input; those clocks follow the witness.
Seconds LiveInputActivity::counterSinceKey() const { return Seconds(kUnknown); }
Seconds LiveInputActivity::counterSinceDeliberate() const { return Seconds(kUnknown); }

bool LiveInputActivity::startWitness(std::function<void(InputKind)> record)
{
    if (witness_.started()) return true;
    auto probe = X11Desktop::connect();
    if (!probe || !xcb_get_extension_data(probe->connection(), &xcb_input_id)->present) return false;
    // Thread state: the extension's opcode and the modifier key codes.
    auto opcode = std::make_shared<std::uint8_t>(0);
    auto modifiers = std::make_shared<std::set<std::uint8_t>>();
    return witness_.start(
        [opcode, modifiers](X11Desktop& desktop) {
            auto* c = desktop.connection();
            if (!desktop.selectRawInput(XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS)) return false;
            *opcode = xcb_get_extension_data(c, &xcb_input_id)->major_opcode;
            *modifiers = modifierKeys(c);
            return true;
        },
        [opcode, modifiers, record = std::move(record)](X11Desktop& desktop, const X11EventThread::Events& events) {
            bool remap = false;
            for (const auto* event : events) {
                const auto type = event->response_type & 0x7f;
                if (type == XCB_MAPPING_NOTIFY) {
                    remap = true;
                } else if (type == XCB_GE_GENERIC) {
                    const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
                    if (generic->extension != *opcode) continue;
                    if (generic->event_type == XCB_INPUT_RAW_KEY_PRESS) {
                        const auto* key = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
                        // The code only tells a modifier from a key; it goes no further.
                        if (!modifiers->count(static_cast<std::uint8_t>(key->detail))) record(InputKind::keyDown);
                    } else if (generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
                        const auto button = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event)->detail;
                        if (button >= 4 && button <= 7) record(InputKind::scroll);
                        else if (button != 0) record(InputKind::mouseDown);
                    }
                }
            }
            if (remap) *modifiers = modifierKeys(desktop.connection());
            return remap;
        });
}
