// The start sheet's workspace section: the setup line and chooser, the
// learned note, the rows with their remedies, and adding.
#include "start_closeout/StartSheet.h"

#include "kit/ChipButton.h"
#include "kit/Copy.h"
#include "kit/DisclosureRow.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "platform/Clock.h"
#include "start_closeout/ReadinessMark.h"
#include "start_closeout/RowRemoveButton.h"
#include "start_closeout/StartSheetCard.h"
#include "workspace/views/WorkspaceRowIcon.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

using Palette::Color;

namespace {

// Reads the bytes using the view's explicit length, so the view need not end in a null, and
// decodes them as UTF-8.
QString sheetRowsQ(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Labels wrap by default. The setup label and origin tags pass false so they stay on one line.
KitLabel* sheetRowsText(const std::string& words, Color ink, double points, Type::Weight weight, bool wrap = true)
{
    auto* label = new KitLabel(QString::fromStdString(words), Type::Role::body, ink);
    label->setBaseSize(points, weight);
    label->setWordWrap(wrap);
    return label;
}

// Text inside a menu item: an ampersand would otherwise mark a shortcut.
QString sheetMenuText(const std::string& text) { return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }

// A plain button of a choice list: the whole label takes the click.
class SheetChoiceButton final : public QAbstractButton {
public:
    // The title also becomes the accessible name. The tap callback is moved into the clicked
    // handler, which owns it from then on.
    SheetChoiceButton(const QString& title, std::function<void()> tap)
    {
        setText(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        connect(this, &QAbstractButton::clicked, this, [tap = std::move(tap)] { tap(); });
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(KitStyle::systemFont(12, Type::Weight::regular, this));
        // Measured with the same 12-point regular font that paintEvent draws with, plus 2 pixels
        // each way, so the hint fits the painted text.
        return {metrics.horizontalAdvance(text()) + 2, metrics.height() + 2};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Draws only the text, left-aligned and vertically centred in accent ink; there is no
        // frame or background.
        QPainter painter(this);
        painter.setFont(KitStyle::systemFont(12, Type::Weight::regular, this));
        painter.setPen(KitStyle::color(Color::accentInk, this));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

// One workspace row on its faint plate; pointer enter and leave are
// reported.
class SheetRowView final : public StartSheetCard {
public:
    SheetRowView(std::function<void(bool)> hover)
        : StartSheetCard(Color::over, std::nullopt, 10, QMargins(6, 0, 6, 0), 2)
        , hover_(std::move(hover))
    {
    }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        // The hover callback may be empty, so it is checked before each call, and the event still
        // goes on to the card.
        if (hover_) hover_(true);
        StartSheetCard::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        if (hover_) hover_(false);
        StartSheetCard::leaveEvent(event);
    }

private:
    std::function<void(bool)> hover_;
};

// A one-line field of the sheet: Return runs `onReturn` and goes no
// further (so it never presses the sheet's button); the focus leaving runs
// `onLeave` when given.
class SheetField final : public QLineEdit {
public:
    SheetField(std::function<void()> onReturn, std::function<void()> onLeave)
        : onReturn_(std::move(onReturn))
        , onLeave_(std::move(onLeave))
    {
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Only an unmodified Return or Enter is taken. Accepting it and returning keeps it from
        // reaching the parent. With any modifier the key goes to QLineEdit as usual.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
            event->accept();
            if (onReturn_) onReturn_();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        // The base handler runs first, then onLeave, which may be empty.
        QLineEdit::focusOutEvent(event);
        if (onLeave_) onLeave_();
    }

private:
    std::function<void()> onReturn_;
    std::function<void()> onLeave_;
};

} // namespace

// Builds, in order: the setup line, the learned note, the fold row, the rows with 1-pixel rules
// between them, the nothing-opens note, the just-used line, and finally the add area or the typed
// field.
QWidget* StartSheet::buildWorkspace()
{
    auto* card = new StartSheetCard(Color::card, Color::line, 10, QMargins(12, 8, 12, 8), 6);
    card->setObjectName("startSheetWorkspace");
    auto* column = card->body();
    auto& s = *state_;
    column->addWidget(buildSetupLine(true));
    if (s.learnedNoteShowing()) column->addWidget(buildLearnedNote());
    if (s.showsFoldRow()) {
        // Folding clears expanded and redraws the whole sheet.
        column->addWidget(new DisclosureRow(sheetRowsQ(Copy::startSheetChangeWhatOpens), std::nullopt, true, [this] {
            state_->expanded = false;
            render();
        }));
    }
    for (std::size_t i = 0; i < s.states.size(); ++i) {
        column->addWidget(buildRow(s.states[i]));
        // A rule goes only between rows, so 3 rows get 2 rules and a single row gets none.
        if (i + 1 < s.states.size()) {
            auto* rule = new QWidget;
            rule->setFixedHeight(1);
            rule->setAutoFillBackground(true);
            QPalette colors = rule->palette();
            colors.setColor(QPalette::Window, KitStyle::color(Color::hair, this));
            rule->setPalette(colors);
            column->addWidget(rule);
        }
    }
    if (s.showsNothingOpensNote()) {
        auto* note = sheetRowsText(std::string(Copy::startSheetNothingOpens), Color::text3, 12, Type::Weight::regular);
        note->setObjectName("startSheetNothingOpensNote");
        column->addWidget(note);
    }
    if (QWidget* justUsed = buildJustUsed()) column->addWidget(justUsed);
    // canAdd gates both widgets. While typing, the field replaces the add area.
    if (s.canAdd()) column->addWidget(s.addingTyped ? buildTypedField() : buildAddArea());
    return card;
}

QWidget* StartSheet::buildSetupLine(bool alwaysLabel)
{
    auto& s = *state_;
    // Without a listWorkspaces hook the list is empty, and the chooser then depends on hasChooser
    // with no listed setups.
    const auto listed = hooks_.listWorkspaces ? hooks_.listWorkspaces() : std::vector<NamedWorkspace>{};
    const bool chooser = s.hasChooser(listed);
    // This line always appears here, because buildWorkspace passes true. With false, it returns
    // null when there is no chooser, nothing to remember and no forgotten note.
    if (!alwaysLabel && !chooser && !s.canRemember() && !s.forgotten) return nullptr;
    auto* area = new QWidget;
    area->setObjectName("startSheetSetupLine");
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(sheetRowsText(std::string(Copy::startSheetSetup), Color::text3, 13, Type::Weight::medium, false));
    row->addSpacing(6);
    if (chooser) row->addWidget(buildChooser());
    if (s.canRemember()) {
        auto* chip = new ChipButton(sheetRowsQ(Copy::startSheetRememberSetup), ChipButton::Look::quiet, [this] { openEditor(); });
        chip->setToolTip(sheetRowsQ(Copy::workspaceRememberSetupHelp));
        row->addWidget(chip);
    }
    if (s.showsNameThisSetup()) row->addWidget(new ChipButton(sheetRowsQ(Copy::startSheetNameSetup), ChipButton::Look::plain, [this] { openEditor(); }));
    row->addStretch(1);
    column->addLayout(row);
    // The forgotten note goes under the row, inside the same column.
    if (s.forgotten) column->addWidget(sheetRowsText(std::string(Copy::startSheetForgotten), Color::text3, 12, Type::Weight::regular));
    return area;
}

QWidget* StartSheet::buildChooser()
{
    // Fetches the list again rather than taking it from the caller, so the title and items match
    // the hook's current answer.
    const auto listed = hooks_.listWorkspaces ? hooks_.listWorkspaces() : std::vector<NamedWorkspace>{};
    auto* button = new QToolButton;
    button->setObjectName("startSheetChooser");
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    // Ampersands are doubled so the title does not turn into a mnemonic.
    button->setText(sheetMenuText(state_->chooserTitle(listed)));
    button->setFont(KitStyle::systemFont(12, Type::Weight::semibold, this));
    const QString help = sheetRowsQ(Copy::startSheetChooserHelp);
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setStyleSheet(QStringLiteral("QToolButton { padding: 2px 6px; border: 1px solid %1; border-radius: 4px; background: %2; color: %3; }"
                                         "QToolButton::menu-indicator { image: none; }")
                              .arg(KitStyle::color(Color::line, this).name(QColor::HexArgb), KitStyle::color(Color::card2, this).name(QColor::HexArgb),
                                  KitStyle::color(Color::text, this).name(QColor::HexArgb)));
    auto* menu = new QMenu(button);
    menu->setObjectName("startSheetChooserMenu");
    menu->addSection(sheetRowsQ(Copy::startSheetYourSetups));
    for (const auto& item : state_->setupItems(listed)) {
        using Kind = StartSheetState::SetupItem::Kind;
        switch (item.kind) {
        case Kind::divider: menu->addSeparator(); break;
        case Kind::setup: {
            auto* action = menu->addAction(sheetMenuText(item.title));
            // Only the checked setup is made checkable, so the other setup items draw no check
            // box.
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
            // The id is captured by value, and the list is fetched again when the item is chosen.
            // The draft wins when its id matches. Otherwise each other workspace with that id is
            // adopted in turn, and no match adopts nothing but still redraws.
            connect(action, &QAction::triggered, this, [this, id = item.workspaceId] {
                const auto now = hooks_.listWorkspaces ? hooks_.listWorkspaces() : std::vector<NamedWorkspace>{};
                if (state_->workspaceDraft && state_->workspaceDraft->id == id) {
                    state_->adopt(*state_->workspaceDraft);
                } else {
                    for (const auto& other : state_->otherWorkspaces(now)) {
                        if (other.id == id) state_->adopt(other);
                    }
                }
                render();
            });
            break;
        }
        case Kind::justTheseApps:
            connect(menu->addAction(sheetMenuText(item.title)), &QAction::triggered, this, [this] {
                state_->justTheseApps();
                render();
            });
            break;
        case Kind::edit: connect(menu->addAction(sheetMenuText(item.title)), &QAction::triggered, this, [this] { openEditor(); }); break;
        case Kind::forget:
            // The state is updated even when no forgetWorkspace hook is given; the hook only
            // receives the returned id.
            connect(menu->addAction(sheetMenuText(item.title)), &QAction::triggered, this, [this, id = item.workspaceId] {
                const auto forgotten = state_->forgetThisWorkspace(id);
                if (hooks_.forgetWorkspace) hooks_.forgetWorkspace(forgotten);
                render();
            });
            break;
        }
    }
    button->setMenu(menu);
    return button;
}

QWidget* StartSheet::buildLearnedNote()
{
    auto* note = new StartSheetCard(Color::card2, std::nullopt, 10, QMargins(6, 6, 6, 6), 2);
    note->setObjectName("startSheetLearnedNote");
    note->body()->addWidget(sheetRowsText(std::string(Copy::startSheetLearned), Color::text3, 12, Type::Weight::regular));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new ChipButton(sheetRowsQ(Copy::startSheetNameIt), ChipButton::Look::plain, [this] { openEditor(); }));
    row->addWidget(new ChipButton(sheetRowsQ(Copy::startSheetNotNow), ChipButton::Look::quiet, [this] {
        // Not now only sets learnedDismissed, and the redraw then decides whether the note still
        // shows.
        state_->learnedDismissed = true;
        render();
    }));
    row->addStretch(1);
    note->body()->addLayout(row);
    return note;
}

QWidget* StartSheet::buildRow(const WorkspaceResourceState& row)
{
    // The id is copied so the callbacks below do not depend on the row reference staying valid
    // after the states change.
    const std::string id = row.resource.id;
    // Hover updates the state and then only re-styles the existing remove buttons through
    // followHover, with no full redraw.
    auto* view = new SheetRowView([this, id](bool entered) {
        if (entered)
            state_->hoverEnter(id);
        else
            state_->hoverLeave(id);
        followHover();
    });
    view->setObjectName("startSheetRow");
    view->setProperty("rowId", QString::fromStdString(id));
    // Fixable rows get a faint fill of 0.08 opacity; all other rows get none.
    view->setFillOpacity(WorkspaceReadinesses::fixable(row.readiness) ? 0.08 : 0.0);
    const bool removed = row.readiness == WorkspaceReadiness::removed;
    const bool fromWork = state_->fromWork(row);

    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* icon = new WorkspaceRowIcon(row, deps_.icons);
    line->addWidget(icon);
    auto* name = sheetRowsText(row.resource.displayName, removed ? Color::text4 : Color::text2, 13, Type::Weight::regular);
    name->setObjectName("startSheetRowName");
    if (removed) {
        // Struck through; the name is escaped, so it stays plain text.
        name->setTextFormat(Qt::RichText);
        name->setText(QStringLiteral("<s>%1</s>").arg(QString::fromStdString(row.resource.displayName).toHtmlEscaped()));
        // The accessible name is the plain name, not the struck-through markup.
        name->setAccessibleName(QString::fromStdString(row.resource.displayName));
    }
    line->addWidget(name, 1);
    // Natural width is built up as icon width plus the name's advance plus 8 of spacing, then the
    // tag, mark and remove button are added below.
    int natural = icon->sizeHint().width()
        + QFontMetrics(KitStyle::systemFont(13, Type::Weight::regular, this)).horizontalAdvance(QString::fromStdString(row.resource.displayName)) + 8;
    if (const auto origin = state_->rowOrigin(row)) {
        auto* tag = sheetRowsText(*origin, Color::text3, 12, Type::Weight::regular, false);
        line->addWidget(tag);
        natural += tag->sizeHint().width() + 8;
    }
    line->addSpacing(6);
    QWidget* remedies = buildRemedies(row);
    auto* mark = new ReadinessMark(row, fromWork);
    const QFontMetrics markWords(KitStyle::systemFont(12, Type::Weight::regular, this));
    const auto markText = mark->label();
    // Adds fixed spacing and mark widths plus the mark label's advance, where the mark has one.
    natural += 6 + 7 + 6 + (markText ? markWords.horizontalAdvance(*markText) : 0) + 8;
    if (!removed) natural += RowRemoveButton::kSide + 8;
    // The remedies sit on the line when the line holds them beside its
    // natural width, else under it.
    const int available = StartSheetState::width(KitStyle::textFactor(this)) - 2 * 16 - 2 * 12 - 2 * 6;
    // For example, at a text factor of 1.0 the room available is 620 − 32 − 24 − 12 = 552. A
    // natural width of 300 with remedies of 230 gives 538, so they sit inline. With remedies of
    // 250 the total is 558, so they move under the line.
    const bool remediesInline = remedies && natural + remedies->property("naturalWidth").toInt() + 8 <= available;
    if (remediesInline) line->addWidget(remedies);
    line->addWidget(mark);
    if (!removed) {
        // The button starts in the current hover state and is stored by row id, so followHover can
        // update it later.
        auto* remove = new RowRemoveButton(state_->hoveringRow == id, fromWork, [this, id] {
            state_->remove(id);
            render();
        });
        removeButtons_[id] = remove;
        line->addWidget(remove);
    }
    auto* lineBox = new QWidget;
    lineBox->setMinimumHeight(24);
    lineBox->setLayout(line);
    view->body()->addWidget(lineBox);
    auto* under = new QVBoxLayout;
    under->setContentsMargins(8, 0, 0, 0);
    under->setSpacing(2);
    if (remedies && !remediesInline) under->addWidget(remedies);
    // Candidates show only for the row being chosen for, and only once it has some, since
    // setPicker fills them in when the catalogue arrives.
    if (state_->choosingFor == id && !row.candidates.empty()) under->addWidget(buildCandidates(row));
    // The destination field shows only under the row that pointingAt names.
    if (state_->pointingAt == id) under->addWidget(buildDestinationField(row));
    view->body()->addLayout(under);
    // Rows that are not ready get 2 extra pixels at the bottom.
    if (row.readiness != WorkspaceReadiness::ready) view->body()->addSpacing(2);
    return view;
}

QWidget* StartSheet::buildRemedies(const WorkspaceResourceState& row)
{
    const auto chips = state_->remedies(row);
    // With no chips the caller gets null and places nothing, either inline or under the row.
    if (chips.empty()) return nullptr;
    auto* area = new QWidget;
    area->setObjectName("startSheetRemedies");
    auto* line = new QHBoxLayout(area);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    const QFontMetrics chipWords(KitStyle::systemFont(12, Type::Weight::medium, this));
    int naturalWidth = 0;
    for (const auto& chip : chips) {
        // Each chip counts its title advance plus 21, plus 8 of spacing before every chip but the
        // first. For example, titles of 50 and 70 give 71 + 8 + 91 = 170.
        naturalWidth += chipWords.horizontalAdvance(QString::fromStdString(chip.title)) + 21 + (naturalWidth > 0 ? 8 : 0);
        std::function<void()> tap;
        using Remedy = StartSheetState::Remedy;
        switch (chip.remedy) {
        case Remedy::putBack:
            tap = [this, id = row.resource.id] {
                state_->restore(id);
                render();
            };
            break;
        case Remedy::useTab:
            tap = [this, id = row.resource.id] {
                rememberDestination(state_->takeTab(id));
                render();
            };
            break;
        case Remedy::pointAt:
        // Both remedies open or close the same destination field for this row.
        case Remedy::pasteLink:
            tap = [this, id = row.resource.id] {
                state_->togglePointing(id);
                render();
            };
            break;
        case Remedy::openAsIs:
            // The whole row is copied, so the tap acts on the row as drawn even if the states
            // change before the click.
            tap = [this, row] {
                rememberDestination(state_->acceptGeneric(row));
                render();
            };
            break;
        case Remedy::openInBrowser:
            tap = [this, row] {
                state_->openInBrowser(row);
                render();
            };
            break;
        case Remedy::chooseApp:
            tap = [this, id = row.resource.id] {
                state_->toggleChooser(id);
                render();
            };
            break;
        }
        line->addWidget(new ChipButton(QString::fromStdString(chip.title), chip.quiet ? ChipButton::Look::quiet : ChipButton::Look::plain, tap));
    }
    line->addStretch(1);
    // buildRow reads this property to decide between placing the chips inline and placing them
    // under the line.
    area->setProperty("naturalWidth", naturalWidth);
    return area;
}

QWidget* StartSheet::buildCandidates(const WorkspaceResourceState& row)
{
    auto* area = new QWidget;
    area->setObjectName("startSheetCandidates");
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(8, 0, 0, 0);
    column->setSpacing(2);
    for (const auto& app : row.candidates) {
        // The app is captured by value, so the choice survives the candidates list being rebuilt.
        column->addWidget(new SheetChoiceButton(QString::fromStdString(app.name), [this, app, id = row.resource.id] {
            state_->choose(app, id);
            render();
        }));
    }
    return area;
}

QWidget* StartSheet::buildDestinationField(const WorkspaceResourceState& row)
{
    auto* area = new QWidget;
    area->setObjectName("startSheetDestination");
    auto* line = new QHBoxLayout(area);
    line->setContentsMargins(8, 0, 0, 0);
    line->setSpacing(6);
    // Return in the field and the Use this chip share this one settle action.
    const auto settle = [this, id = row.resource.id] {
        rememberDestination(state_->settle(id));
        render();
    };
    // No leave callback is given, so moving focus away does not settle the link.
    auto* field = new SheetField(settle, nullptr);
    field->setText(QString::fromStdString(state_->pointedURL));
    field->setObjectName("startSheetDestinationField");
    field->setPlaceholderText(sheetRowsQ(Copy::startSheetLinkPlaceholder));
    field->setAccessibleName(sheetRowsQ(Copy::startSheetLinkPlaceholder));
    field->setFont(KitStyle::systemFont(12, Type::Weight::regular, this));
    // textEdited fires only for user edits, not for setText. Mirroring the text into pointedURL
    // lets it survive each redraw, which refills the field from the state.
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) { state_->pointedURL = text.toStdString(); });
    line->addWidget(field, 1);
    line->addWidget(new ChipButton(sheetRowsQ(Copy::startSheetUseThis), ChipButton::Look::plain, settle));
    return area;
}

QWidget* StartSheet::buildJustUsed()
{
    if (!state_->showsJustUsed()) return nullptr;
    auto* area = new QWidget;
    area->setObjectName("startSheetJustUsed");
    auto* line = new QHBoxLayout(area);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // The label reads as the fixed copy, then the just-used app's name, then a full stop.
    line->addWidget(sheetRowsText(std::string(Copy::startSheetJustIn) + state_->preflight.justUsed->name + ".", Color::text3, 12,
        Type::Weight::regular));
    auto* add = new ChipButton(sheetRowsQ(Copy::startSheetAddIt), ChipButton::Look::plain, [this] {
        // The time and the new-id maker come from the sheet's dependencies, so the state itself
        // calls nothing.
        state_->addJustUsed(deps_.clock.now(), deps_.newId);
        render();
    });
    line->addWidget(add);
    line->addStretch(1);
    return area;
}

QWidget* StartSheet::buildAddArea()
{
    auto& s = *state_;
    auto* area = new QWidget;
    area->setObjectName("startSheetAddArea");
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    // The toggle's title swaps with addOpen, so one button both opens and closes the list.
    auto* toggle = new ChipButton(sheetRowsQ(s.addOpen ? Copy::workspaceNeverMind : Copy::workspaceAdd), ChipButton::Look::plain, [this] {
        state_->toggleAdd();
        render();
    });
    toggle->setToolTip(sheetRowsQ(Copy::workspaceAddHelp));
    row->addWidget(toggle);
    if (s.addOpen) {
        row->addWidget(new ChipButton(sheetRowsQ(Copy::workspaceTypeChoice), ChipButton::Look::plain, [this] {
            state_->startTyping();
            focusTypedField_ = true;
            render();
        }));
    }
    column->addLayout(row);
    // When the list is closed, only the toggle row is returned.
    if (!s.addOpen) return area;
    auto* choices = new QWidget;
    choices->setObjectName("startSheetAddChoices");
    auto* list = new QVBoxLayout(choices);
    list->setContentsMargins(8, 0, 0, 0);
    list->setSpacing(2);
    // The open tab comes first, labelled by its host, followed by the running apps from
    // choices(true).
    if (const auto tab = s.tabChoice()) {
        list->addWidget(new SheetChoiceButton(QString::fromStdString(tab->host), [this] {
            state_->addTab(deps_.clock.now(), deps_.newId);
            render();
        }));
    }
    for (const auto& app : s.choices(true)) {
        list->addWidget(new SheetChoiceButton(QString::fromStdString(app.name), [this, app] {
            state_->addApp(app, deps_.clock.now(), deps_.newId);
            render();
        }));
    }
    column->addWidget(choices);
    return area;
}

QWidget* StartSheet::buildTypedField()
{
    const auto commit = [this] {
        state_->commitTyped(deps_.clock.now(), deps_.newId);
        focusTypedField_ = state_->addingTyped; // a refused address stays in the field
        render();
    };
    // Leaving the field commits too, unless Escape already closed it or a redraw is moving focus.
    // The redraw is queued to the event loop rather than run inside the field's own focus-out
    // handler.
    auto* field = new SheetField(commit, [this] {
        // Escape closed it first, or the sheet is being drawn again.
        if (!state_->addingTyped || rendering_) return;
        state_->commitTyped(deps_.clock.now(), deps_.newId);
        QMetaObject::invokeMethod(this, [this] { render(); }, Qt::QueuedConnection);
    });
    field->setObjectName("startSheetTypedField");
    field->setText(QString::fromStdString(state_->typedDraft));
    field->setPlaceholderText(sheetRowsQ(Copy::workspaceTypePlaceholder));
    field->setAccessibleName(sheetRowsQ(Copy::workspaceTypePlaceholder));
    field->setFont(KitStyle::systemFont(12, Type::Weight::regular, this));
    field->setMaximumWidth(260);
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("QLineEdit { padding: 2px 6px; border: 1px solid %1; border-radius: 4px; background: %2; color: %3; }")
                             .arg(KitStyle::color(Color::accentInk, this, 0.45).name(QColor::HexArgb),
                                 KitStyle::color(Color::card2, this).name(QColor::HexArgb), KitStyle::color(Color::text, this).name(QColor::HexArgb)));
    // The text is mirrored on each user edit, so a redraw refills the field and escapeTyped or
    // commitTyped sees the latest text.
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) { state_->typedDraft = text.toStdString(); });
    // The field is kept on the sheet after it is built.
    typedField_ = field;
    return field;
}

void StartSheet::followHover()
{
    // Only the hovered row's button gets true; every other button gets false, and null entries are
    // skipped.
    for (auto& [id, button] : removeButtons_) {
        if (button) button->setRowHovered(state_->hoveringRow == id);
    }
}
