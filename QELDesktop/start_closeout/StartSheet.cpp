/*
 * Builds the pre-session start sheet as a widget whose whole content is discarded and rebuilt from
 * the shared StartSheetState on every render(). The content is the prepare card, or the workspace
 * editor while state_->editing is set. Each control changes state_ and renders again, some through
 * a queued call so the control that fired finishes its own event first. Results leave through
 * hooks_, and answered_ lets only the first start or cancel through. After each render and each
 * activation change, syncTip brings the tip controller tip_ in line with the state.
 */
#include "start_closeout/StartSheet.h"

#include "kit/Copy.h"
#include "kit/DisclosureRow.h"
#include "kit/EditableLine.h"
#include "kit/InlineHintRow.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/PillButton.h"
#include "onboarding/screens/LinkButton.h"
#include "platform/Clock.h"
#include "records/NamedRun.h"
#include "shaping/MinutesChips.h"
#include "start_closeout/ModeRow.h"
#include "start_closeout/StartSheetCard.h"
#include "workspace/views/NamedRuns.h"
#include "workspace/views/WorkspaceEditor.h"
#include "workspace/views/WorkspaceViewParts.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

using Palette::Color;

namespace {

// A string_view need not end in a null, so the text is converted from its data and size.
QString startSheetQ(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Created without a parent; the layout it is added to reparents it.
KitLabel* startSheetText(std::string_view words, Color ink, double points, Type::Weight weight, const char* name, bool wrap = true)
{
    auto* label = new KitLabel(startSheetQ(words), Type::Role::body, ink);
    label->setBaseSize(points, weight);
    label->setWordWrap(wrap);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// A one-point line across the sheet in the hairline colour.
class StartSheetRule final : public QWidget {
public:
    StartSheetRule()
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), KitStyle::color(Color::hair, this));
    }
};

// The minutes chip of the header: "45 min" in the secondary text on a
// faint plate of its own colour.
class StartSheetMinutes final : public QWidget {
public:
    explicit StartSheetMinutes(std::int64_t minutes)
        : text_(QStringLiteral("%1 min").arg(minutes))
    {
        setObjectName("startSheetMinutes");
        setAccessibleName(text_);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(KitStyle::systemFont(11, Type::Weight::semibold, this));
        // Six points of padding each side and two in total vertically: a "45 min" text measuring
        // 40 by 14 hints 52 by 18.
        return {metrics.horizontalAdvance(text_) + 12, metrics.height() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(KitStyle::continuousRect(QRectF(rect()), 4), KitStyle::color(Color::text2, this, 0.12));
        painter.setFont(KitStyle::systemFont(11, Type::Weight::semibold, this));
        painter.setPen(KitStyle::color(Color::text2, this));
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

// The filled dot of the header's status line.
class StartSheetDot final : public QWidget {
public:
    explicit StartSheetDot(Color color)
        : color_(color)
    {
        setFixedSize(7, 7);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(KitStyle::color(color_, this));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    Color color_;
};

} // namespace

StartSheet::StartSheet(std::shared_ptr<StartSheetState> state, StartSheetHooks hooks, Deps deps, QWidget* parent)
    : QWidget(parent)
    , state_(std::move(state))
    , hooks_(std::move(hooks))
    , deps_(std::move(deps))
    , holder_(new QVBoxLayout(this))
    , tip_(deps_.clock, deps_.queue,
          {[this] {
               if (hooks_.claimPrepareTip) hooks_.claimPrepareTip();
           },
              [this](bool open) {
                  // Second tip callback: an unchanged open state is ignored, so no needless render
                  // is queued.
                  if (state_->prepareTipOpen == open) return;
                  state_->prepareTipOpen = open;
                  // Drawn after the hint state has finished its change.
                  QMetaObject::invokeMethod(this, [this] { render(); }, Qt::QueuedConnection);
              }})
{
    setObjectName("startSheet");
    setWindowTitle(startSheetQ(Copy::startSheetPrepare));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    holder_->setContentsMargins(0, 0, 0, 0);
    holder_->setSpacing(0);
    // The picker loads only for the prepare card; a sheet opened straight into the editor loads it
    // when render() sees the editor close.
    if (!state_->editing) loadPicker();
    render();
    // Called after the first render, with the state's tip eligibility and whether the sheet is in
    // front.
    if (!state_->editing) tip_.appear(state_->prepareTipEligible(), inFront());
}

void StartSheet::loadPicker()
{
    // Clears the old picker first, so no stale catalog remains while the reply is pending; with no
    // hook it stays empty.
    state_->clearPicker();
    if (!hooks_.loadPicker) return;
    std::weak_ptr<bool> alive = alive_;
    hooks_.loadPicker([this, alive](std::vector<CatalogApp> catalog, std::optional<WorkspaceTabRef> tab) {
        // The callback captures a weak copy of alive_ and does nothing once that has expired, so a
        // late reply touches neither this nor state_.
        if (alive.expired()) return;
        state_->setPicker(std::move(catalog), std::move(tab));
        render();
    });
}

void StartSheet::render()
{
    rendering_ = true;
    // The old content is retired before anything new is built, and the remove buttons recorded for
    // it are forgotten with it.
    if (content_) WorkspaceViewParts::retire(content_);
    removeButtons_.clear();
    const bool editor = state_->editing.has_value();
    // Leaving the editor by save or cancel is detected by comparing showingEditor_ from the
    // previous render with the current state.
    if (showingEditor_ && !editor) loadPicker(); // back from the editor: read the picker again
    showingEditor_ = editor;
    // Records the text factor this content was built at, which event() compares against to rebuild
    // after a text size change.
    builtAt_ = KitStyle::textFactor(this);
    content_ = editor ? buildEditor() : buildPrepare();
    holder_->addWidget(content_);
    rendering_ = false;
    // Runs after building so the tip follows the state the new content shows.
    syncTip();
    if (focusTypedField_ && typedField_) {
        focusTypedField_ = false;
        // The field takes the focus on the next turn, once it is laid out.
        QMetaObject::invokeMethod(typedField_, [field = typedField_] {
            if (field) field->setFocus(Qt::OtherFocusReason);
        }, Qt::QueuedConnection);
    }
    // When the sheet sits inside another window, that window is resized to fit the new content,
    // for example after a section opens or closes.
    if (QWidget* top = window(); top && top != this) top->adjustSize();
}

QWidget* StartSheet::buildEditor()
{
    WorkspaceEditor::Fields fields;
    fields.draft = *state_->editing;
    fields.catalog = state_->picker.catalog;
    fields.tab = state_->picker.tab;
    // Save hands the edited workspace to commitWorkspace, stores what that returns through the
    // hook, then renders.
    fields.onSave = [this](const NamedWorkspace& named) {
        const auto toStore = state_->commitWorkspace(named);
        if (hooks_.saveWorkspace) hooks_.saveWorkspace(toStore);
        render();
    };
    fields.onCancel = [this] {
        state_->cancelEditor();
        render();
    };
    // Forget is offered only when the state allows it and the hook exists; the id is captured now,
    // while editing is still set.
    if (state_->editorOffersForget() && hooks_.forgetWorkspace) {
        fields.onForget = [this, id = state_->editing->id] {
            hooks_.forgetWorkspace(state_->forgetThisWorkspace(id));
            render();
        };
    }
    // Without the hook the editor is told this is not a cold start.
    fields.coldStart = hooks_.isFirstWorkspace ? hooks_.isFirstWorkspace() : false;
    auto* editor = new WorkspaceEditor(std::move(fields), deps_.icons, deps_.clock);
    editor->setObjectName("startSheetEditor");
    return editor;
}

QWidget* StartSheet::buildPrepare()
{
    auto* body = new StartSheetCard(Color::card, std::nullopt, 0, QMargins(16, 16, 16, 16), 12);
    body->setObjectName("startSheetPrepare");
    // The card's width follows the text factor, the same width sizeHint reports for the prepare
    // card.
    body->setFixedWidth(StartSheetState::width(KitStyle::textFactor(this)));
    auto* column = body->body();
    const auto& s = *state_;
    column->addWidget(buildHeader());
    column->addWidget(new StartSheetRule);
    if (s.showsSessionSection()) column->addWidget(buildSession());
    if (s.prepareTipOpen) column->addWidget(buildTip());
    // When the receipt shows, the workspace section is left out whatever showsWorkspaceSection
    // says.
    if (s.showsReceipt())
        column->addWidget(buildReceipt());
    else if (s.showsWorkspaceSection())
        column->addWidget(buildWorkspace());
    column->addWidget(new StartSheetRule);
    column->addWidget(buildPrimary());
    if (s.showsAlternatives()) column->addWidget(buildAlternatives());
    if (s.showsAsIsLink()) column->addWidget(buildAsIsLink());
    column->addWidget(buildPrivacy());
    column->addWidget(buildFooter());
    return body;
}

QWidget* StartSheet::buildHeader()
{
    auto* header = new QWidget;
    header->setObjectName("startSheetHeader");
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(startSheetText(Copy::startSheetPrepare, Color::text3, 13, Type::Weight::medium, "startSheetPrepareLabel"));
    column->addWidget(startSheetText(state_->preflight.title, Color::text, 17, Type::Weight::semibold, "startSheetTitle"));
    // Any needed fix turns the dot and the status words to the over colours; otherwise they are
    // accent.
    const int fixes = state_->fixCount();
    auto* status = new QWidget;
    status->setObjectName("startSheetStatus");
    auto* row = new QHBoxLayout(status);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new StartSheetDot(fixes > 0 ? Color::over : Color::accent));
    auto* words = startSheetText(state_->status(), fixes > 0 ? Color::overInk : Color::accentInk, 12, Type::Weight::semibold,
        "startSheetStatusText", false);
    row->addWidget(words);
    row->addSpacing(8);
    row->addStretch(1);
    // The status row is read as one element: the status words, then for example ", 45 min" when
    // minutes are set.
    QString spoken = words->text();
    if (state_->minutes) {
        auto* chip = new StartSheetMinutes(*state_->minutes);
        row->addWidget(chip);
        spoken += QStringLiteral(", ") + chip->accessibleName();
    }
    status->setAccessibleName(spoken);
    column->addWidget(status);
    if (state_->showsNoLimitLine())
        column->addWidget(startSheetText(Copy::startSheetNoTimeLimit, Color::text2, 12, Type::Weight::regular, "startSheetNoLimit"));
    return header;
}

QWidget* StartSheet::buildSession()
{
    auto* card = new StartSheetCard(Color::card, Color::line, 10, QMargins(12, 8, 12, 8), 6);
    card->setObjectName("startSheetSession");
    auto& s = *state_;
    // The collapsed disclosure shows the minimum as its summary; an empty minimum shows no
    // summary.
    const std::optional<QString> summary = s.minimum.empty() ? std::nullopt : std::optional(QString::fromStdString(s.minimum));
    card->body()->addWidget(new DisclosureRow(startSheetQ(Copy::startSheetForThisSession), summary, s.showSession, [this] {
        state_->showSession = !state_->showSession;
        render();
    }));
    // While collapsed, the card holds only the disclosure row.
    if (!s.showSession) return card;
    auto* fields = new QWidget;
    auto* column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    const auto line = [&](std::string_view label, std::string& value, std::string_view placeholder, bool required, const char* name) {
        EditableLine::Fields f;
        f.label = startSheetQ(label);
        f.value = QString::fromStdString(value);
        f.placeholder = startSheetQ(placeholder);
        f.required = required;
        f.role = Type::Role::callout;
        f.color = Color::text2;
        // value refers into *state_, which this sheet keeps alive through state_, so a commit
        // writes straight into the state.
        f.onCommit = [this, &value](const QString& text) {
            value = text.toStdString();
            // Drawn again after the line has finished its own key handling.
            QMetaObject::invokeMethod(this, [this] { render(); }, Qt::QueuedConnection);
        };
        auto* edit = new EditableLine(std::move(f));
        edit->setObjectName(QString::fromLatin1(name));
        column->addWidget(edit);
    };
    // Done-when and at-least are required; the first move is optional.
    line(Copy::startSheetDoneWhen, s.done, Copy::startSheetDoneWhenPlaceholder, true, "startSheetDone");
    line(Copy::startSheetAtLeast, s.minimum, Copy::startSheetAtLeastPlaceholder, true, "startSheetMinimum");
    line(Copy::startSheetFirstMove, s.first, Copy::startSheetFirstMovePlaceholder, false, "startSheetFirst");
    auto* howLong = new QWidget;
    auto* row = new QHBoxLayout(howLong);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* label = startSheetText(Copy::startSheetHowLong, Color::text3, 12, Type::Weight::regular, "startSheetHowLong", false);
    label->setFixedWidth(74);
    row->addWidget(label);
    // Choosing a length, or no limit where that is offered, sets minutes and rebuilds.
    row->addWidget(new MinutesChips({s.minutes, false, false, s.offersNoLimit(), [this](std::optional<std::int64_t> minutes) {
        state_->minutes = minutes;
        render();
    }}));
    row->addStretch(1);
    column->addWidget(howLong);
    card->body()->addWidget(fields);
    return card;
}

QWidget* StartSheet::buildReceipt()
{
    auto* card = new StartSheetCard(Color::card, Color::line, 10, QMargins(12, 8, 12, 8), 6);
    card->setObjectName("startSheetReceipt");
    const auto opening = state_->opening();
    if (!opening.empty()) {
        // The sentence starts with the opening phrase, then the runs NamedRun::list makes for the
        // opening items, with " · " given as both separators.
        std::vector<NamedRun> runs{{std::string(Copy::startSheetOpening), false}};
        for (auto& run : NamedRun::list(opening, " \u00B7 ", " \u00B7 ")) runs.push_back(std::move(run));
        auto* sentence = new KitLabel(QString(), Type::Role::body, Color::text2);
        sentence->setBaseSize(13, Type::Weight::regular);
        sentence->setTextFormat(Qt::RichText); // every run is escaped by NamedRuns
        sentence->setText(NamedRuns::text(runs, KitStyle::color(Color::text2, this), KitStyle::color(Color::text, this)));
        sentence->setWordWrap(true);
        sentence->setObjectName("startSheetOpening");
        // The accessible name is the runs' plain texts joined directly, without the rich-text
        // markup.
        std::string plain;
        for (const auto& run : runs) plain += run.text;
        sentence->setAccessibleName(QString::fromStdString(plain));
        card->body()->addWidget(sentence);
    } else {
        card->body()->addWidget(startSheetText(Copy::startSheetNothingOpens, Color::text3, 13, Type::Weight::regular, "startSheetNothingOpens"));
    }
    if (state_->learnedNoteShowing()) card->body()->addWidget(buildLearnedNote());
    // buildSetupLine may return null, and then nothing is added.
    if (QWidget* setup = buildSetupLine(false)) card->body()->addWidget(setup);
    // Opening the change disclosure sets expanded and rebuilds; the row is built closed every
    // time.
    card->body()->addWidget(new DisclosureRow(startSheetQ(Copy::startSheetChangeWhatOpens), std::nullopt, false, [this] {
        state_->expanded = true;
        render();
    }));
    return card;
}

QWidget* StartSheet::buildTip()
{
    // "Got it" claims the tip, then closes it.
    auto* row = new InlineHintRow(QString::fromStdString(state_->prepareTipText()), [this] {
        if (hooks_.claimPrepareTip) hooks_.claimPrepareTip();
        state_->prepareTipOpen = false;
        // tipDone_ keeps syncTip from making the tip eligible again for the rest of this sheet.
        tipDone_ = true;
        tip_.setOpen(false);
        render();
    });
    row->setObjectName("startSheetTip");
    return row;
}

QWidget* StartSheet::buildPrimary()
{
    auto* area = new QWidget;
    area->setObjectName("startSheetPrimaryArea");
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Any style other than primary maps to the live pill.
    const auto style = state_->primaryStyle() == StartSheetState::PrimaryStyle::primary ? PillButton::Style::primary : PillButton::Style::live;
    auto* button = new PillButton(QString::fromStdString(state_->primaryTitle()), style, [this] { press(); });
    button->setObjectName("startSheetPrimary");
    column->addWidget(button);
    // The explanatory line appears only when primaryWhy has one.
    if (const auto why = state_->primaryWhy())
        column->addWidget(startSheetText(*why, Color::text2, 13, Type::Weight::regular, "startSheetWhy"));
    return area;
}

QWidget* StartSheet::buildAlternatives()
{
    auto* area = new QWidget;
    area->setObjectName("startSheetAlternatives");
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The one offered mode is the primary button's, so no mode row is added.
    if (state_->showsAsIsRow())
        column->addWidget(new ModeRow(startSheetQ(Copy::startSheetAsIs), startSheetQ(Copy::startSheetChangeNothing),
            [this] { start(state_->startAsIs()); }));
    return area;
}

QWidget* StartSheet::buildAsIsLink()
{
    auto* area = new QWidget;
    area->setObjectName("startSheetAsIs");
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* link = new LinkButton(startSheetQ(Copy::startSheetAsIs), [this] { start(state_->startAsIs()); });
    link->setToolTip(startSheetQ(Copy::startSheetChangeNothing));
    row->addWidget(link);
    row->addWidget(startSheetText(Copy::startSheetChangeNothing, Color::text3, 13, Type::Weight::regular, "startSheetAsIsWhy", false));
    row->addStretch(1);
    return area;
}

QWidget* StartSheet::buildPrivacy()
{
    // On a first session the line is plain text, with no disclosure and no privacy note.
    if (state_->preflight.firstSession)
        return startSheetText(Copy::startSheetNothingClosed, Color::text3, 12, Type::Weight::regular, "startSheetFirstSessionLine");
    auto* area = new QWidget;
    area->setObjectName("startSheetPrivacy");
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new DisclosureRow(startSheetQ(Copy::startSheetNothingClosed), std::nullopt, state_->showPrivacy, [this] {
        state_->showPrivacy = !state_->showPrivacy;
        render();
    }));
    if (state_->showPrivacy) {
        auto* note = startSheetText(Copy::startSheetPrivacy, Color::text3, 12, Type::Weight::regular, "startSheetPrivacyNote");
        note->setContentsMargins(16, 0, 0, 0);
        column->addWidget(note);
    }
    return area;
}

QWidget* StartSheet::buildFooter()
{
    auto* area = new QWidget;
    area->setObjectName("startSheetFooter");
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (state_->showsRemember()) {
        auto* check = new QCheckBox(startSheetQ(Copy::startSheetRememberStart));
        check->setObjectName("startSheetRemember");
        check->setFont(KitStyle::systemFont(12, Type::Weight::regular, this));
        QPalette colors = check->palette();
        colors.setColor(QPalette::WindowText, KitStyle::color(Color::text3, this));
        check->setPalette(colors);
        check->setToolTip(startSheetQ(Copy::workspaceRememberHelp));
        check->setChecked(state_->remember);
        // Writes remember into the state without rendering, so the box keeps its focus and the
        // rest of the sheet stays as built.
        connect(check, &QCheckBox::toggled, this, [this](bool on) { state_->remember = on; });
        row->addWidget(check);
    }
    row->addSpacing(6);
    row->addStretch(1);
    auto* cancelButton = new PillButton(startSheetQ(Copy::startSheetCancel), PillButton::Style::ghost, [this] { cancel(); });
    cancelButton->setObjectName("startSheetCancel");
    cancelButton->setMaximumWidth(110);
    row->addWidget(cancelButton);
    return area;
}

void StartSheet::press()
{
    // state_->press may give no start, in which case the press does nothing.
    if (const auto call = state_->press()) start(*call);
}

void StartSheet::cancel()
{
    // answered_ is shared with start(), so whichever of cancel or start comes first is the sheet's
    // only answer.
    if (answered_) return;
    answered_ = true;
    if (hooks_.cancel) hooks_.cancel();
}

void StartSheet::start(const StartSheetState::Start& call)
{
    if (answered_) return;
    answered_ = true;
    // The whole start call goes to the hook: mode, remember flag, draft, row states and workspace.
    if (hooks_.start) hooks_.start(call.mode, call.remember, call.draft, call.states, call.workspace);
}

void StartSheet::rememberDestination(const std::optional<StartSheetState::Remember>& call)
{
    // Nothing is remembered without both a call and the hook.
    if (call && hooks_.rememberDestination) hooks_.rememberDestination(call->destination, call->resourceId);
}

void StartSheet::openEditor()
{
    // The editor draft is made with the current time and a fresh id from deps_, then render
    // switches to the editor.
    state_->openEditor(deps_.clock.now(), deps_.newId);
    render();
}

void StartSheet::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    auto* field = qobject_cast<QLineEdit*>(focusWidget());
    // Outside the editor an unmodified Return or Enter is always consumed. It presses the primary
    // only when focus is not in a line edit and the key is not auto-repeating, so holding Return
    // starts nothing twice.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier && !state_->editing) {
        event->accept();
        if (!field && !event->isAutoRepeat()) press(); // a field's Return is the field's own
        return;
    }
    if (key == Qt::Key_Escape && !state_->editing) {
        event->accept();
        // Escape in the typed field closes and empties it instead of cancelling the sheet.
        if (field && field == typedField_) {
            // Closed and emptied first, so the focus leaving commits nothing.
            state_->escapeTyped();
            render();
            return;
        }
        cancel();
        return;
    }
    // In the editor, and for every other key, the base class handles the event.
    QWidget::keyPressEvent(event);
}

QSize StartSheet::sizeHint() const
{
    if (!content_) return QWidget::sizeHint();
    // The editor sizes itself; the prepare card uses the state's width, and its height for that
    // width when the content supports it.
    const int width = showingEditor_ ? content_->sizeHint().width() : StartSheetState::width(KitStyle::textFactor(this));
    const int height = content_->hasHeightForWidth() ? content_->heightForWidth(width) : content_->sizeHint().height();
    return {width, height};
}

bool StartSheet::event(QEvent* event)
{
    // The text size is known once the sheet sits under its root: a sheet
    // built before that is built again at its size.
    if ((event->type() == QEvent::Polish || event->type() == KitStyle::lookChangedEvent()) && content_ && builtAt_ != KitStyle::textFactor(this)) {
        // The base class handles the event before the rebuild, and its result is returned
        // unchanged.
        const bool handled = QWidget::event(event);
        render();
        return handled;
    }
    return QWidget::event(event);
}

void StartSheet::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Activation can change whether the sheet is in front, which the tip depends on.
    if (event->type() == QEvent::ActivationChange) syncTip();
}

// Without the hook the sheet counts as not in front.
bool StartSheet::inFront() const { return hooks_.inFront ? hooks_.inFront() : false; }

void StartSheet::syncTip()
{
    if (state_->editing) {
        // The tip never shows over the editor.
        tip_.disappear();
        return;
    }
    tip_.setEligible(state_->prepareTipEligible() && !tipDone_);
    tip_.setInFront(inFront());
}
