#pragma once

#include "platform/Clock.h"
#include "records/CatalogApp.h"
#include "records/WorkspaceLaunchResource.h"
#include "shaping/ShapedProposal.h"
#include "workspace/launch/WorkspaceTabRef.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QMenu;
class QVBoxLayout;

// The workspace block of a proposal card: a row per app or site the
// proposal names, tagged with where it came from and, for apps, whether
// this computer can open them; a remove mark on each row; and an add
// control (a menu of the open tab, running and installed apps, or a typed
// name). It never changes the proposal: every add or remove hands the host
// the whole new lists through `onWorkspace`, and a pick that stands for a
// concrete app or tab also hands over its member through `onResource`.
// The host applies the lists and calls `setProposal`. Without
// `onWorkspace` it is read-only. Main thread; the one deferred step, giving
// the add field keyboard focus, is dropped with the field.
class WorkspaceSection final : public QWidget {
    Q_OBJECT
public:
    using Lists = std::pair<std::vector<std::string>, std::vector<std::string>>; // apps, sites
    using OnWorkspace = std::function<void(const std::vector<std::string>& apps, const std::vector<std::string>& sites)>;
    using OnResource = std::function<void(const WorkspaceLaunchResource&)>;

    struct Fields {
        ShapedProposal proposal{nlohmann::json::object()};
        OnWorkspace onWorkspace; // none: read-only
        std::string source; // the user's own words the proposal was shaped from
        std::vector<std::string> observed; // tools the coach saw the user work in
        std::vector<CatalogApp> catalog;
        std::optional<WorkspaceTabRef> currentTab;
        OnResource onResource;
    };

    enum class RowNote { notInstalled, opensInBrowser };

    static constexpr std::size_t kMenuLimit = 12; // apps per menu section

    WorkspaceSection(Fields fields, const Clock& clock, QWidget* parent = nullptr);

    // The host drew the card again with a changed proposal; what was added
    // here is kept.
    void setProposal(ShapedProposal proposal);

    bool adding() const { return adding_; }
    const std::set<std::string>& addedHere() const { return addedHere_; }
    // The add menu as last opened, or none.
    QMenu* menu() const { return menu_; }

    // The raw "expectedApps" and "expectedWebsites", each empty when
    // missing or not a list of text, entries as stored.
    static Lists split(const ShapedProposal& proposal);
    // An app row's note; none for site rows and without a catalogue.
    static std::optional<RowNote> rowNote(const std::string& name, const std::vector<std::string>& apps,
        const std::vector<CatalogApp>& catalog, WallTime now);

private:
    void render();
    QWidget* buildAddControl();
    void openMenu(QWidget* anchor);
    void openField();
    void commitAdd();
    void cancelAdd();
    void pick(const WorkspaceLaunchResource& resource);
    void remove(const std::string& name);
    // Hands the new lists (and the picked member) to the host. Last in
    // every action: the host may rebuild or drop this block in answer.
    void announce(const Lists& lists, std::optional<WorkspaceLaunchResource> resource = std::nullopt);

    Fields fields_;
    const Clock& clock_;
    bool adding_ = false;
    std::string draft_;
    std::set<std::string> addedHere_;
    QVBoxLayout* contentHolder_;
    QWidget* content_ = nullptr;
    QMenu* menu_ = nullptr;
};
