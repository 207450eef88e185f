/*
 * Builds and refreshes the proposal review: a scrolling list above a decision bar that stays
 * pinned outside the scroll area. Any change on the shape model, the review state or the panel
 * model calls render(). render() computes a fresh ComposerProposalsLook, asks for workspace picker
 * data, updates or rebuilds the cards, and rebuilds the buttons only when they differ. It then
 * sets the visibility and text of each fixed row. User input goes out through ComposerDecisions or
 * straight into the shape model, whose change signal brings the view back to render().
 */
#include "shaping/views/ComposerProposals.h"

#include "coach_panel/InstrumentButton.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/PillButton.h"
#include "kit/Symbol.h"
#include "onboarding/screens/ShapingWork.h"
#include "panel/MicButton.h"
#include "panel/PanelModel.h"
#include "shaping/ProposalCard.h"
#include "shaping/views/FieldLook.h"
#include "shaping/views/FixedDigitsLine.h"
#include "shaping/views/ShapeConversationLook.h"
#include "shaping/views/WitnessInviteSheet.h"
#include "workspace/views/WorkspaceSection.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Every std::string from the models reaches Qt through here, read as UTF-8.
QString proposalsText(const std::string& text) { return QString::fromStdString(text); }

// Plain text keeps model strings from being read as rich-text markup, and wrapping is on by
// default so long hints break within the column instead of widening it.
KitLabel* proposalsLine(const std::string& text, double points, Type::Weight weight, Palette::Color ink, QWidget* parent, bool wrap = true)
{
    auto* label = new KitLabel(proposalsText(text), Type::Role::callout, ink, parent);
    label->setBaseSize(points, weight);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    return label;
}

QLabel* proposalsSymbol(const char* name, Palette::Color ink, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // The symbol is rasterised once, at 11 points scaled for this widget and tinted with the given
    // ink, and kept as a pixmap.
    label->setPixmap(QPixmap::fromImage(Symbol::image(name, KitStyle::scaled(11, parent), KitStyle::color(ink, parent), Type::Weight::semibold)));
    return label;
}

// A card's frame in the list: the card colour, radius 10, a line outline.
class ProposalsCardFrame final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(KitStyle::color(Palette::Color::card, this));
        painter.setPen(QPen(KitStyle::color(Palette::Color::line, this), 1));
        // The half-pixel inset puts the 1 px outline on pixel centres, so it is drawn crisp and is
        // not clipped at the widget edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

// The decision bar's plate, under every edge.
class ProposalsBar final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // A plain rectangle with no rounding, so no antialiasing is needed.
        painter.fillRect(rect(), KitStyle::color(Palette::Color::bgAlt, this));
    }
};

// One answer of "Anyone waiting?": accent when chosen, a quiet chip otherwise.
class AwaitedChip final : public QAbstractButton {
public:
    // The chip never changes its own selection; tapping only calls the decision, and render() sets
    // the selection from the look once the state has changed.
    AwaitedChip(const QString& title, std::function<void()> tap, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [tap = std::move(tap)] { tap(); });
    }
    void setSelected(bool selected)
    {
        selected_ = selected;
        // The chip is not checkable, so its selection reaches assistive technology only through
        // this description.
        setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
        update();
    }
    QSize sizeHint() const override
    {
        QFont f = font();
        f.setPixelSize(KitStyle::scaled(11, this));
        const QFontMetrics metrics(f);
        // The width is the text advance plus 18, and the height is the line height plus 12, so a
        // title 60 px wide with a 14 px line gives 78 x 26. The pixel size must match the one
        // paintEvent uses, or the text would not fit.
        return {metrics.horizontalAdvance(text()) + 16 + 2, metrics.height() + 12};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool on = selected_;
        // QAbstractButton draws nothing of its own, so the disabled look is this halved opacity,
        // applied to fill and text alike.
        if (!isEnabled()) painter.setOpacity(0.5);
        painter.setBrush(KitStyle::color(on ? Palette::Color::accent : Palette::Color::card2, this));
        // A selected chip has only the accent fill; an unselected one has a quiet fill with a 1 px
        // line.
        painter.setPen(on ? QPen(Qt::NoPen) : QPen(KitStyle::color(Palette::Color::line, this), 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        QFont f = font();
        f.setPixelSize(KitStyle::scaled(11, this));
        f.setWeight(on ? QFont::DemiBold : QFont::Normal);
        painter.setFont(f);
        painter.setPen(KitStyle::color(on ? Palette::Color::onAccent : Palette::Color::text2, this));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool selected_ = false;
};

// The placeholder also serves as the accessible name until a caller overrides it, as the witness
// field does.
QLineEdit* proposalsField(const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    return field;
}

} // namespace

// decisions_ is built from references inside deps_, so deps_ must stay declared before decisions_.
// It gets a callback rather than a value for the session check, so each decision reads the panel
// model afresh.
ComposerProposals::ComposerProposals(Deps deps, QWidget* parent)
    : QWidget(parent)
    , deps_(std::move(deps))
    , decisions_(deps_.shape, deps_.state, deps_.model.actions, [this] { return sessionLive(); })
{
    setObjectName("composerProposals");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable inner widget follows the viewport width, and with no horizontal scroll bar the
    // labels wrap instead of overflowing sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // This widget has no parent until setWidget below hands it to the scroll area.
    auto* inner = new QWidget;
    inner->setObjectName("proposalsList");
    content_ = new QVBoxLayout(inner);
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(8);
    scroll->setWidget(inner);
    outer->addWidget(scroll, 1);

    // The sheet is built once and only shown or hidden by render(); its send and later taps go to
    // decisions_.
    invite_ = new WitnessInviteSheet(deps_.state, [this] { decisions_.sendInvite(); }, [this] { decisions_.later(); }, inner);
    content_->addWidget(invite_);
    // The card frames get a container of their own, so renderCards can empty cardColumn_ wholesale
    // without touching the rows after it.
    auto* cards = new QWidget(inner);
    cardColumn_ = new QVBoxLayout(cards);
    cardColumn_->setContentsMargins(0, 0, 0, 0);
    cardColumn_->setSpacing(8);
    content_->addWidget(cards);

    split_ = new QWidget(inner);
    split_->setObjectName("splitOffer");
    auto* split = new QHBoxLayout(split_);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(8);
    split->addWidget(proposalsLine(ComposerProposalsLook::kSplitLine, 12, Type::Weight::regular, Palette::Color::text3, split_), 1);
    split->addWidget(QuietChoice::make(proposalsText(ComposerProposalsLook::kSplitChoice), false, [this] {
        // The look may have dropped or disabled the split since this choice was drawn, so the tap
        // checks the last shown look before asking the model to split.
        if (shown_.split && shown_.split->enabled) deps_.shape.splitIt(deps_.model.actions);
    }, split_));
    // This effect is installed once, and render() casts graphicsEffect() back to
    // QGraphicsOpacityEffect, so no other effect may replace it.
    split_->setGraphicsEffect(new QGraphicsOpacityEffect(split_));
    content_->addWidget(split_);
    // The text starts empty; render() fills it from the look.
    learned_ = proposalsLine(std::string(), 11, Type::Weight::semibold, Palette::Color::accentInk, inner);
    learned_->setObjectName("learnedShaping");
    content_->addWidget(learned_);

    witness_ = new QWidget(inner);
    witness_->setObjectName("witnessRow");
    {
        auto* column = new QVBoxLayout(witness_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(proposalsSymbol("person.2", Palette::Color::witnessInk, witness_));
        row->addWidget(new KitLabel(tr("Put someone on it"), Type::Role::label, Palette::Color::text3, witness_));
        witnessField_ = proposalsField(tr("Sam"), witness_);
        witnessField_->setObjectName("witnessName");
        witnessField_->setAccessibleName(tr("Witness name"));
        witnessField_->setMaximumWidth(180);
        FieldLook::install(witnessField_, 13, Palette::Color::card2, Palette::Color::line, 6, 5);
        // Each keystroke goes to the decisions as a std::string. render() writes the state's name
        // back only when it differs, so the field and the state do not echo each other.
        connect(witnessField_, &QLineEdit::textChanged, this, [this](const QString& text) { decisions_.setWitnessName(text.toStdString()); });
        row->addWidget(witnessField_);
        row->addStretch(1);
        column->addLayout(row);
        // The stake wording comes from the look; it changes with whether a name has been typed.
        stake_ = proposalsLine(std::string(), 12, Type::Weight::regular, Palette::Color::text3, witness_);
        column->addWidget(stake_);
        notInvited_ = proposalsLine(ComposerProposalsLook::kNotInvited, 12, Type::Weight::regular, Palette::Color::overInk, witness_);
        column->addWidget(notInvited_);
    }
    content_->addWidget(witness_);
    awaited_ = new QWidget(inner);
    awaited_->setObjectName("awaitedRow");
    {
        auto* column = new QVBoxLayout(awaited_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(proposalsSymbol("person.wave.2", Palette::Color::text3, awaited_));
        row->addWidget(new KitLabel(tr("Anyone waiting?"), Type::Role::label, Palette::Color::text3, awaited_));
        // render() finds both chips by their object names, so these names must stay in step with
        // its findChild calls.
        auto* someone = new AwaitedChip(tr("Someone is"), [this] { decisions_.chooseAwaited(true); }, awaited_);
        someone->setObjectName("someoneIs");
        auto* justMe = new AwaitedChip(tr("Just me"), [this] { decisions_.chooseAwaited(false); }, awaited_);
        justMe->setObjectName("justMe");
        row->addWidget(someone);
        row->addWidget(justMe);
        row->addStretch(1);
        column->addLayout(row);
        column->addWidget(proposalsLine(ComposerProposalsLook::kAwaitedNote, 12, Type::Weight::regular, Palette::Color::text3, awaited_));
    }
    content_->addWidget(awaited_);
    marked_ = proposalsLine(ComposerProposalsLook::kMarked, 12, Type::Weight::regular, Palette::Color::text3, inner);
    clickAny_ = proposalsLine(ComposerProposalsLook::kClickAny, 12, Type::Weight::regular, Palette::Color::text3, inner);
    watched_ = proposalsLine(ComposerProposalsLook::kWatched, 12, Type::Weight::regular, Palette::Color::text3, inner);
    content_->addWidget(marked_);
    content_->addWidget(clickAny_);
    content_->addWidget(watched_);
    // The stretch keeps the rows at the top when the list is shorter than the scroll area.
    content_->addStretch(1);

    // The bar is added to the outer layout, not to the scrolled content, so it stays under the
    // list while the list scrolls.
    auto* bar = new ProposalsBar(this);
    bar->setObjectName("decisionBar");
    auto* barColumn = new QVBoxLayout(bar);
    barColumn->setContentsMargins(0, 8, 0, 0);
    barColumn->setSpacing(6);
    guard_ = proposalsLine(ComposerProposalsLook::kGuard, 12, Type::Weight::regular, Palette::Color::dangerInk, bar);
    guard_->setObjectName("finishGuard");
    barColumn->addWidget(guard_);
    capacity_ = proposalsLine(std::string(), 12, Type::Weight::regular, Palette::Color::overInk, bar);
    capacity_->setObjectName("capacityLine");
    barColumn->addWidget(capacity_);
    change_ = new QWidget(bar);
    {
        auto* row = new QHBoxLayout(change_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        changeField_ = proposalsField(proposalsText(ComposerProposalsLook::kChangePlaceholder), change_);
        changeField_->setObjectName("changeField");
        FieldLook::install(changeField_, 13, Palette::Color::card, Palette::Color::hair, 4, 7);
        // Only text that differs from the model is pushed. render() writes the model's text back
        // into the field, and without this check each write would bounce between the two.
        connect(changeField_, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (text.toStdString() != deps_.shape.text()) deps_.shape.setText(text.toStdString());
        });
        // Pressing Enter takes the same path as the Change it button.
        connect(changeField_, &QLineEdit::returnPressed, this, [this] { deps_.shape.requestChange(deps_.model.actions); });
        row->addWidget(changeField_, 1, Qt::AlignBottom);
        // The dictating and busy states are not fixed here; render() sets them from the shape
        // model each time.
        mic_ = new MicButton(false, false, [this] { deps_.shape.toggleDictation(deps_.model.actions); }, change_);
        mic_->setToolTip(tr("Dictate"));
        mic_->setAccessibleName(tr("Dictate"));
        row->addWidget(mic_, 0, Qt::AlignBottom);
        changeIt_ = new PillButton(tr("Change it"), PillButton::Style::ghost, [this] { deps_.shape.requestChange(deps_.model.actions); }, change_);
        changeIt_->setObjectName("changeIt");
        changeIt_->setMaximumWidth(120);
        row->addWidget(changeIt_, 0, Qt::AlignBottom);
    }
    barColumn->addWidget(change_);
    spent_ = proposalsLine(ComposerProposalsLook::kBudgetSpent, 12, Type::Weight::regular, Palette::Color::text3, bar);
    barColumn->addWidget(spent_);
    working_ = new QWidget(bar);
    {
        auto* row = new QHBoxLayout(working_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        QStringList phrases;
        // The working row uses the phrase list and interval constant from ShapeConversationLook,
        // converted to a QStringList for ShapingWork.
        for (const auto& phrase : ShapeConversationLook::phrases()) phrases << proposalsText(phrase);
        row->addWidget(new ShapingWork(phrases, ShapeConversationLook::kPhraseEvery, true, deps_.queue, working_), 1);
        seconds_ = new FixedDigitsLine(12, Palette::Color::text3, 26, Qt::AlignRight, working_);
        row->addWidget(seconds_);
    }
    barColumn->addWidget(working_);
    // renderButtons empties and refills this row; nothing else is added to it.
    buttons_ = new QWidget(bar);
    buttonRow_ = new QHBoxLayout(buttons_);
    buttonRow_->setContentsMargins(0, 0, 0, 0);
    buttonRow_->setSpacing(8);
    barColumn->addWidget(buttons_);
    outer->addWidget(bar);

    // Any of the three sources redraws the whole view. Repeating render() stays cheap because
    // cards and buttons are rebuilt only when their inputs differ.
    shapeChanged_ = deps_.shape.changed.subscribe([this] { render(); });
    stateChanged_ = deps_.state.changed.subscribe([this] { render(); });
    modelChanged_ = deps_.model.changed.subscribe([this] { render(); });
    // The first render makes the view match the models before any signal arrives.
    render();
}

ComposerProposals::~ComposerProposals() = default;

// The sheet captures decisions by reference, so the ComposerDecisions passed in must outlive the
// returned sheet.
QWidget* ComposerProposals::inviteSheet(ComposerProposalsState& state, ComposerDecisions& decisions, QWidget* parent)
{
    return new WitnessInviteSheet(state, [&decisions] { decisions.sendInvite(); }, [&decisions] { decisions.later(); }, parent);
}

bool ComposerProposals::sessionLive() const
{
    // A session counts as live exactly when the panel status holds an active session.
    return deps_.model.status().session.active.has_value();
}

// Asks for the picker data once per draft id. The very first render always asks, because drawn_ is
// still false, and later renders skip a draft id already asked. When the answer arrives, clearing
// cardIds_ makes renderCards rebuild every card, so each new WorkspaceSection reads the fresh
// catalogue and tab.
void ComposerProposals::fetchPicker()
{
    if (drawn_ && picker_.asked(deps_.shape.draftId())) return;
    auto answered = picker_.ask(deps_.shape.draftId(), [this] {
        cardIds_.clear(); // the cards' workspace blocks take the new catalogue
        renderCards();
    });
    // The answer is handed to the panel wrapped by lifetime_.guard. Without a workspacePicker
    // action, ask() has still been called but nothing is sent.
    if (deps_.model.actions.workspacePicker) deps_.model.actions.workspacePicker(lifetime_.guard(std::move(answered)));
}

// If the ids match cardIds_ in the same order, the existing cards are only updated with their
// proposal and changed fields. Any difference in ids, count or order tears every frame down and
// builds new ones in proposals() order.
void ComposerProposals::renderCards()
{
    auto& shape = deps_.shape;
    std::vector<std::string> ids;
    for (const auto& proposal : shape.proposals()) ids.push_back(proposal.id);
    if (ids == cardIds_) {
        // Index i lines up because cards_ was built in proposals() order for these same ids.
        for (std::size_t i = 0; i < cards_.size(); ++i) cards_[i]->setProposal(shape.proposals()[i], shape.changedFields(shape.proposals()[i]));
        return;
    }
    cardIds_ = ids;
    cards_.clear();
    // Frames are hidden at once and deleted later, so a card whose own callback led to this
    // rebuild is not destroyed while that callback is still running.
    while (auto* item = cardColumn_->takeAt(0)) {
        if (auto* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (const auto& proposal : shape.proposals()) {
        // The id is copied into each callback, so a card addresses its proposal by id rather than
        // by a position in proposals() that may change.
        const std::string id = proposal.id;
        ProposalCard::Fields f;
        f.proposal = proposal;
        f.onMinutes = [&shape, id](std::optional<int> minutes) { shape.setMinutes(id, minutes); };
        f.onDrop = [&shape, id] { shape.drop(id); };
        f.onEdit = [&shape, id](ProposalCard::Field field, const std::string& text) {
            // The card's field enum is converted to the model's by integer value, so the two enums
            // must keep the same members in the same order.
            shape.setField(id, static_cast<ShapedProposal::Field>(static_cast<int>(field)), text);
        };
        f.hasWorkspaceEdits = true;
        // The section is built when the card asks for it, and it reads picker_'s catalogue and tab
        // at that moment. That is why a picker answer forces a full rebuild. It captures this and
        // the shape model by reference.
        f.workspace = [this, &shape, id](const ShapedProposal& shown) {
            WorkspaceSection::Fields w;
            w.proposal = shown;
            w.onWorkspace = [&shape, id](const std::vector<std::string>& apps, const std::vector<std::string>& sites) { shape.setWorkspace(id, apps, sites); };
            w.source = shape.sourceText();
            w.observed = shape.observedTools();
            w.catalog = picker_.catalog();
            w.currentTab = picker_.tab();
            w.onResource = [&shape](const WorkspaceLaunchResource& resource) { shape.addDraftResource(resource); };
            auto* section = new WorkspaceSection(std::move(w), deps_.clock);
            // The card gets the section together with an updater, so later proposal changes reach
            // the section without rebuilding it.
            return ProposalCard::WorkspaceBlock{section, [section](const ShapedProposal& changed) { section->setProposal(changed); }};
        };
        f.uncertainties = shape.uncertainties();
        f.changed = shape.changedFields(proposal);
        f.showWhy = shape.showsWhy();
        // The frame has no parent until cardColumn_ takes it and reparents it to the cards
        // container.
        auto* frame = new ProposalsCardFrame;
        frame->setObjectName("proposalFrame");
        auto* box = new QVBoxLayout(frame);
        box->setContentsMargins(12, 12, 12, 12);
        auto* card = new ProposalCard(std::move(f), frame);
        box->addWidget(card);
        cards_.push_back(card);
        cardColumn_->addWidget(frame);
    }
}

// The row is rebuilt entirely from shown_, so this must run after render() has stored the new
// look.
void ComposerProposals::renderButtons()
{
    // Deferred deletion for the same reason as the cards: a tapped pill can set off a render that
    // rebuilds this row while its click is still being handled.
    while (auto* item = buttonRow_->takeAt(0)) {
        if (auto* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    using Action = ComposerProposalsLook::Action;
    for (const auto& button : shown_.buttons) {
        PillButton::Style style = PillButton::Style::ghost;
        int width = 140;
        std::function<void()> act;
        // These defaults are for startOver, which keeps them; each other case overrides style,
        // width and object name.
        const char* name = "startOver";
        switch (button.action) {
        case Action::commitAndStart:
            // The comma operator sets all three values in one statement; for example, add becomes
            // a primary pill with a maximum width of 160.
            style = PillButton::Style::live, width = 190, name = "commitAndStart";
            act = [this] { decisions_.addShaped(true); };
            break;
        case Action::add:
            style = PillButton::Style::primary, width = 160, name = "add";
            act = [this] { decisions_.addShaped(false); };
            break;
        case Action::extras:
            width = 150, name = "extras";
            act = [this] { decisions_.openExtras(); };
            break;
        case Action::startOver: act = [this] { decisions_.startOver(); }; break;
        }
        auto* pill = new PillButton(proposalsText(button.title), style, std::move(act), buttons_);
        pill->setObjectName(name);
        pill->setAccessibleName(proposalsText(button.title));
        pill->setMaximumWidth(width);
        pill->setEnabled(button.enabled);
        buttonRow_->addWidget(pill);
    }
    if (shown_.progress) {
        auto* spinner = new QProgressBar(buttons_);
        // A range of 0 to 0 turns QProgressBar into a busy indicator with no fixed value.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(KitStyle::scaled(16, this), KitStyle::scaled(6, this));
        buttonRow_->addWidget(spinner);
    }
    // The trailing stretch keeps the pills packed to the left.
    buttonRow_->addStretch(1);
}

// The order of steps matters. fetchPicker reads drawn_ before it is set, so the first render
// always asks. buttonsChanged compares against the previous shown_ before it is overwritten.
// renderButtons reads shown_, so it runs only after the assignment.
void ComposerProposals::render()
{
    auto& shape = deps_.shape;
    // With no witnessOn callback, the witness feature counts as off.
    const auto look = ComposerProposalsLook::of(shape, deps_.state, sessionLive(), deps_.witnessOn && deps_.witnessOn(), deps_.model.learnedShaping());
    fetchPicker();
    renderCards();
    // For example, unchanged buttons with progress turning on when adding starts still rebuild the
    // row, so the spinner appears.
    const bool buttonsChanged = !drawn_ || look.buttons != shown_.buttons || look.progress != shown_.progress;
    shown_ = look;
    drawn_ = true;
    if (buttonsChanged) renderButtons();

    // invite_ is a QPointer, so the check skips the sheet once it has been destroyed.
    if (invite_) invite_->setVisible(look.invite.has_value());
    split_->setVisible(look.split.has_value());
    if (look.split) {
        split_->setEnabled(look.split->enabled);
        // The opacity from the look dims the offer to 0.5 while the model is shaping.
        static_cast<QGraphicsOpacityEffect*>(split_->graphicsEffect())->setOpacity(look.split->opacity);
    }
    learned_->setVisible(look.learned.has_value());
    // The text is cleared when the line is absent, so stale wording never shows if it comes back.
    learned_->setText(proposalsText(look.learned.value_or(std::string())));
    witness_->setVisible(look.witness.has_value());
    if (look.witness) {
        // Writing only on a difference avoids resetting the cursor mid-typing and avoids a
        // textChanged echo.
        if (witnessField_->text().toStdString() != deps_.state.witnessName) witnessField_->setText(proposalsText(deps_.state.witnessName));
        witnessField_->setEnabled(look.witness->enabled);
        stake_->setText(proposalsText(look.witness->stake));
        notInvited_->setVisible(look.witness->notInvited);
    }
    awaited_->setVisible(look.awaited.has_value());
    if (look.awaited) {
        auto* someone = awaited_->findChild<QAbstractButton*>("someoneIs");
        auto* justMe = awaited_->findChild<QAbstractButton*>("justMe");
        // selected is an optional<bool>. A comparison to true holds only when it holds true, so
        // with no answer chosen neither chip is selected.
        static_cast<AwaitedChip*>(someone)->setSelected(look.awaited->selected == true);
        static_cast<AwaitedChip*>(justMe)->setSelected(look.awaited->selected == false);
        someone->setEnabled(look.awaited->enabled);
        justMe->setEnabled(look.awaited->enabled);
    }
    marked_->setVisible(look.marked);
    clickAny_->setVisible(look.clickAny);
    watched_->setVisible(look.watched);

    guard_->setVisible(look.guard);
    capacity_->setVisible(look.capacity.has_value());
    capacity_->setText(proposalsText(look.capacity.value_or(std::string())));
    change_->setVisible(look.change.has_value());
    if (look.change) {
        // Same echo guard as the witness field, here against the shape model's text.
        if (changeField_->text().toStdString() != shape.text()) changeField_->setText(proposalsText(shape.text()));
        changeField_->setEnabled(look.change->fieldEnabled);
        mic_->setDictating(shape.dictating());
        mic_->setBusy(shape.transcribing());
        mic_->setEnabled(look.change->micEnabled);
        changeIt_->setEnabled(look.change->changeEnabled);
    }
    spent_->setVisible(look.budgetSpent);
    working_->setVisible(look.working);
    seconds_->setVisible(look.seconds.has_value());
    // seconds_ shows text such as "5s" only while shaping and from 3 seconds on; otherwise it is
    // hidden and cleared.
    seconds_->setText(proposalsText(look.seconds.value_or(std::string())));
}
