/*
 * Builds the dashboard body inside a TextSized that rebuilds it on a new text size or look, and
 * keeps the pane, the hint footer and the sheet in step with the panel model. Each model change
 * runs follow. It first takes pending hand-offs and composer seeds, then swaps the detail pane
 * only when the section changed, refreshes the hints, and opens, refills or closes the one sheet.
 * A sheet that ends by itself goes through sheetFinished, which writes the dismissal back to the
 * model; a close the dashboard starts sets closingSheet_, so nothing is written back.
 */
#include "panel/ZelkorDashboard.h"

#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/LookBackdrop.h"
#include "kit/TextScale.h"
#include "kit/TextSized.h"
#include "panel/SidebarView.h"
#include "store/FeatureFlags.h"

#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

using Section = PanelModel::Section;

namespace {

// Padding of the hint footer, and the gap kept between the two hints ahead of the stretch.
constexpr int kHintPadX = 24;
constexpr int kHintPadY = 8;
constexpr int kHintGap = 12;
constexpr int kScrolledSide = 24;
constexpr int kScrolledBottom = 24;

// Top padding for panes wrapped in scrolled; nullopt puts the hosted pane in the column unwrapped.
std::optional<int> scrolledTop(Section section)
{
    switch (section) {
    case Section::dump: return 24;
    case Section::insights: return 24;
    case Section::settings: return 16;
    case Section::today:
    case Section::history: return std::nullopt; // these panes scroll themselves
    }
    // Reached only for a value outside the enum's listed cases.
    return std::nullopt;
}

} // namespace

ZelkorDashboard::ZelkorDashboard(PanelModel& model, const UserDefaults& defaults, MainQueue& queue, const Clock& clock, TextScale& scale,
    Appearance& appearance, DashboardHosted hosted, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , defaults_(defaults)
    , queue_(queue)
    , clock_(clock)
    , scale_(scale)
    , appearance_(appearance)
    , hosted_(std::move(hosted))
    , shape_(queue, clock)
{
    // The flag is read on each call, so a changed default takes effect without a rebuild.
    dayDump_.dayDumpOn = [&defaults] { return FeatureFlags(defaults).dayDump(); };
    setObjectName("dashboard");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The drafts live here, outside the rebuilt content, so a new text size
    // keeps them as a switch of section does.
    body_ = new TextSized(scale_, appearance_, [this] { return buildBody(); }, this);
    layout->addWidget(body_);
    // Subscribed before the first follow, so a change made during that pass marks another one.
    // That first pass also takes a hand-off or seed already waiting.
    changed_ = model_.changed.subscribe([this] { follow(); });
    follow();
}

// retire is guarded by retired_, so a dashboard retired earlier does nothing more here.
ZelkorDashboard::~ZelkorDashboard() { retire(); }

QWidget* ZelkorDashboard::buildBody()
{
    auto* body = new LookBackdrop;
    body->setObjectName("dashboardBody");
    auto* split = new QHBoxLayout(body);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);
    // A new sidebar is made on every build at the current scale factor; its width is 215 points
    // times that factor.
    sidebar_ = new SidebarView(model_, defaults_, queue_, clock_, scale_.factor(), body);
    sidebar_->setFixedWidth(Type::scaled(kSidebarWidth, scale_.factor()));
    // The hosted middle is optional and is built against the new sidebar.
    if (hosted_.sidebarMiddle) sidebar_->setMiddle(hosted_.sidebarMiddle(sidebar_));
    split->addWidget(sidebar_);

    auto* detail = new QWidget(body);
    detail->setObjectName("detailColumn");
    detailColumn_ = new QVBoxLayout(detail);
    detailColumn_->setContentsMargins(0, 0, 0, 0);
    detailColumn_->setSpacing(0);
    hintRow_ = new QWidget(detail);
    hintRow_->setObjectName("hintFooter");
    auto* hints = new QHBoxLayout(hintRow_);
    hints->setContentsMargins(kHintPadX, kHintPadY, kHintPadX, kHintPadY);
    hints->setSpacing(8);
    leftHint_ = new KitLabel(QString(), Type::Role::callout, Palette::Color::text3, hintRow_);
    leftHint_->setObjectName("leftHint");
    leftHint_->setBaseSize(12, Type::Weight::regular);
    rightHint_ = new KitLabel(QString(), Type::Role::callout, Palette::Color::text3, hintRow_);
    rightHint_->setObjectName("rightHint");
    rightHint_->setBaseSize(12, Type::Weight::regular);
    hints->addWidget(leftHint_);
    hints->addSpacing(kHintGap);
    hints->addStretch(1);
    hints->addWidget(rightHint_);
    // The hint row goes in first, and renderDetail inserts the pane at index 0, so the hints
    // always stay below it.
    detailColumn_->addWidget(hintRow_);
    split->addWidget(detail, 1);

    // The new body has no pane yet, so the pointer and section are cleared and renderDetail is
    // forced to fill the column.
    pane_ = nullptr;
    paneSection_.reset();
    renderDetail(true);
    renderHints();
    return body;
}

std::optional<std::string> ZelkorDashboard::leftHint(const MacStatus& status)
{
    // No new-commitment hint while signed out or while a session is live.
    if (!status.signedIn || status.session.active) return std::nullopt;
    return std::string(kNewCommitmentHint);
}

std::optional<std::string> ZelkorDashboard::rightHint(const MacStatus& status)
{
    // The summon hint needs sign-in and a hotkey that is both enabled and available.
    if (!status.signedIn || !status.hotkeyEnabled || !status.hotkeyAvailable) return std::nullopt;
    return std::string(label(status.summonGesture)) + " to summon Zelkor";
}

QWidget* ZelkorDashboard::scrolled(int top, QWidget* content)
{
    auto* area = new QScrollArea;
    area->setObjectName("scrolledPane");
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->viewport()->setAutoFillBackground(false);
    auto* canvas = new QWidget;
    canvas->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(canvas);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* holder = new QWidget(canvas);
    holder->setObjectName("scrolledColumn");
    // The holder is capped at 720 + 2 × 24 = 768, so content of at most 720 fits inside the side
    // padding.
    holder->setMaximumWidth(kScrolledWidth + 2 * kScrolledSide);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(kScrolledSide, top, kScrolledSide, kScrolledBottom);
    column->setSpacing(0);
    // The content is reparented into the holder, so it lives and ends with the returned scroll
    // area.
    content->setParent(holder);
    column->addWidget(content, 0, Qt::AlignTop | Qt::AlignLeft);
    // The stretch below keeps short content at the top instead of spreading it over the height.
    column->addStretch(1);
    content->setMaximumWidth(kScrolledWidth);
    row->addStretch(0);
    row->addWidget(holder, 1);
    row->addStretch(0);
    area->setWidget(canvas);
    // A wide pane keeps its column centred: the sides share what is left.
    row->setAlignment(holder, Qt::AlignHCenter);
    return area;
}

void ZelkorDashboard::newCommitment() { model_.requestComposerFocus(); }

void ZelkorDashboard::retire()
{
    if (retired_) return;
    retired_ = true;
    changed_ = {};
    closeSheet();
}

void ZelkorDashboard::follow()
{
    // A write below announces a change that comes back here: run again
    // after this pass rather than inside it.
    if (following_) {
        followAgain_ = true;
        return;
    }
    following_ = true;
    // The loop repeats until a pass ends with no re-entrant change. Order matters: react can
    // switch section and reset paneSection_, which renderDetail then acts on, and syncSheet runs
    // last so the sheet sees the settled state.
    do {
        followAgain_ = false;
        react();
        renderDetail(false);
        renderHints();
        syncSheet();
    } while (followAgain_);
    following_ = false;
}

void ZelkorDashboard::react()
{
    // Copied before any write, since setSection and setHandoff change the value the reference
    // reads. Each write re-enters follow, which only marks another pass.
    if (const auto& handoff = model_.handoff()) {
        auto taken = *handoff;
        model_.setSection(Section::today);
        shape_.adopt(std::move(taken.proposals), std::move(taken.sourceText), std::move(taken.observed));
        model_.setHandoff(std::nullopt);
        paneSection_.reset(); // the Today pane shows the composer afresh
    }
    if (const auto& seed = model_.composerSeed()) {
        // Copied and cleared first, so the seed is used once whether it fills the composer or is
        // dropped.
        const std::string text = *seed;
        model_.setComposerSeed(std::nullopt);
        // A composer holding text or proposals keeps them; the seed is dropped.
        if (shape_.text().empty() && shape_.proposals().empty()) {
            model_.setSection(Section::today);
            shape_.setText(text);
            paneSection_.reset();
            model_.requestComposerFocus();
        }
    }
}

void ZelkorDashboard::renderDetail(bool force)
{
    // Nothing to render before buildBody has made the column.
    if (!detailColumn_) return;
    const Section section = model_.section();
    // Unless forced, the pane stays while its section is shown. react resets paneSection_ so that
    // Today is built afresh.
    if (!force && pane_ && paneSection_ == section) return;
    paneSection_ = section;
    if (pane_) {
        detailColumn_->removeWidget(pane_);
        // Deleted at once rather than later, so the old pane is gone before the new one takes its
        // place in this pass.
        delete pane_.data();
    }
    // The hosted builder gets the models the dashboard owns, so their state survives a rebuild of
    // the pane. A missing builder or a null result gives an empty widget.
    QWidget* content = hosted_.pane ? hosted_.pane(section, shape_, dayDump_, composer_) : nullptr;
    if (!content) content = new QWidget;
    if (const auto top = scrolledTop(section)) content = scrolled(*top, content);
    // A name the hosted pane gave itself is kept, else it becomes detailPane; the section property
    // records which section it shows.
    content->setObjectName(content->objectName().isEmpty() ? QStringLiteral("detailPane") : content->objectName());
    content->setProperty("section", QString::fromStdString(PanelModel::rawValue(section)));
    pane_ = content;
    // Index 0 keeps it above the hint row, and stretch 1 gives it all the spare height.
    detailColumn_->insertWidget(0, content, 1);
}

void ZelkorDashboard::renderHints()
{
    if (!hintRow_) return;
    const auto& status = model_.status();
    // The whole footer hides while signed out; each hint also hides on its own when it has nothing
    // to show.
    hintRow_->setVisible(status.signedIn);
    const auto left = leftHint(status);
    const auto right = rightHint(status);
    leftHint_->setText(left ? QString::fromStdString(*left) : QString());
    leftHint_->setVisible(left.has_value());
    rightHint_->setText(right ? QString::fromStdString(*right) : QString());
    rightHint_->setVisible(right.has_value());
}

ZelkorDashboard::Sheet ZelkorDashboard::wantedSheet() const
{
    // When several are requested at once the order is help, restore, start, profile. A lower one
    // waits until the higher one is dismissed.
    if (model_.showingHelp()) return Sheet::help;
    if (model_.workspaceRecovery()) return Sheet::restore;
    if (model_.startSheet()) return Sheet::start;
    if (model_.showingProfile()) return Sheet::profile;
    return Sheet::none;
}

void ZelkorDashboard::syncSheet()
{
    const Sheet wanted = wantedSheet();
    // The same kind is still up, so the dialog is kept rather than reopened.
    if (wanted == sheetKind_ && sheet_) {
        // A new offer or preflight while the sheet is up updates it in place.
        if (wanted == Sheet::restore && model_.workspaceRecovery() != shownRecovery_) fillSheet();
        // The start sheet is seeded once per commitment: only another one
        // makes it afresh.
        if (wanted == Sheet::start && model_.startSheet() && shownPreflight_ && model_.startSheet()->commitmentId != shownPreflight_->commitmentId)
            fillSheet();
        return;
    }
    // Any other change closes the current sheet before opening the wanted one, so at most one is
    // up.
    closeSheet();
    if (wanted != Sheet::none) openSheet(wanted);
}

namespace {

// The dashboard's sheet. The start sheet is answered only by its own Start
// or Cancel: the window's close button and the dialog's reject (Escape
// reaching the dialog) do nothing there.
class DashboardSheetDialog final : public QDialog {
public:
    // inert is true only for the start sheet.
    DashboardSheetDialog(bool inert, QWidget* parent)
        : QDialog(parent)
        , inert_(inert)
    {
    }

    void reject() override
    {
        if (!inert_) QDialog::reject();
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (inert_)
            event->ignore();
        else
            QDialog::closeEvent(event);
    }

private:
    bool inert_;
};

} // namespace

void ZelkorDashboard::openSheet(Sheet kind)
{
    // Parented to the dashboard, so it ends with it; window modality blocks only the main window.
    auto* dialog = new DashboardSheetDialog(kind == Sheet::start, this);
    dialog->setObjectName("dashboardSheet");
    dialog->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    sheet_ = dialog;
    sheetKind_ = kind;
    // Reset so that each new start sheet needs its own Start or Cancel.
    startAnswered_ = false;
    // The kind is captured, so sheetFinished can ignore a finished signal from a dialog that has
    // since been replaced.
    connect(dialog, &QDialog::finished, this, [this, kind] { sheetFinished(kind); });
    // Filled before it is positioned, so the dialog already has its content size when it is
    // centred.
    fillSheet();
    if (kind == Sheet::start) {
        // Top-centred on the main window, like a sheet.
        const QRect main = window()->frameGeometry();
        // Example: a 1000-wide window at x 200 and a 400-wide dialog put the dialog at x 500,
        // level with the window's top.
        dialog->move(main.x() + (main.width() - dialog->width()) / 2, main.y());
    }
    // open shows the dialog modally without blocking this call; its end arrives through finished.
    dialog->open();
}

void ZelkorDashboard::fillSheet()
{
    if (!sheet_) return;
    const Sheet kind = sheetKind_;
    // Only the previous TextSized child is removed; the dialog's layout stays and takes the new
    // one.
    if (auto* old = sheet_->findChild<TextSized*>(QString(), Qt::FindDirectChildrenOnly)) {
        sheet_->layout()->removeWidget(old);
        delete old;
    }
    shownRecovery_ = model_.workspaceRecovery();
    shownPreflight_ = model_.startSheet();
    // Each fill gets a fresh kept slot, so a refilled start sheet starts with empty state, while
    // TextSized rebuilds within one fill share this slot.
    startSheetKept_ = std::make_shared<std::any>();
    // build reads shownRecovery_ and shownPreflight_ when it runs, so a TextSized rebuild uses
    // what the last fill recorded.
    auto build = [this, kind]() -> QWidget* {
        QWidget* content = nullptr;
        switch (kind) {
        case Sheet::help:
            // Each card gets a close callback that clears the model's flag; the follow that this
            // triggers then closes the sheet.
            if (hosted_.helpCard) content = hosted_.helpCard([this] { model_.setShowingHelp(false); });
            break;
        case Sheet::profile:
            if (hosted_.profileCard) content = hosted_.profileCard([this] { model_.setShowingProfile(false); });
            break;
        case Sheet::restore:
            if (hosted_.restorePrompt && shownRecovery_)
                content = hosted_.restorePrompt(*shownRecovery_,
                    [this] {
                        if (model_.actions.restoreWorkspace) model_.actions.restoreWorkspace();
                    },
                    [this] {
                        if (model_.actions.keepWorkspace) model_.actions.keepWorkspace();
                    });
            break;
        case Sheet::start:
            if (hosted_.startSheet && shownPreflight_) content = hosted_.startSheet(startSheetHooks(*shownPreflight_));
            break;
        case Sheet::none: break;
        }
        return content ? content : new QWidget;
    };
    auto* root = new TextSized(scale_, appearance_, build, sheet_);
    sheet_->layout()->addWidget(root);
    // The hosted view names its sheet.
    if (root->content()) sheet_->setWindowTitle(root->content()->windowTitle());
    // Sized to the new content, since a refill can change what the sheet holds.
    sheet_->adjustSize();
}

StartSheetHooks ZelkorDashboard::startSheetHooks(const WorkspacePreflight& preflight)
{
    StartSheetHooks hooks;
    // start holds its own copy of the preflight, so the answer refers to the one shown even if the
    // model has moved on.
    hooks.preflight = preflight;
    hooks.start = [this, preflight](std::optional<WorkspaceMode> mode, bool remember, const SessionPreparationDraft& draft,
                      const std::vector<WorkspaceResourceState>& states, const std::optional<NamedWorkspace>& named) {
        // Marked answered before the action, so the close that follows does not also cancel the
        // start.
        startAnswered_ = true;
        if (model_.actions.startWorkspace) model_.actions.startWorkspace(preflight, mode, remember, draft, states, named);
    };
    hooks.cancel = [this] {
        startAnswered_ = true;
        if (model_.actions.cancelWorkspaceStart) model_.actions.cancelWorkspaceStart();
    };
    hooks.loadPicker = [this](std::function<void(std::vector<CatalogApp>, std::optional<WorkspaceTabRef>)> done) {
        if (model_.actions.workspacePicker) model_.actions.workspacePicker(std::move(done));
    };
    // The commitment id is captured here and added to the action's arguments.
    hooks.rememberDestination = [this, commitmentId = preflight.commitmentId](const std::optional<std::string>& url, const std::string& resourceId) {
        if (model_.actions.rememberWorkspaceDestination) model_.actions.rememberWorkspaceDestination(url, resourceId, commitmentId);
    };
    hooks.saveWorkspace = [this](const NamedWorkspace& workspace) { model_.saveWorkspace(workspace); };
    hooks.forgetWorkspace = [this](const std::string& id) { model_.forgetWorkspace(id); };
    // A missing action reads as not the first workspace.
    hooks.isFirstWorkspace = [this] { return model_.actions.isFirstWorkspace ? model_.actions.isFirstWorkspace() : false; };
    hooks.listWorkspaces = [this] { return model_.listWorkspaces(); };
    hooks.claimPrepareTip = [this] {
        // The claim's result is discarded; only the call matters here.
        if (model_.actions.claimHint) (void)model_.actions.claimHint(FirstSession::Hint::prepareTip);
    };
    hooks.inFront = [this] { return model_.appActive() && model_.windowVisible() && !model_.windowOccluded(); };
    hooks.kept = startSheetKept_;
    return hooks;
}

void ZelkorDashboard::closeSheet()
{
    // No dialog: only the kind is reset.
    if (!sheet_) {
        sheetKind_ = Sheet::none;
        return;
    }
    QDialog* dialog = sheet_;
    // done emits finished within this call, and closingSheet_ makes sheetFinished skip the
    // write-back.
    closingSheet_ = true;
    dialog->done(QDialog::Rejected);
    closingSheet_ = false;
    sheet_ = nullptr;
    sheetKind_ = Sheet::none;
    // Deleted later rather than at once, so a dialog still inside its own event or signal handling
    // is not destroyed under it.
    dialog->deleteLater();
}

void ZelkorDashboard::sheetFinished(Sheet kind)
{
    // Closed because the model no longer asks for it: nothing to write back.
    if (closingSheet_ || kind != sheetKind_) return;
    QDialog* dialog = sheet_;
    sheet_ = nullptr;
    sheetKind_ = Sheet::none;
    if (dialog) dialog->deleteLater();
    switch (kind) {
    case Sheet::help: model_.setShowingHelp(false); break;
    case Sheet::profile: model_.setShowingProfile(false); break;
    case Sheet::restore: model_.setWorkspaceRecovery(std::nullopt); break;
    case Sheet::start: {
        // Gone without an answer (its window closed): the start is
        // cancelled, or the program would refuse every later start as
        // still pending.
        const bool answered = startAnswered_;
        model_.setStartSheet(std::nullopt);
        if (!answered && model_.actions.cancelWorkspaceStart) model_.actions.cancelWorkspaceStart();
        break;
    }
    case Sheet::none: break;
    }
}
