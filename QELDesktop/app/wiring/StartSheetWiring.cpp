/*
 * Builds the session start sheet for the dashboard's sheet host. The constructor keeps a lookup
 * from bundle id to icon name over the seams' workspace system, and the maker turns each
 * preflight's hooks into a StartSheet widget.
 */
#include "app/wiring/StartSheetWiring.h"

#include "app/AppSeams.h"
#include "platform/AppFolders.h"
#include "platform/Uuid.h"
#include "start_closeout/StartSheet.h"
#include "workspace/launch/WorkspaceSystem.h"

#include <any>

StartSheetWiring::StartSheetWiring(AppSeams& seams)
    : seams_(seams)
    , icons_([&system = seams.workspaceSystem](const std::string& bundleId) { return system.iconName(bundleId); })
{
}

std::function<QWidget*(StartSheetHooks)> StartSheetWiring::maker()
{
    return [this](StartSheetHooks hooks) -> QWidget* {
        // One state per shown preflight, seeded the first time and kept in
        // the slot the dashboard hands every build of that sheet.
        std::shared_ptr<StartSheetState> state;
        if (hooks.kept) {
            if (auto* held = std::any_cast<std::shared_ptr<StartSheetState>>(hooks.kept.get())) state = *held;
        }
        if (!state) {
            // Each offer is true only when the matching hook is set, so the sheet offers just the
            // choices the dashboard can carry out.
            state = std::make_shared<StartSheetState>(hooks.preflight, StartSheetState::Offers{static_cast<bool>(hooks.loadPicker),
                static_cast<bool>(hooks.rememberDestination), static_cast<bool>(hooks.saveWorkspace), static_cast<bool>(hooks.forgetWorkspace)},
                AppFolders::kAppId);
            // Without a kept slot the state lives only as long as this one sheet.
            if (hooks.kept) *hooks.kept = state;
        }
        return new StartSheet(std::move(state), std::move(hooks), {icons_, seams_.clock, seams_.queue, [] { return Uuid::random(); }});
    };
}
