#pragma once

#include "platform/Clock.h"
#include "records/CatalogApp.h"
#include "records/SessionPreparationDraft.h"
#include "records/WorkspaceMode.h"
#include "records/WorkspaceSubject.h"
#include "workspace/launch/WorkspacePreflight.h"
#include "workspace/launch/WorkspaceTabRef.h"
#include "workspace/model/NamedWorkspace.h"
#include "workspace/model/WorkspaceResolver.h"
#include "workspace/model/WorkspaceResourceState.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// What the primary button of the start sheet does: start with a mode, ask
// for that many fixes, or start without preparing anything.
struct WorkspacePrimaryAction {
    enum class Kind { start, fix, asIs };
    Kind kind = Kind::asIs;
    WorkspaceMode mode = WorkspaceMode::focus; // for start
    int count = 0;                             // for fix

    bool operator==(const WorkspacePrimaryAction&) const = default;
};

// Everything the session start sheet holds for one commitment, seeded once
// from the preflight, and every operation on it. Pure: it calls nothing;
// an operation that the sheet's owner must pass on (a start, a remembered
// destination, a saved or forgotten setup) returns it. Widgets only render
// this and send the user's actions here. Main thread.
class StartSheetState {
public:
    // Which optional callbacks the owner gave; a missing one hides what
    // needs it.
    struct Offers {
        bool loadPicker = true;
        bool rememberDestination = true;
        bool saveWorkspace = true;
        bool forgetWorkspace = true;
    };

    // One call of the sheet's `start`.
    struct Start {
        std::optional<WorkspaceMode> mode;
        bool remember = false;
        SessionPreparationDraft draft;
        std::vector<WorkspaceResourceState> states;
        std::optional<NamedWorkspace> workspace;

        bool operator==(const Start&) const = default;
    };

    // One call of `rememberDestination`: where a member should open.
    struct Remember {
        std::optional<std::string> destination;
        std::string resourceId;

        bool operator==(const Remember&) const = default;
    };

    struct Picker {
        std::vector<CatalogApp> catalog;
        std::optional<WorkspaceTabRef> tab;
    };

    enum class Remedy { putBack, useTab, pointAt, openAsIs, openInBrowser, pasteLink, chooseApp };
    struct RemedyChip {
        Remedy remedy;
        std::string title;
        bool quiet = false;

        bool operator==(const RemedyChip&) const = default;
    };

    enum class PrimaryStyle { live, primary };

    // One item of the setups menu.
    struct SetupItem {
        enum class Kind { setup, divider, justTheseApps, edit, forget };
        Kind kind = Kind::setup;
        std::string title; // as shown, plain text
        std::string workspaceId;
        bool checked = false;

        bool operator==(const SetupItem&) const = default;
    };

    using IdMaker = std::function<std::string()>;

    static constexpr int kBaseWidth = 620;
    static constexpr std::size_t kChoiceLimit = 6;

    StartSheetState(WorkspacePreflight preflight, Offers offers, std::string ownBundleId);

    // ------------------------------------------------------------ state
    WorkspacePreflight preflight;
    Offers offers;
    std::string ownBundleId;

    bool remember = false;
    bool prepareTipOpen = false;
    std::string done;
    std::string minimum;
    std::string first;
    std::optional<std::int64_t> minutes;
    bool showSession = false;
    bool showPrivacy = false;
    std::optional<NamedWorkspace> editing;
    std::optional<NamedWorkspace> workspaceDraft;
    bool workspacePersisted = false;
    bool learnedDismissed = false;
    bool forgotten = false;
    std::optional<std::string> hoveringRow;
    bool expanded = false;
    WorkspaceMode choice = WorkspaceMode::focus;
    std::vector<WorkspaceResourceState> states;
    std::optional<std::string> choosingFor;
    std::optional<std::string> pointingAt;
    std::string pointedURL;
    Picker picker;
    bool addOpen = false;
    bool addingTyped = false;
    std::string typedDraft;
    bool typedFocused = false;

    // ------------------------------------------------------------ derived
    WorkspacePrimaryAction action() const;
    // Texts as they stand: a text of spaces counts as filled.
    bool sessionIncomplete() const;
    int fixCount() const;
    std::vector<std::string> opening() const;
    // round(620 × factor).
    static int width(double textFactor);

    std::string status() const;          // "Ready to start", "Needs one fix", "Needs N fixes"
    bool showsNoLimitLine() const { return !minutes.has_value(); }
    bool showsSessionSection() const { return preflight.preparesSession; }
    bool showsReceipt() const { return fixCount() == 0 && !expanded; }
    // The workspace section in place of the receipt; false also when it
    // would be empty (no rows, nothing to add).
    bool showsWorkspaceSection() const;
    bool showsAlternatives() const { return !preflight.firstSession && (fixCount() > 0 || expanded); }
    bool showsAsIsLink() const;
    bool showsAsIsRow() const;
    bool showsRemember() const { return !preflight.firstSession; }
    bool showsFoldRow() const { return expanded && fixCount() == 0; }
    // No row at all can open (removed rows count as rows).
    bool showsNothingOpensNote() const;
    bool offersNoLimit() const { return !preflight.plannedMinutes.has_value(); }
    bool prepareTipEligible() const;
    std::string prepareTipText() const;

    std::string primaryTitle() const;
    PrimaryStyle primaryStyle() const;
    std::optional<std::string> primaryWhy() const;

    // ------------------------------------------------------------ starting
    SessionPreparationDraft draft(std::optional<WorkspaceMode> mode) const;
    // The primary button and Return: nothing while rows need fixing
    // outside a first session.
    std::optional<Start> press() const;
    // The as-is link and the as-is row.
    Start startAsIs() const;
    // A mode row: the mode becomes the choice, then starts.
    Start startWith(WorkspaceMode mode);

    // ------------------------------------------------------------ picker
    void clearPicker();
    void setPicker(std::vector<CatalogApp> catalog, std::optional<WorkspaceTabRef> tab);

    // ------------------------------------------------------------ rows
    bool canRemember() const;
    bool learnedNoteShowing() const;
    bool showsNameThisSetup() const;
    std::optional<std::string> rowOrigin(const WorkspaceResourceState& row) const;
    bool fromWork(const WorkspaceResourceState& row) const;
    void adopt(const NamedWorkspace& named);
    void justTheseApps();
    void remove(const std::string& rowId);
    void restore(const std::string& rowId);
    void hoverEnter(const std::string& rowId) { hoveringRow = rowId; }
    void hoverLeave(const std::string& rowId);

    // ------------------------------------------------------------ remedies
    std::vector<RemedyChip> remedies(const WorkspaceResourceState& row) const;
    void toggleChooser(const std::string& rowId);
    void choose(const CatalogApp& app, const std::string& rowId);
    void togglePointing(const std::string& rowId);
    // The cleaned link, remembered (before the row lookup) and settled on
    // the row; a link that does not clean changes nothing.
    std::optional<Remember> settle(const std::string& rowId);
    std::optional<Remember> takeTab(const std::string& rowId);
    // The row as drawn: its web home is remembered even when the row has
    // gone meanwhile.
    std::optional<Remember> acceptGeneric(const WorkspaceResourceState& row);
    void openInBrowser(const WorkspaceResourceState& row);

    // ------------------------------------------------------------ adding
    WorkspaceResolver::SubjectSet present() const;
    bool canAdd() const;
    std::optional<WorkspaceTabRef> tabChoice() const;
    std::vector<CatalogApp> choices(bool running) const;
    bool showsJustUsed() const;
    void addJustUsed(WallTime now, const IdMaker& newId);
    void toggleAdd();
    void startTyping();
    void addTab(WallTime now, const IdMaker& newId);
    void addApp(const CatalogApp& app, WallTime now, const IdMaker& newId);
    void commitTyped(WallTime now, const IdMaker& newId);
    // Escape in the field: closes it and drops the text, before the focus
    // leaves (whose commit then finds nothing to do).
    void escapeTyped();
    void add(const std::optional<WorkspaceLaunchResource>& resource);

    // ------------------------------------------------------------ setups
    std::vector<NamedWorkspace> otherWorkspaces(const std::vector<NamedWorkspace>& listed) const;
    bool hasChooser(const std::vector<NamedWorkspace>& listed) const;
    std::map<std::string, std::string> setupLabels(const std::vector<NamedWorkspace>& listed) const;
    std::string setupLabel(const NamedWorkspace& workspace, const std::vector<NamedWorkspace>& listed) const;
    std::string chooserTitle(const std::vector<NamedWorkspace>& listed) const;
    std::vector<SetupItem> setupItems(const std::vector<NamedWorkspace>& listed) const;
    void openEditor(WallTime now, const IdMaker& newId);
    // The editor's save: the setup to store, then the rows rebuilt from it.
    NamedWorkspace commitWorkspace(const NamedWorkspace& named);
    void cancelEditor() { editing.reset(); }
    bool editorOffersForget() const { return offers.forgetWorkspace && workspacePersisted; }
    // The id to forget; the rows stay.
    std::string forgetThisWorkspace(const std::string& id);

private:
    WorkspaceResourceState* row(const std::string& rowId);
    WorkspaceResourceState resolved(const WorkspaceLaunchResource& resource, const std::optional<std::string>& settled) const;
};
