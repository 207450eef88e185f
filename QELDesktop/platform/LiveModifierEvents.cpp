/*
 * Turns XInput2 raw key presses and releases into modifier-state changes and plain key-down times
 * for the main queue. start checks for the extension on a probe connection, then hands the event
 * thread a setup step and a batch handler that share one State: the setup selects raw key events
 * and loads the opcode and keysym table, and the handler maps each key to a side bit, keeps the
 * set of sides held and posts a flag word only when that set changes.
 */
#include "platform/LiveModifierEvents.h"

#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/X11Desktop.h"

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>

namespace {

// Keysyms of the modifier keys (X11's keysymdef.h).
enum : std::uint32_t {
    kShiftL = 0xffe1, kShiftR = 0xffe2, kControlL = 0xffe3, kControlR = 0xffe4, kCapsLock = 0xffe5, kShiftLock = 0xffe6,
    kMetaL = 0xffe7, kMetaR = 0xffe8, kAltL = 0xffe9, kAltR = 0xffea, kSuperL = 0xffeb, kSuperR = 0xffec,
    kLevel3Shift = 0xfe03, kNumLock = 0xff7f,
};


// Owns the keysym table so that it is freed together with the thread state.
struct KeySymbols {
    xcb_key_symbols_t* table = nullptr;
    ~KeySymbols()
    {
        if (table) xcb_key_symbols_free(table);
    }
};

} // namespace

// Alt and Meta of each side land on the same Option bit, and the level-3 shift counts as right
// Option.
std::int64_t LiveModifierEvents::sideBit(std::uint32_t keysym)
{
    switch (keysym) {
    case kControlL: return kLeftControl;
    case kControlR: return kRightControl;
    case kShiftL: return kLeftShift;
    case kShiftR: return kRightShift;
    case kAltL:
    case kMetaL: return kLeftOption;
    case kAltR:
    case kMetaR:
    case kLevel3Shift: return kRightOption;
    case kSuperL: return kLeftCommand;
    case kSuperR: return kRightCommand;
    case kCapsLock:
    case kShiftLock:
    case kNumLock: return -1;
    default: return 0;
    }
}

// Keeps the side bits and adds each side-free bit whose pair is held: kLeftShift alone gives
// kLeftShift | kShift.
std::uint32_t LiveModifierEvents::flagWord(std::uint32_t sides)
{
    std::uint32_t flags = sides;
    if (sides & (kLeftControl | kRightControl)) flags |= kControl;
    if (sides & (kLeftShift | kRightShift)) flags |= kShift;
    if (sides & (kLeftOption | kRightOption)) flags |= kOption;
    if (sides & (kLeftCommand | kRightCommand)) flags |= kCommand;
    return flags;
}

LiveModifierEvents::LiveModifierEvents(MainQueue& queue, const Clock& clock) : queue_(queue), clock_(clock) {}

LiveModifierEvents::~LiveModifierEvents() = default;

bool LiveModifierEvents::start(FlagsChanged flagsChanged, KeyDown keyDown)
{
    // A second call does not start another thread and reports success.
    if (thread_.started()) return true;
    auto probe = X11Desktop::connect();
    // Without the extension no thread is started, and the caller learns it at once.
    if (!probe || !xcb_get_extension_data(probe->connection(), &xcb_input_id)->present) return false;
    // Thread state: the extension's opcode, the keysym table and the sides
    // held down.
    struct State {
        std::uint8_t opcode = 0;
        KeySymbols symbols;
        std::uint32_t sides = 0;
    };
    auto state = std::make_shared<State>();
    return thread_.start(
        [state](X11Desktop& desktop) {
            auto* c = desktop.connection();
            if (!desktop.selectRawInput(XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE)) return false;
            state->opcode = xcb_get_extension_data(c, &xcb_input_id)->major_opcode;
            state->symbols.table = xcb_key_symbols_alloc(c);
            return state->symbols.table != nullptr;
        },
        [state, &queue = queue_, &clock = clock_, flagsChanged = std::move(flagsChanged), keyDown = std::move(keyDown)](
            X11Desktop&, const X11EventThread::Events& events) {
            for (const auto* event : events) {
                // The mask drops the bit that marks an event sent by another client.
                const auto type = event->response_type & 0x7f;
                // A keyboard mapping change refreshes the table, so later lookups follow the new
                // layout.
                if (type == XCB_MAPPING_NOTIFY) {
                    xcb_refresh_keyboard_mapping(state->symbols.table, reinterpret_cast<xcb_mapping_notify_event_t*>(const_cast<xcb_generic_event_t*>(event)));
                    continue;
                }
                if (type != XCB_GE_GENERIC) continue;
                const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
                // Generic events of other extensions share this type; only XInput's carry the
                // opcode found in setup.
                if (generic->extension != state->opcode) continue;
                const bool press = generic->event_type == XCB_INPUT_RAW_KEY_PRESS;
                if (!press && generic->event_type != XCB_INPUT_RAW_KEY_RELEASE) continue;
                const auto* key = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
                // The keysym only tells which modifier, if any; it goes no further.
                const auto bit = sideBit(xcb_key_symbols_get_keysym(state->symbols.table, static_cast<xcb_keycode_t>(key->detail), 0));
                const double at = std::chrono::duration<double>(clock.uptime().time_since_epoch()).count();
                if (bit < 0) continue;
                if (bit == 0) {
                    // Only presses of other keys are reported; their releases are dropped.
                    if (press) queue.post([keyDown, at] { keyDown(at); });
                    continue;
                }
                const auto before = state->sides;
                if (press) state->sides |= static_cast<std::uint32_t>(bit);
                else state->sides &= ~static_cast<std::uint32_t>(bit);
                if (state->sides == before) continue; // a key repeat
                const auto flags = flagWord(state->sides);
                queue.post([flagsChanged, flags, at] { flagsChanged(flags, at); });
            }
            return false;
        });
}
