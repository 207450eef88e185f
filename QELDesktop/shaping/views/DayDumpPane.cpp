/*
 * Builds the brain-dump pane once and redraws it from DayDumpLook whenever the day dump model
 * signals a change. The header, writing stage and error label are made once and are only shown,
 * hidden or refilled. The picking card is rebuilt whenever its look, the busy flag or the stage
 * differs. The proposing stage is rebuilt only when its proposal ids change and is otherwise
 * updated in place, while the first show hands off to the feed and starts the workspace picker
 * fetch.
 */
#include "shaping/views/DayDumpPane.h"

#include "kit/Copy.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/PanelCard.h"
#include "kit/PillButton.h"
#include "kit/Symbol.h"
#include "onboarding/screens/EmptyPaneScene.h"
#include "onboarding/screens/ThinkingLine.h"
#include "panel/PanelModel.h"
#include "shaping/ProposalCard.h"
#include "shaping/views/DayDumpRow.h"
#include "shaping/views/FieldLook.h"
#include "shaping/views/FixedDigitsLine.h"
#include "workspace/views/WorkspaceSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

namespace {

QString dumpText(const std::string& text) { return QString::fromStdString(text); }

// Every text line in the pane is a plain-text callout label, so model text containing markup
// characters shows literally. Wrap is off only for the pick header beside its count.
KitLabel* dumpLine(const std::string& text, double points, Type::Weight weight, Palette::Color ink, QWidget* parent, bool wrap = true)
{
    auto* label = new KitLabel(dumpText(text), Type::Role::callout, ink, parent);
    label->setBaseSize(points, weight);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    return label;
}

template <std::size_t N>
QStringList dumpPhrases(const std::array<std::string_view, N>& phrases)
{
    QStringList out;
    // Each view is converted with its explicit size, so the phrases need not be null-terminated.
    for (const auto phrase : phrases) out << QString::fromUtf8(phrase.data(), static_cast<qsizetype>(phrase.size()));
    return out;
}

PillButton* dumpPill(const char* title, PillButton::Style style, int width, std::function<void()> action, QWidget* parent)
{
    auto* pill = new PillButton(QString::fromUtf8(title), style, std::move(action), parent);
    // The accessible name repeats the title so screen readers announce it. Retitling must update
    // both, as renderWriting does.
    pill->setAccessibleName(QString::fromUtf8(title));
    pill->setMaximumWidth(width);
    return pill;
}

QWidget* dumpSpinner(QWidget* parent)
{
    auto* spinner = new QProgressBar(parent);
    spinner->setObjectName("progress");
    // A 0..0 range puts the bar in busy mode, so it animates without a value. The object name lets
    // renderProposing find it.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(KitStyle::scaled(16, parent), KitStyle::scaled(6, parent));
    return spinner;
}

} // namespace

DayDumpPane::DayDumpPane(Deps deps, QWidget* parent)
    : QWidget(parent)
    , deps_(std::move(deps))
    , feed_(deps_.model, deps_.dump, deps_.dayDumpOn)
{
    setObjectName("dumpPane");
    // A deps width above 720 is clamped through laidOutWidth and rounded to whole pixels.
    setMaximumWidth(static_cast<int>(std::lround(DayDumpLook::laidOutWidth(deps_.width))));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(14);
    auto* header = new QWidget(this);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(2);
    // The header sits at index 0 and the writing stage at 1, which is why stage cards are inserted
    // at 2.
    auto* title = dumpLine(DayDumpLook::kTitle, 26, Type::Weight::bold, Palette::Color::text, header);
    title->setObjectName("heading");
    headerColumn->addWidget(title);
    headerColumn->addWidget(dumpLine(DayDumpLook::kRestGoes, 15, Type::Weight::regular, Palette::Color::text3, header));
    column_->addWidget(header);

    writing_ = new QWidget(this);
    writing_->setObjectName("writing");
    {
        auto* stage = new QVBoxLayout(writing_);
        stage->setContentsMargins(0, 0, 0, 0);
        stage->setSpacing(12);
        auto* card = new PanelCard(true, writing_);
        card->body()->setSpacing(10);
        editor_ = new QPlainTextEdit(card);
        editor_->setObjectName("dumpText");
        editor_->setAccessibleName(tr("Brain dump"));
        editor_->setPlaceholderText(dumpText(DayDumpLook::kPlaceholder));
        FieldLook::install(editor_, 13, Palette::Color::card, Palette::Color::hair, 4, 11);
        const int line = editor_->fontMetrics().lineSpacing();
        // The editor height spans 8 to 24 lines plus 24 pixels; at 16-pixel line spacing that is
        // 152 to 408.
        editor_->setMinimumHeight(line * 8 + 24);
        editor_->setMaximumHeight(line * 24 + 24);
        editor_->setPlainText(dumpText(deps_.dump.text()));
        // The comparison stops the echo: when renderWriting sets the editor from the model,
        // textChanged fires with identical text and setText is not called again.
        connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
            const auto text = editor_->toPlainText().toStdString();
            if (text != deps_.dump.text()) deps_.dump.setText(text);
        });
        card->body()->addWidget(editor_);
        writingCommitted_ = new QWidget(card);
        card->body()->addWidget(writingCommitted_);
        writingBusy_ = new ThinkingLine(dumpPhrases(Copy::dayDumpReadingPhrases), DayDumpLook::kPhraseEvery, card);
        card->body()->addWidget(writingBusy_);
        writingButtons_ = new QWidget(card);
        auto* row = new QHBoxLayout(writingButtons_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        // The title and enabled state are reset on every render from the look.
        narrow_ = dumpPill("Narrow it down", PillButton::Style::primary, 190, [this] { deps_.dump.narrow(deps_.model.actions); }, writingButtons_);
        narrow_->setObjectName("narrow");
        row->addWidget(narrow_);
        backToList_ = dumpPill("Back to the list", PillButton::Style::ghost, 150, [this] { deps_.dump.setStage(DayDumpModel::Stage::picking); }, writingButtons_);
        backToList_->setObjectName("backToList");
        row->addWidget(backToList_);
        row->addStretch(1);
        card->body()->addWidget(writingButtons_);
        stage->addWidget(card);
        illustration_ = new EmptyPaneScene(FirstRunArt::Scene::captureC, writing_);
        illustration_->setMaximumWidth(200);
        stage->addWidget(illustration_, 0, Qt::AlignLeft);
    }
    column_->addWidget(writing_);
    error_ = dumpLine(std::string(), 11, Type::Weight::semibold, Palette::Color::dangerInk, this);
    error_->setObjectName("dumpError");
    column_->addWidget(error_);
    // The stretch after the error label keeps everything top-aligned; inserting at 2 places a
    // stage card between the writing stage and this label.
    column_->addStretch(1);

    // The subscription is made last, so render only runs once every fixed widget exists; the
    // explicit call draws the initial state.
    changed_ = deps_.dump.changed.subscribe([this] { render(); });
    render();
}

DayDumpPane::~DayDumpPane() = default;

QSize DayDumpPane::sizeHint() const
{
    QSize size = QWidget::sizeHint();
    // Caps the hint at the maximum width, so parent layouts never ask for more than the pane can
    // take.
    size.setWidth(std::min(size.width(), maximumWidth()));
    return size;
}

void DayDumpPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show counts; hiding and reshowing neither re-adopts nor refetches.
    if (appeared_) return;
    appeared_ = true;
    feed_.appeared();
    fetchPicker();
}

void DayDumpPane::fetchPicker()
{
    // One fetch per draft id: an id already asked returns early, while a new draft id starts a
    // fresh request.
    if (picker_.asked(deps_.dump.draftId())) return;
    auto answered = picker_.ask(deps_.dump.draftId(), [this] {
        proposalIds_.clear(); // the cards' workspace blocks take the new catalogue
        render();
    });
    // The answer is wrapped by the pane's lifetime token before it is handed to the action; with
    // no workspacePicker action nothing is requested.
    if (deps_.model.actions.workspacePicker) deps_.model.actions.workspacePicker(lifetime_.guard(std::move(answered)));
}

void DayDumpPane::renderWriting()
{
    const auto& w = *shown_.writing;
    // The text is replaced only when it differs, so typing does not reset the cursor or undo
    // history on every render.
    if (editor_->toPlainText().toStdString() != deps_.dump.text()) editor_->setPlainText(dumpText(deps_.dump.text()));
    editor_->setEnabled(!deps_.dump.busy());
    // The committed list is rebuilt from scratch. Deleting the old layout and its direct children
    // lets a new layout be installed on the same widget.
    delete writingCommitted_->layout();
    for (auto* child : writingCommitted_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
    auto* committed = new QVBoxLayout(writingCommitted_);
    committed->setContentsMargins(0, 0, 0, 0);
    committed->setSpacing(2);
    if (!w.committed.empty()) {
        committed->addWidget(dumpLine(DayDumpLook::kAlreadyOnToday, 11, Type::Weight::semibold, Palette::Color::text3, writingCommitted_));
        for (const auto& text : w.committed) committed->addWidget(dumpLine(text, 12, Type::Weight::regular, Palette::Color::text3, writingCommitted_));
    }
    writingCommitted_->setVisible(!w.committed.empty());
    // Busy swaps the buttons for the reading phrases rather than disabling them.
    writingBusy_->setVisible(shown_.busy);
    writingButtons_->setVisible(!shown_.busy);
    narrow_->setText(dumpText(w.narrowTitle));
    narrow_->setAccessibleName(dumpText(w.narrowTitle));
    narrow_->setEnabled(w.narrowEnabled);
    backToList_->setVisible(w.backToList);
    illustration_->setHolding(static_cast<int>(deps_.dump.items().size()));
    illustration_->setNarrowed(false);
    illustration_->setVisible(w.illustration);
}

QWidget* DayDumpPane::buildPicking()
{
    const auto& p = *shown_.picking;
    // Built without a parent; render inserts it into the column, which reparents it.
    auto* card = new PanelCard(true);
    card->setObjectName("picking");
    auto* body = card->body();
    body->setSpacing(12);
    if (p.added) {
        auto* added = dumpLine(*p.added, 11, Type::Weight::semibold, Palette::Color::accentInk, card);
        added->setObjectName("justAdded");
        body->addWidget(added);
    }
    if (p.say) {
        auto* say = dumpLine(*p.say, 15, Type::Weight::regular, Palette::Color::text, card);
        say->setObjectName("say");
        body->addWidget(say);
    }
    if (p.nothingLeft) body->addWidget(dumpLine(*p.nothingLeft, 15, Type::Weight::regular, Palette::Color::text, card));
    if (p.limit) body->addWidget(dumpLine(*p.limit, 13, Type::Weight::semibold, Palette::Color::accentInk, card));
    // The header, count and open line appear only together. The count falls back to empty, though
    // of() always sets it along with the header.
    if (p.pickHeader) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(dumpLine(*p.pickHeader, 15, Type::Weight::semibold, Palette::Color::text, card, false));
        auto* count = new FixedDigitsLine(12, Palette::Color::text3, 0, Qt::AlignLeft, card);
        count->setObjectName("pickCount");
        count->setText(dumpText(p.count.value_or(std::string())));
        row->addWidget(count);
        row->addStretch(1);
        body->addLayout(row);
        if (p.openLine) body->addWidget(dumpLine(*p.openLine, 12, Type::Weight::regular, Palette::Color::text3, card));
    }
    auto rows = [this, card](const std::vector<DayDumpLook::Row>& items) {
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        for (const auto& item : items) column->addWidget(new DayDumpRow(item, [this, id = item.id] { deps_.dump.toggle(id); }, card));
        return column;
    };
    body->addLayout(rows(p.rows));
    // Away rows get the same toggle as pickable ones, placed under the note.
    if (!p.away.empty()) {
        auto* note = new QVBoxLayout;
        note->setSpacing(2);
        note->addWidget(dumpLine(DayDumpLook::kAwayTitle, 11, Type::Weight::semibold, Palette::Color::text3, card));
        note->addWidget(dumpLine(DayDumpLook::kAwayNote, 12, Type::Weight::regular, Palette::Color::text3, card));
        body->addLayout(note);
        body->addLayout(rows(p.away));
    }
    if (!p.committed.empty()) {
        body->addWidget(dumpLine(DayDumpLook::kAlreadyOnToday, 11, Type::Weight::semibold, Palette::Color::text3, card));
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        for (const auto& text : p.committed) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            auto* mark = new QLabel(card);
            mark->setPixmap(QPixmap::fromImage(
                Symbol::image("checkmark.circle.fill", KitStyle::scaled(13, card), KitStyle::color(Palette::Color::accentInk, card))));
            row->addWidget(mark, 0, Qt::AlignTop);
            row->addWidget(dumpLine(text, 13, Type::Weight::regular, Palette::Color::text3, card), 1);
            column->addLayout(row);
        }
        body->addLayout(column);
    }
    if (p.hint) {
        auto* hint = dumpLine(*p.hint, 12, Type::Weight::regular, Palette::Color::text3, card);
        hint->setObjectName("hint");
        body->addWidget(hint);
    }
    if (p.restGoes) body->addWidget(dumpLine(DayDumpLook::kRestGoes, 12, Type::Weight::regular, Palette::Color::text3, card));
    // While busy, the whole button row is replaced by rotating shaping phrases.
    if (shown_.busy) {
        body->addWidget(new ThinkingLine(dumpPhrases(Copy::dumpShapingPhrases), DayDumpLook::kPhraseEvery, card));
    } else {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        if (p.narrow) {
            // Unlike the writing stage's button, this one calls shapeChosen.
            auto* narrow = dumpPill("Narrow it down", PillButton::Style::primary, 190, [this] { deps_.dump.shapeChosen(deps_.model.actions); }, card);
            narrow->setObjectName("narrowChosen");
            narrow->setEnabled(p.narrowEnabled);
            row->addWidget(narrow);
        }
        auto* cameUp = dumpPill("Something came up", PillButton::Style::ghost, 170, [this] { deps_.dump.startOver(); }, card);
        cameUp->setObjectName("somethingCameUp");
        row->addWidget(cameUp);
        row->addStretch(1);
        body->addLayout(row);
    }
    return card;
}

QWidget* DayDumpPane::buildProposing()
{
    auto& dump = deps_.dump;
    const auto& p = *shown_.proposing;
    // Recording the ids here lets render tell whether the next look needs a rebuild.
    proposalIds_ = p.proposalIds;
    cards_.clear();
    auto* stage = new QWidget;
    stage->setObjectName("proposing");
    auto* column = new QVBoxLayout(stage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (const auto& proposal : dump.proposals()) {
        const std::string id = proposal.id;
        ProposalCard::Fields f;
        f.proposal = proposal;
        // The callbacks capture the id by value and the model by reference, since the card
        // outlives this loop.
        f.onMinutes = [&dump, id](std::optional<int> minutes) { dump.setMinutes(id, minutes); };
        f.onDrop = [&dump, id] { dump.drop(id); };
        f.onEdit = [&dump, id](ProposalCard::Field field, const std::string& text) {
            // ProposalCard::Field is cast through int, so the two enums must keep the same order
            // of values.
            dump.setField(id, static_cast<ShapedProposal::Field>(static_cast<int>(field)), text);
        };
        f.hasWorkspaceEdits = true;
        // Each workspace section reads the picker's catalogue and tab when it is built, so only a
        // rebuild shows a later answer.
        f.workspace = [this, &dump, id](const ShapedProposal& shown) {
            WorkspaceSection::Fields w;
            w.proposal = shown;
            w.onWorkspace = [&dump, id](const std::vector<std::string>& apps, const std::vector<std::string>& sites) { dump.setWorkspace(id, apps, sites); };
            w.source = dump.source(id);
            w.catalog = picker_.catalog();
            w.currentTab = picker_.tab();
            w.onResource = [&dump](const WorkspaceLaunchResource& resource) { dump.addDraftResource(resource); };
            auto* section = new WorkspaceSection(std::move(w), deps_.clock);
            return ProposalCard::WorkspaceBlock{section, [section](const ShapedProposal& changed) { section->setProposal(changed); }};
        };
        f.showWhy = true;
        auto* card = new PanelCard(true, stage);
        auto* proposalCard = new ProposalCard(std::move(f), card);
        card->body()->addWidget(proposalCard);
        cards_.push_back(proposalCard);
        column->addWidget(card);
    }
    auto* decision = new PanelCard(true, stage);
    decision->setObjectName("decisionCard");
    decision->body()->setSpacing(10);
    auto* watched = dumpLine(DayDumpLook::kWatched, 12, Type::Weight::regular, Palette::Color::text3, decision);
    watched->setObjectName("watched");
    decision->body()->addWidget(watched);
    auto* clickAny = dumpLine(DayDumpLook::kClickAny, 12, Type::Weight::regular, Palette::Color::text3, decision);
    clickAny->setObjectName("clickAny");
    decision->body()->addWidget(clickAny);
    decision->body()->addWidget(dumpLine(DayDumpLook::kRestGoes, 12, Type::Weight::regular, Palette::Color::text3, decision));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* protect = dumpPill("Protect these", PillButton::Style::primary, 170, [this] {
        // An empty onCommitted is replaced with a no-op before it reaches commit.
        deps_.dump.commit(deps_.model.actions, deps_.onCommitted ? deps_.onCommitted : [] {});
    }, decision);
    protect->setObjectName("protect");
    row->addWidget(protect);
    auto* back = dumpPill("Back to the list", PillButton::Style::ghost, 150, [this] { deps_.dump.setStage(DayDumpModel::Stage::picking); }, decision);
    back->setObjectName("backToList");
    row->addWidget(back);
    // renderProposing finds the spinner by its object name and shows it only while busy.
    row->addWidget(dumpSpinner(decision));
    row->addStretch(1);
    decision->body()->addLayout(row);
    column->addWidget(decision);
    return stage;
}

void DayDumpPane::renderProposing()
{
    const auto& p = *shown_.proposing;
    const auto& proposals = deps_.dump.proposals();
    // Cards are updated in place by index; this relies on the ids matching, which render checked
    // before calling here.
    for (std::size_t i = 0; i < cards_.size() && i < proposals.size(); ++i) cards_[i]->setProposal(proposals[i], {});
    // The lookup is by object name, so buildProposing must keep these names unique within the
    // stage.
    proposing_->findChild<QWidget*>("watched")->setVisible(p.watched);
    proposing_->findChild<QWidget*>("clickAny")->setVisible(p.clickAny);
    proposing_->findChild<QWidget*>("protect")->setEnabled(p.buttonsEnabled);
    proposing_->findChild<QWidget*>("backToList")->setEnabled(p.buttonsEnabled);
    proposing_->findChild<QWidget*>("progress")->setVisible(p.progress);
}

void DayDumpPane::render()
{
    const auto look = DayDumpLook::of(deps_.dump);
    // Identical looks skip all work, so an unrelated model signal costs one comparison.
    if (drawn_ && look == shown_) return;
    // This is computed before shown_ is overwritten. Busy is compared separately because it also
    // selects the phrases row in the picking card.
    const bool pickingChanged = !drawn_ || look.picking != shown_.picking || look.busy != shown_.busy || look.stage != shown_.stage;
    shown_ = look;
    drawn_ = true;
    // Each redraw after the first show checks for a new draft id; fetchPicker returns early when
    // the id was already asked.
    if (appeared_) fetchPicker();

    writing_->setVisible(look.writing.has_value());
    if (look.writing) renderWriting();

    if (pickingChanged) {
        if (picking_) {
            picking_->hide();
            // deleteLater, not delete, because render can run inside the signal handler of a row
            // or button in this very card.
            picking_->deleteLater();
        }
        if (look.picking) {
            picking_ = buildPicking();
            column_->insertWidget(2, picking_);
        }
    }
    // Leaving proposing, or getting a different set of ids, tears the stage down. Otherwise the
    // existing cards keep their edits and are refreshed below.
    if (!look.proposing || look.proposing->proposalIds != proposalIds_) {
        if (proposing_) {
            proposing_->hide();
            proposing_->deleteLater();
        }
        proposalIds_.clear();
        cards_.clear();
        if (look.proposing) {
            proposing_ = buildProposing();
            column_->insertWidget(2, proposing_);
        }
    }
    if (look.proposing && proposing_) renderProposing();

    error_->setVisible(look.error.has_value());
    // An absent error both hides the label and empties its text.
    error_->setText(dumpText(look.error.value_or(std::string())));
}
