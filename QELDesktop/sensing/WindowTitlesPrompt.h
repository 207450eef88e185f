#pragma once

#include "platform/AccessibilityReader.h"
#include "platform/MainQueue.h"

#include <functional>
#include <string>

// Asking to switch on the session's accessibility bus, which reading other
// programs' windows needs. The bus is switched on only after the user says
// yes; programs started before then publish nothing until they restart,
// and the answer says so.
struct WindowTitlesPrompt {
    static constexpr const char* kTitle = "Let Zelkor read the window in front?";
    static constexpr const char* kBody =
        "Zelkor can read the name of the document in front and how much you type, to tell work from drift. It needs the "
        "desktop's accessibility support for that, which lets assistive programs read every window. Text you type and "
        "password fields are never read or kept.";
    static constexpr const char* kRestart =
        "Accessibility support is on. Programs that were already running must be restarted before Zelkor can read them.";
    static constexpr const char* kFailed = "Zelkor could not switch on accessibility support on this desktop.";
    static constexpr const char* kYes = "Switch On";
    static constexpr const char* kNo = "Not Now";
    static constexpr const char* kOK = "OK";

    // Shows the question with two answers and calls back with the user's yes.
    using Ask = std::function<void(const std::string& title, const std::string& body, std::function<void(bool yes)> answer)>;
    // Shows one sentence.
    using Tell = std::function<void(const std::string& sentence)>;

    // Asks unless reads are already allowed. Both questions to the bus wait
    // on it (switching it on may start it first), so they run on the
    // reader's queue; asking and telling happen on `main`. `reader` and
    // `main` must outlive the question.
    static void enableWindowTitles(AccessibilityReader& reader, MainQueue& main, Ask ask, Tell tell)
    {
        reader.queue().async([&reader, &main, ask = std::move(ask), tell = std::move(tell)] {
            if (reader.available()) return; // nothing to ask for
            main.post([&reader, &main, ask, tell] {
                ask(kTitle, kBody, [&reader, &main, tell](bool yes) {
                    if (!yes) return; // a no leaves the bus as it was
                    reader.queue().async([&reader, &main, tell] {
                        const bool on = reader.enable();
                        main.post([tell, on] { tell(on ? kRestart : kFailed); });
                    });
                });
            });
        });
    }
};
