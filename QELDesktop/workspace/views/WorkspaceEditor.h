#pragma once

#include "platform/Clock.h"
#include "records/CatalogApp.h"
#include "workspace/launch/WorkspaceTabRef.h"
#include "workspace/model/NamedWorkspace.h"
#include "workspace/model/WorkspaceResolver.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;
class WorkspaceIcons;

// The form that edits one named workspace: its name and the apps and sites
// it opens, an add area (closed, a menu of the open tab and running apps,
// or a type field with completions), and on a first workspace the kinds of
// work with their typical places. It edits its own copy: Save hands the
// copy back whole, exactly as edited; Cancel and Forget hand nothing back.
// Only the name, the members and the destinations of removed members
// change. A workspace never grows past 24 members here. It writes no file,
// calls no service and moves keyboard focus nowhere by itself; Return saves
// and Escape cancels unless a field takes them. Main thread.
class WorkspaceEditor final : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        NamedWorkspace draft;
        std::vector<CatalogApp> catalog; // this computer's apps as the owner last read them
        std::optional<WorkspaceTabRef> tab; // the browser tab in front when the editor opened
        std::function<void(const NamedWorkspace&)> onSave;
        std::function<void()> onCancel;
        std::function<void()> onForget; // none: no way to forget the setup here
        bool coldStart = false; // no saved workspace yet: offer the kinds of work
    };

    enum class AddState { closed, menu, typing };

    static constexpr std::size_t kMaxMembers = 24;
    static constexpr std::size_t kRunningShown = 6;
    static constexpr int kWidth = 620;

    WorkspaceEditor(Fields fields, WorkspaceIcons& icons, const Clock& clock, QWidget* parent = nullptr);

    const NamedWorkspace& draft() const { return fields_.draft; }
    AddState addState() const { return addState_; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    WorkspaceResolver::SubjectSet present() const;
    // Trims the entry and adds the member it makes; an entry that names
    // nothing changes nothing and leaves the type field open.
    void commit(const std::string& entry);
    // Closes the add area, then appends the member unless it is missing,
    // its subject is present already or the list is full.
    void add(std::optional<WorkspaceLaunchResource> member);
    void remove(const WorkspaceLaunchResource& member);
    void setAddState(AddState state);

    // Rebuilds everything between the header and the footer from the
    // draft and the view state.
    void render();
    QWidget* buildMembers();
    QWidget* buildAddArea();
    QWidget* buildSeeds();
    void renderSuggestions();

    Fields fields_;
    WorkspaceIcons& icons_;
    const Clock& clock_;
    AddState addState_ = AddState::closed;
    std::string typed_;
    std::optional<std::string> pickedKind_;
    QVBoxLayout* bodyHolder_;
    QWidget* body_ = nullptr;
    QVBoxLayout* suggestionsHolder_ = nullptr;
    QWidget* suggestions_ = nullptr;
};
