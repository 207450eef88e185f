#pragma once

#include "shaping/ShapedProposal.h"
#include "shaping/ShapedUncertainty.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class DisclosureRow;
class EditableLine;

// One proposed commitment as a small editable card: the result line, the
// why-now line, the done-when line and the session defaults (at least,
// first move, length, workspace), with the "Not this one" cross. It never
// changes the proposal: edits go out through the callbacks and the owner
// hands the changed proposal back through `setProposal`. In the
// progressive layout the defaults fold under "Confirm when you start"; in
// the flat one the length sits in the title row and the defaults show
// open. The workspace block belongs to the workspace views: the owner
// hands in its maker. Main thread.
class ProposalCard final : public QWidget {
    Q_OBJECT
public:
    enum class Field { outcomeStatement, definitionOfDone, minimumProgress, firstAction };

    // The workspace block: made once, then told of each new proposal.
    struct WorkspaceBlock {
        QWidget* widget = nullptr;
        std::function<void(const ShapedProposal&)> setProposal;
    };
    using WorkspaceMaker = std::function<WorkspaceBlock(const ShapedProposal& proposal)>;

    struct Fields {
        ShapedProposal proposal{nlohmann::json::object()};
        std::function<void(std::optional<int> minutes)> onMinutes; // none: the length cannot change here
        std::function<void()> onDrop; // none: no cross
        std::function<void(Field field, const std::string& text)> onEdit; // none: read-only lines
        bool hasWorkspaceEdits = false; // the workspace block may change the lists
        WorkspaceMaker workspace;
        std::vector<ShapedUncertainty> uncertainties; // only a note on the done-when line shows
        std::set<std::string> changed;
        bool showWhy = false;
        bool startsExpanded = false;
        bool progressive = true;
    };

    static constexpr const char* kFold = "Confirm when you start";
    static const char* key(Field field);
    // The note under the done-when line: the first reason given for "done",
    // in the progressive layout only.
    static std::optional<std::string> uncertaintyNote(const std::vector<ShapedUncertainty>& uncertainties, bool progressive);

    explicit ProposalCard(Fields fields, QWidget* parent = nullptr);

    void setProposal(ShapedProposal proposal, std::set<std::string> changed);
    bool defaultsOpen() const { return open_; }
    EditableLine* line(Field field) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    Fields fields_;
    bool open_ = false;
    QWidget* body_ = nullptr;
    std::vector<std::pair<Field, EditableLine*>> lines_;
    WorkspaceBlock workspace_;
};
