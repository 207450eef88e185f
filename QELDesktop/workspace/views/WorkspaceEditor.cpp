/*
 * A Qt widget that edits a workspace draft: its name, its members, an add area and, on a cold
 * start, kinds of work to seed from. Each edit changes fields_.draft in place and then calls
 * render(), which discards and rebuilds the whole body below the header. Save and Return hand the
 * draft to onSave; Cancel and Escape call onCancel. The add area moves between closed, menu and
 * typing; while typing, each keystroke rebuilds only the suggestion list, so the field itself is
 * not recreated. Every addition goes through add(), which refuses a subject already present and
 * caps the list at kMaxMembers.
 */
#include "workspace/views/WorkspaceEditor.h"

#include "kit/ChipButton.h"
#include "kit/Copy.h"
#include "kit/FlowRow.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/PillButton.h"
#include "platform/Utf8Text.h"
#include "platform/Uuid.h"
#include "workspace/model/WorkspaceArtifact.h"
#include "workspace/model/WorkspaceEntry.h"
#include "workspace/model/WorkspaceEntryCopy.h"
#include "workspace/model/WorkspaceSeed.h"
#include "workspace/views/WorkspaceField.h"
#include "workspace/views/WorkspacePickerChoices.h"
#include "workspace/views/WorkspaceRowIcon.h"
#include "workspace/views/WorkspaceTextButton.h"
#include "workspace/views/WorkspaceViewParts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

using Palette::Color;
using WorkspaceViewParts::text;

namespace {

constexpr double kRowText = 13;
constexpr int kIndent = 8;

ChipButton* chip(std::string_view title, ChipButton::Look look, const char* name, std::function<void()> tap)
{
    // The chip is created without a parent; it takes one when a layout places it in a widget.
    auto* button = new ChipButton(QString::fromUtf8(title), look, std::move(tap));
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// A one-point line across the column in the hairline colour.
class Hairline final : public QWidget {
public:
    // The height is fixed at one; the width follows the layout.
    Hairline() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), KitStyle::color(Color::hair, this)); }
};

// A choice of the add area, the whole line its hit area.
WorkspaceTextButton* choice(const QString& label, const QString& note, const char* name, std::function<void()> tap)
{
    auto* button = new WorkspaceTextButton(label, note, {}, std::move(tap));
    button->setObjectName(QString::fromLatin1(name));
    // Expanding horizontally makes the whole line clickable, not only its text.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

QWidget* indented(QLayout* inner)
{
    auto* box = new QWidget;
    auto* outer = new QHBoxLayout(box);
    // Only the left margin is set, kIndent (8), so nested choices stand out from the column edge.
    outer->setContentsMargins(kIndent, 0, 0, 0);
    outer->addLayout(inner);
    return box;
}

QWidget* flow(const std::vector<QWidget*>& items)
{
    auto* box = new QWidget;
    // The flow row is made on box, so returning box carries the whole row and its items.
    auto* row = new FlowRow(6, 6, box);
    for (auto* item : items) row->addWidget(item);
    return box;
}

} // namespace

// The header and footer are built once here; only the body inside bodyHolder_ is rebuilt later.
// icons_ and clock_ are held by reference and must outlive the editor.
WorkspaceEditor::WorkspaceEditor(Fields fields, WorkspaceIcons& icons, const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , fields_(std::move(fields))
    , icons_(icons)
    , clock_(clock)
{
    setObjectName(QStringLiteral("workspaceEditor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* header = new QVBoxLayout;
    header->setSpacing(2);
    auto* setup = new KitLabel(QString::fromUtf8(Copy::workspaceEditorSetup), Type::Role::label, Color::text3);
    setup->setObjectName(QStringLiteral("setupLabel"));
    header->addWidget(setup);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    auto* nameLabel = new KitLabel(QString::fromUtf8(Copy::workspaceEditorName), Type::Role::label, Color::text3);
    nameLabel->setFixedWidth(48);
    nameLine->addWidget(nameLabel, 0, Qt::AlignBaseline);
    auto* name = new WorkspaceField(QString::fromUtf8(Copy::workspaceEditorNamePlaceholder), WorkspaceField::Look::pane);
    name->setObjectName(QStringLiteral("nameField"));
    name->setText(QString::fromStdString(fields_.draft.name));
    name->onSubmit = [] {}; // Return in the name field saves nothing
    // textEdited fires only on the user's edits, so the setText above does not write back into the
    // draft.
    connect(name, &QLineEdit::textEdited, this, [this](const QString& value) { fields_.draft.name = value.toStdString(); });
    nameLine->addWidget(name, 1, Qt::AlignBaseline);
    header->addLayout(nameLine);
    header->addWidget(text(Copy::workspaceEditorIntro, Color::text3, "intro"));
    column->addLayout(header);

    bodyHolder_ = new QVBoxLayout;
    bodyHolder_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(bodyHolder_);

    auto* footer = new QVBoxLayout;
    footer->setSpacing(6);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    // Whether Forget and its note appear is settled once, at construction, by whether onForget is
    // set.
    if (fields_.onForget) {
        auto* forget = chip(Copy::workspaceEditorForget, ChipButton::Look::quiet, "forget", [this] { fields_.onForget(); });
        forget->setToolTip(QString::fromUtf8(Copy::workspaceEditorForgetHelp));
        buttons->addWidget(forget);
    }
    buttons->addSpacing(8);
    buttons->addStretch(1);
    auto* cancel = new PillButton(QString::fromUtf8(Copy::workspaceEditorCancel), PillButton::Style::ghost, [this] {
        // Both callbacks are tested at each press, so an unset one makes its button do nothing.
        if (fields_.onCancel) fields_.onCancel();
    });
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setMaximumWidth(110);
    auto* save = new PillButton(QString::fromUtf8(Copy::workspaceEditorSave), PillButton::Style::primary, [this] {
        if (fields_.onSave) fields_.onSave(fields_.draft);
    });
    save->setObjectName(QStringLiteral("save"));
    save->setMaximumWidth(130);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    footer->addLayout(buttons);
    if (fields_.onForget) footer->addWidget(text(Copy::workspaceEditorForgetHelp, Color::text3, "forgetNote"));
    column->addLayout(footer);

    // The first render fills the body; every later change calls it again.
    render();
}

WorkspaceResolver::SubjectSet WorkspaceEditor::present() const
{
    WorkspaceResolver::SubjectSet out;
    // Recomputed on each call from the draft; it hides choices already taken and lets add() refuse
    // duplicates.
    for (const auto& member : fields_.draft.resources) out.insert(member.subject);
    return out;
}

void WorkspaceEditor::commit(const std::string& entry)
{
    const std::string trimmed = Utf8Text::trimmed(entry);
    // Because typed_ is kept on refusal, the user can correct the entry. Otherwise typed_ is
    // cleared before add() re-renders. WorkspaceEntry::member may still return nothing, in which
    // case add() only closes the add area.
    if (trimmed.empty() || !WorkspaceSubject::ofEntry(trimmed)) return; // names nothing: the field stays as it is
    typed_.clear();
    add(WorkspaceEntry::member(trimmed, fields_.catalog, clock_.now(), Uuid::random));
}

void WorkspaceEditor::add(std::optional<WorkspaceLaunchResource> member)
{
    // The add area closes even when the member is refused, for example when its subject is present
    // or the draft already holds kMaxMembers.
    addState_ = AddState::closed;
    auto& resources = fields_.draft.resources;
    if (member && !present().contains(member->subject) && resources.size() < kMaxMembers) resources.push_back(std::move(*member));
    render();
}

void WorkspaceEditor::remove(const WorkspaceLaunchResource& member)
{
    const WorkspaceSubject subject = member.subject;
    const std::string id = member.id;
    auto& resources = fields_.draft.resources;
    // Every member with the same subject goes, not only this one, and the destination settled
    // under this member's id is dropped with it.
    resources.erase(std::remove_if(resources.begin(), resources.end(), [&](const auto& other) { return other.subject == subject; }),
        resources.end());
    fields_.draft.destinations.erase(id);
    render();
}

void WorkspaceEditor::setAddState(AddState state)
{
    // Going to closed or typing clears the typed text, so the field starts empty; opening the menu
    // keeps it.
    if (state != AddState::menu) typed_.clear();
    addState_ = state;
    render();
}

void WorkspaceEditor::render()
{
    // Both point into the old body, which is about to be retired. Clearing them stops
    // renderSuggestions from reaching into it until buildAddArea sets them again in the typing
    // state.
    suggestionsHolder_ = nullptr;
    suggestions_ = nullptr;
    WorkspaceViewParts::retire(body_);
    auto* column = WorkspaceViewParts::column(body_, 6);
    column->addWidget(buildMembers());
    column->addWidget(buildAddArea());
    // On a cold start the seed area follows the add area.
    if (fields_.coldStart) column->addWidget(buildSeeds());
    bodyHolder_->addWidget(body_);
}

QWidget* WorkspaceEditor::buildMembers()
{
    QWidget* box = nullptr;
    auto* column = WorkspaceViewParts::column(box, 6);
    const auto& resources = fields_.draft.resources;
    // With no members, the empty note shows only outside a cold start; on a cold start the seed
    // area shows instead.
    if (resources.empty() && !fields_.coldStart) column->addWidget(text(Copy::workspaceEditorEmpty, Color::text3, "emptyNote", kRowText));
    for (std::size_t i = 0; i < resources.size(); ++i) {
        const auto& member = resources[i];
        const auto settled = fields_.draft.destinations.find(member.id);
        // Each row is judged again on every render from the catalogue and any destination settled
        // for this member's id, with no first action or definition of done; the result is only
        // displayed, never stored.
        const auto state = WorkspaceResolver::readiness(member, fields_.catalog, {},
            WorkspaceArtifact::intent(member.displayName, std::nullopt, std::nullopt),
            settled == fields_.draft.destinations.end() ? std::nullopt : std::optional<std::string>(settled->second));

        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("memberRow"));
        row->setMinimumHeight(24);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(new WorkspaceRowIcon(state, icons_), 0, Qt::AlignVCenter);
        line->addWidget(text(member.displayName, Color::text2, "memberName", kRowText), 0, Qt::AlignVCenter);
        line->addSpacing(6);
        line->addStretch(1);
        const auto note = Copy::workspaceReadyLabel(state.readiness, state.intent, state.destination.has_value(), state.opensInBrowser(), false);
        if (note) {
            // Readiness that the user can fix is inked with overInk; other notes are muted.
            const auto ink = WorkspaceReadinesses::fixable(state.readiness) ? Color::overInk : Color::text3;
            line->addWidget(text(*note, ink, "memberNote", 12, WorkspaceViewParts::Wrap::oneLine), 0, Qt::AlignVCenter);
        }
        // The chip holds its own copy of the member, so the tap still knows which subject to
        // remove after the body is rebuilt.
        line->addWidget(chip(Copy::workspaceEditorRemove, ChipButton::Look::quiet, "remove", [this, member] { remove(member); }), 0,
            Qt::AlignVCenter);
        column->addWidget(row);
        // Hairlines go only between rows: three members get two.
        if (i + 1 < resources.size()) column->addWidget(new Hairline);
    }
    return box;
}

QWidget* WorkspaceEditor::buildAddArea()
{
    QWidget* box = nullptr;
    auto* column = WorkspaceViewParts::column(box, 2, "addArea");
    const auto left = [](QWidget* widget) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(widget);
        line->addStretch(1);
        return line;
    };

    switch (addState_) {
    case AddState::closed:
        column->addLayout(left(chip(Copy::workspaceAdd, ChipButton::Look::plain, "add", [this] { setAddState(AddState::menu); })));
        break;
    case AddState::menu: {
        column->addLayout(left(chip(Copy::workspaceNeverMind, ChipButton::Look::plain, "neverMind", [this] { setAddState(AddState::closed); })));
        auto* choices = new QVBoxLayout;
        choices->setSpacing(2);
        const auto here = present();
        // The open tab is offered only when offersTab allows it for the subjects already present.
        if (WorkspacePickerChoices::offersTab(fields_.tab, here)) {
            choices->addWidget(choice(QString::fromStdString(fields_.tab->host), {}, "tabChoice", [this, url = fields_.tab->url] {
                add(WorkspaceResolver::siteResource(url, clock_.now(), Uuid::random));
            }));
        }
        namespace Choices = WorkspacePickerChoices;
        // At most kRunningShown running catalogue apps are listed, leaving out subjects already
        // present.
        for (const auto& app : Choices::apps(fields_.catalog, Choices::Which::running, here, kRunningShown, Choices::Leave::unbindable)) {
            choices->addWidget(choice(QString::fromStdString(app.name), {}, "runningChoice", [this, app] {
                add(WorkspaceResolver::resource(app, clock_.now(), Uuid::random));
            }));
        }
        choices->addWidget(choice(QString::fromUtf8(Copy::workspaceTypeChoice), {}, "typeChoice", [this] { setAddState(AddState::typing); }));
        column->addWidget(indented(choices));
        break;
    }
    case AddState::typing: {
        auto* block = new QVBoxLayout;
        block->setSpacing(2);
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        auto* field = new WorkspaceField(QString::fromUtf8(Copy::workspaceTypePlaceholder), WorkspaceField::Look::rounded);
        field->setObjectName(QStringLiteral("typeField"));
        field->setText(QString::fromStdString(typed_));
        // Connected after setText, so restoring typed_ does not trigger a rebuild; the explicit
        // call at the end of this case draws the first list.
        connect(field, &QLineEdit::textChanged, this, [this](const QString& value) {
            typed_ = value.toStdString();
            renderSuggestions();
        });
        // Return in the field and the Add chip both commit typed_ the same way.
        field->onSubmit = [this] { commit(typed_); };
        line->addWidget(field, 1);
        line->addWidget(chip(Copy::workspaceAdd, ChipButton::Look::plain, "typeAdd", [this] { commit(typed_); }));
        line->addWidget(chip(Copy::workspaceNeverMind, ChipButton::Look::quiet, "typeNeverMind", [this] { setAddState(AddState::closed); }));
        block->addLayout(line);
        // Kept so renderSuggestions can swap in a new list without rebuilding the field.
        suggestionsHolder_ = new QVBoxLayout;
        suggestionsHolder_->setContentsMargins(0, 0, 0, 0);
        block->addLayout(suggestionsHolder_);
        column->addWidget(indented(block));
        renderSuggestions();
        break;
    }
    }
    return box;
}

void WorkspaceEditor::renderSuggestions()
{
    // Outside the typing state the holder is null and there is nothing to update.
    if (!suggestionsHolder_) return;
    WorkspaceViewParts::retire(suggestions_);
    auto* column = WorkspaceViewParts::column(suggestions_, 2);
    const auto tabHost = fields_.tab ? std::optional<std::string>(fields_.tab->host) : std::nullopt;
    // At most kEditorLimit suggestions, leaving out subjects already present and noting the open
    // tab's host.
    const auto found = WorkspaceEntry::suggestions(typed_, fields_.catalog, tabHost, present(), WorkspaceEntry::kEditorLimit);
    for (const auto& suggestion : found) {
        column->addWidget(choice(QString::fromStdString(suggestion.label), QString::fromStdString(Copy::workspaceSuggestionNote(suggestion)),
            "suggestion", [this, entry = suggestion.entry] { commit(entry); }));
    }
    const std::string trimmed = Utf8Text::trimmed(typed_);
    // When nothing matches a non-blank entry, a line describes how the resolver would read it
    // instead.
    if (found.empty() && !trimmed.empty())
        column->addWidget(text(Copy::workspaceEntryFallback(WorkspaceEntry::resolve(typed_, fields_.catalog)), Color::text3, "fallbackLine"));
    suggestionsHolder_->addWidget(suggestions_);
}

QWidget* WorkspaceEditor::buildSeeds()
{
    QWidget* box = nullptr;
    auto* column = WorkspaceViewParts::column(box, 6, "seeds");
    column->addSpacing(4);
    column->addWidget(new Hairline);
    column->addSpacing(4);
    column->addWidget(text(Copy::workspaceSeedAsk, Color::text3, "seedAsk"));
    std::vector<QWidget*> kinds;
    for (const auto& kind : WorkspaceSeed::kinds()) {
        const bool picked = pickedKind_ == kind.id;
        // Each chip captures whether it was picked at build time; this holds because every tap
        // re-renders. Tapping the picked kind clears the pick; tapping another switches to it.
        kinds.push_back(chip(kind.label, picked ? ChipButton::Look::plain : ChipButton::Look::quiet, "seedKind", [this, id = kind.id, picked] {
            pickedKind_ = picked ? std::nullopt : std::optional<std::string>(id);
            render();
        }));
    }
    column->addWidget(flow(kinds));
    if (pickedKind_) {
        const auto places = WorkspaceSeed::suggestions(*pickedKind_, present());
        // When every place of the kind is already present, a note stands in for the chips.
        if (places.empty()) {
            column->addWidget(text(Copy::workspaceSeedHaveAll, Color::text3, "seedNone"));
        } else {
            column->addWidget(text(Copy::workspaceSeedPick, Color::text3, "seedPick"));
            std::vector<QWidget*> chips;
            for (const auto& place : places)
                chips.push_back(chip(place, ChipButton::Look::plain, "seedPlace", [this, place] { commit(place); }));
            column->addWidget(flow(chips));
        }
    }
    return box;
}

bool WorkspaceEditor::event(QEvent* event)
{
    // The width is set again on a style change, a new parent and polish, since the scaled width
    // depends on this widget's context.
    if (event->type() == KitStyle::lookChangedEvent() || event->type() == QEvent::ParentChange || event->type() == QEvent::Polish)
        setFixedWidth(KitStyle::scaled(kWidth, this));
    return QWidget::event(event);
}

void WorkspaceEditor::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // Return or Enter reaching the editor saves and Escape cancels, each only if its callback is
    // set; any other key goes to QWidget.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (fields_.onSave) fields_.onSave(fields_.draft);
        return;
    case Qt::Key_Escape:
        if (fields_.onCancel) fields_.onCancel();
        return;
    default: QWidget::keyPressEvent(event);
    }
}

void WorkspaceEditor::paintEvent(QPaintEvent*)
{
    // The whole editor is filled with the card colour, read through KitStyle at each paint so it
    // follows the current look.
    QPainter(this).fillRect(rect(), KitStyle::color(Color::card, this));
}
