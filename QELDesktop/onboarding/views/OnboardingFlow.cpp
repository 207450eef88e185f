/*
 * Builds the onboarding page from an OnboardingFlowModel and keeps it in step with the model's
 * changed notice. render compares a Key of the layout-shaping state with the last one built. On a
 * difference, rebuild throws the page away and builds a new one; otherwise only refreshState runs.
 * Every builder pushes closures into updaters_ that set enabled, visible and text on its widgets
 * from the current state, so changes outside the Key show without a rebuild. Width reaches the
 * model through settle on show and resize, and Links supplies the cue and URL callbacks.
 */
#include "onboarding/views/OnboardingFlow.h"

#include "kit/FlowRow.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/PillButton.h"
#include "onboarding/flow/OnboardingFlowModel.h"
#include "onboarding/screens/CarryStrip.h"
#include "onboarding/screens/ClaimDoor.h"
#include "onboarding/screens/CodeField.h"
#include "onboarding/screens/FirstRunSceneView.h"
#include "onboarding/screens/FirstRunStepRail.h"
#include "onboarding/screens/LinkButton.h"
#include "onboarding/screens/OnboardingProgress.h"
#include "onboarding/screens/PrivacyDisclosure.h"
#include "onboarding/screens/StageColumns.h"
#include "onboarding/screens/TextLink.h"
#include "onboarding/screens/ThinkingDots.h"
#include "onboarding/screens/VoiceLines.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <tuple>

using Beat = OnboardingFlowModel::Beat;
using SignupStep = OnboardingFlowModel::SignupStep;
using ReturnStep = OnboardingFlowModel::ReturnStep;

namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString onboardingQ(const std::string& text) { return QString::fromStdString(text); }

// A wrapped body label at an explicit point size and weight: the plain text of every beat.
KitLabel* onboardingText(const QString& text, double points, Type::Weight weight, Palette::Color ink, QWidget* parent)
{
    auto* label = new KitLabel(text, Type::Role::body, ink, parent);
    label->setBaseSize(points, weight);
    label->setWordWrap(true);
    return label;
}

// Installs a margin-free vertical layout on the widget and returns it.
QVBoxLayout* onboardingColumn(QWidget* widget, int spacing)
{
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// The flow's one-line fields: the card fill and line of the kit, text at
// 15 points scaled.
void onboardingStyleField(QLineEdit* field, bool centred = false)
{
    // The colours are resolved now and baked into the style sheet as names, so a look change needs
    // this run again; restyleFields does that.
    const auto card = KitStyle::color(Palette::Color::card, field).name();
    const auto line = KitStyle::color(Palette::Color::line, field).name();
    const auto ink = KitStyle::color(Palette::Color::text, field).name();
    field->setFrame(false);
    field->setFont(KitStyle::systemFont(15, Type::Weight::regular, field));
    field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 6px; padding: 12px 14px; color: %3; }")
                             .arg(card, line, ink));
    // Only horizontal centring is added. restyleFields reads it back so a restyle keeps it.
    if (centred) field->setAlignment(Qt::AlignHCenter);
}

std::vector<FirstRunStepRail::Step> onboardingRail(const std::vector<OnboardingFlowModel::RailStep>& steps)
{
    std::vector<FirstRunStepRail::Step> rail;
    for (const auto& step : steps) {
        // Any mark other than done or now becomes ahead.
        const auto state = step.mark == OnboardingFlowModel::RailStep::Mark::done ? FirstRunStepRail::Step::State::done
                         : step.mark == OnboardingFlowModel::RailStep::Mark::now  ? FirstRunStepRail::Step::State::now
                                                                                   : FirstRunStepRail::Step::State::ahead;
        rail.push_back({onboardingQ(step.label), onboardingQ(step.value), state});
    }
    return rail;
}

} // namespace

// What decides the page's build: anything else is brought up to date in place.
struct OnboardingFlow::Key {
    // room is a double compared exactly, so any change in beatRoom rebuilds the page. steps counts
    // the rail entries, not their contents.
    Beat beat;
    SignupStep signupStep;
    ReturnStep returnStep;
    bool showsTour;
    bool carries;
    bool signInLink;
    std::size_t steps;
    double room;
    // std::tuple's comparison gives member-by-member equality with no hand-written list to fall
    // out of date.
    auto tie() const { return std::tie(beat, signupStep, returnStep, showsTour, carries, signInLink, steps, room); }
    bool operator==(const Key& other) const { return tie() == other.tie(); }
};

OnboardingFlow::OnboardingFlow(std::shared_ptr<OnboardingFlowModel> model, Links links, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), links_(std::move(links))
{
    setObjectName("onboarding");
    setAutoFillBackground(true);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // Every model change comes back through render. The subscription handle is kept in changed_.
    changed_ = model_->changed.subscribe([this] { render(); });
    // The page is built at once, before the view is shown; its fields get their colours later from
    // showEvent.
    render();
}

// Defined here, where Key is complete, so the unique_ptr in built_ can delete it.
OnboardingFlow::~OnboardingFlow() = default;

OnboardingFlow::Key OnboardingFlow::keyNow() const
{
    const auto& s = model_->state();
    // Mixes raw state with derived model answers. Each of them changes which widgets exist.
    return {s.beat, s.signupStep, s.returnStep, s.showsTour, model_->carries(), model_->showsSignInLink(), s.steps.size(), model_->beatRoom()};
}

bool OnboardingFlow::event(QEvent* event)
{
    // Restyle first, then let QWidget handle the event as usual.
    if (event->type() == KitStyle::lookChangedEvent()) restyleFields();
    return QWidget::event(event);
}

// The fields' colours come from the look they are shown in, known only once
// the flow sits in its window.
void OnboardingFlow::restyleFields()
{
    // Before the first build there are no fields to style.
    if (!page_) return;
    for (auto* field : page_->findChildren<QLineEdit*>()) {
        // Code fields are left out of the shared style.
        if (qobject_cast<CodeField*>(field)) continue;
        onboardingStyleField(field, field->alignment() & Qt::AlignHCenter);
    }
    // With autoFillBackground set in the constructor, this Window colour paints behind the page.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, KitStyle::color(Palette::Color::bg, this));
    setPalette(colours);
}

void OnboardingFlow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    restyleFields();
    // The width feeds the model's room. A changed room changes the Key and rebuilds the page.
    model_->settle(width());
    // appeared is sent once for the life of the view, not on every show. The lambda holds its own
    // copy of the model pointer.
    if (appeared_) return;
    appeared_ = true;
    // The model may ask the main window to drop this view: not inside the show.
    QTimer::singleShot(0, this, [keep = model_] { keep->appeared(); });
}

void OnboardingFlow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Each resize passes the width on, and settle decides whether the room changes.
    model_->settle(width());
}

void OnboardingFlow::press() const
{
    // Plays the press cue when a cue callback is set.
    if (links_.cue) links_.cue("press");
}

void OnboardingFlow::render()
{
    const auto key = keyNow();
    // The first call has no built_. After that, a rebuild happens only when the Key differs.
    if (!built_ || !(*built_ == key)) {
        built_ = std::make_unique<Key>(key);
        rebuild();
        // A hidden flow is styled from showEvent instead.
        if (isVisible()) restyleFields();
    }
    // Runs after a rebuild as well, giving the new widgets their first state.
    refreshState();
}

void OnboardingFlow::rebuild()
{
    // The updaters hold raw pointers into the old page, so they are cleared before the page goes.
    updaters_.clear();
    if (page_) {
        page_->hide();
        // The old page is deleted later, not now: a press handler on it may still be on the stack
        // when the model's change leads here.
        page_->deleteLater();
    }
    page_ = new QWidget(this);
    auto* column = onboardingColumn(page_, 0);
    // 32 on each side. The stretches above and below centre the beat vertically.
    column->setContentsMargins(32, 0, 32, 0);
    column->addWidget(buildTopRow(page_));
    column->addStretch(1);
    const auto cap = OnboardingFlowModel::widthCap(model_->state().beat, model_->textScale());
    if (model_->carries()) {
        auto* strip = new CarryStrip(onboardingQ(model_->state().firstLine), page_);
        // As wide as the beat below it; wrapped text needs a width to grow into.
        strip->setFixedWidth(static_cast<int>(cap ? std::min(*cap, model_->beatRoom()) : model_->beatRoom()));
        column->addWidget(strip, 0, Qt::AlignHCenter);
        column->addSpacing(16);
    }
    auto* beat = buildBeat(page_);
    if (cap) beat->setMaximumWidth(static_cast<int>(*cap));
    column->addWidget(beat, 0, Qt::AlignHCenter);
    column->addStretch(1);
    column->addSpacing(8);
    // The privacy link plays the press cue, then opens links_.privacyURL when openURL is set.
    column->addWidget(new PrivacyDisclosure([this] {
        press();
        if (links_.openURL) links_.openURL(links_.privacyURL);
    }, page_), 0, Qt::AlignHCenter);
    column->addSpacing(20);
    layout_->addWidget(page_);
    page_->show();
    // Deferred until the new page is laid out, and bound to page_ so the call is dropped if this
    // page is deleted first.
    QTimer::singleShot(0, page_, [this] { focusFirstField(); });
}

void OnboardingFlow::refreshState()
{
    // Updaters run in the order the builders pushed them.
    for (const auto& update : updaters_) update();
}

void OnboardingFlow::focusFirstField()
{
    if (!page_ || !isVisible()) return;
    // If focus already sits inside the page, it stays where it is.
    if (auto* focused = QApplication::focusWidget(); focused && page_->isAncestorOf(focused)) return;
    // CodeField counts as a QLineEdit here. The first enabled, visible field found takes focus; a
    // page with none leaves focus as it was.
    for (auto* field : page_->findChildren<QLineEdit*>()) {
        if (field->isEnabled() && field->isVisible()) {
            field->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void OnboardingFlow::revealWith(QWidget* content, std::function<bool()> revealed)
{
    // The lines are all on screen in their first frame, so the controls
    // come in with them: no fade, with or without reduce motion.
    updaters_.push_back([content, revealed = std::move(revealed)] {
        // Runs on every refresh. Until the model reports the reveal, the content is hidden and
        // disabled, so it takes no keys.
        const bool shown = revealed();
        content->setEnabled(shown);
        content->setVisible(shown);
    });
}

// ---------------------------------------------------------------- Frame

QWidget* OnboardingFlow::buildTopRow(QWidget* parent)
{
    auto* top = new QWidget(parent);
    // Height is the scaled 18-point row plus the 16 top margin set below.
    top->setFixedHeight(KitStyle::scaled(18, this) + 16);
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 16, 0, 0);
    TextLink* link = nullptr;
    if (model_->showsSignInLink()) link = new TextLink(tr("We\u2019ve met."), tr("Sign in"), [this] {
        press();
        model_->showSignIn();
    }, top);
    // The progress stays centred: the link's width is matched on the left.
    row->addSpacing(link ? link->sizeHint().width() : 0);
    row->addStretch(1);
    // Progress is built only when the model shows it. Its total is the number of entries in the
    // state's steps.
    if (model_->showsProgress()) row->addWidget(new OnboardingProgress(model_->progressStep(), static_cast<int>(model_->state().steps.size()), top));
    row->addStretch(1);
    if (link) row->addWidget(link);
    return top;
}

QWidget* OnboardingFlow::buildBeat(QWidget* parent)
{
    switch (model_->state().beat) {
    case Beat::claim: return claimBeat(parent);
    case Beat::signup: return signupBeat(parent);
    // The returning beat splits by step: the fresh step gets its own beat and every other step
    // gets the returning conversation.
    case Beat::returning: return model_->state().returnStep == ReturnStep::fresh ? freshAccountBeat(parent) : returningBeat(parent);
    default: return standInBeat(parent);
    }
}

// ---------------------------------------------------------------- Claim screen (ask face)

QWidget* OnboardingFlow::claimBeat(QWidget* parent)
{
    auto* beat = new QWidget(parent);
    beat->setObjectName("firstrun.claim");
    auto* column = onboardingColumn(beat, 48);

    auto* head = new QWidget(beat);
    head->setObjectName("firstrun.claim.head");
    // The room is clamped to 320..720: a room of 1000 gives 720, a room of 200 gives 320.
    head->setFixedWidth(static_cast<int>(std::min(720.0, std::max(model_->beatRoom(), 320.0))));
    auto* headColumn = onboardingColumn(head, 8);
    auto* mark = onboardingText(tr("Zelkor"), 28, Type::Weight::heavy, Palette::Color::text, head);
    mark->setAlignment(Qt::AlignHCenter);
    headColumn->addWidget(mark);
    headColumn->addSpacing(8);
    auto* kicker = onboardingText(tr("Not another blocker."), 15, Type::Weight::semibold, Palette::Color::text3, head);
    kicker->setAlignment(Qt::AlignHCenter);
    headColumn->addWidget(kicker);
    auto* claim = new KitLabel(tr("The focus app that knows what you\u2019re working on."), Type::Role::body, Palette::Color::text, head);
    claim->setRole(Type::Role::body, Type::Weight::bold, -0.3);
    claim->setBaseSize(26, Type::Weight::bold);
    claim->setWordWrap(true);
    claim->setAlignment(Qt::AlignHCenter);
    {
        // Centred blocks do not pass a height for their width down: the claim
        // asks for the lines it wraps to at this text size.
        const QFontMetrics metrics(KitStyle::font(static_cast<int>(std::round(26 * model_->textScale())), Type::Weight::bold, -0.3));
        // Text 1300 wide in a 720 head gives 1300 / 712 = 1.83, so two lines. head already has its
        // fixed width here, and the max with 1 keeps the divisor positive.
        const int lines = static_cast<int>(std::ceil(metrics.horizontalAdvance(claim->text()) / std::max(1.0, head->width() - 8.0)));
        claim->setMinimumHeight(std::max(1, lines) * metrics.lineSpacing());
    }
    headColumn->addWidget(claim);
    column->addWidget(head, 0, Qt::AlignHCenter);

    auto* ask = new QWidget(beat);
    ask->setObjectName("firstrun.claim.ask");
    auto* askColumn = onboardingColumn(ask, 12);
    auto* question = new KitLabel(tr("What do you want to get done?"), Type::Role::headline, Palette::Color::text, ask);
    question->setAlignment(Qt::AlignHCenter);
    askColumn->addWidget(question, 0, Qt::AlignHCenter);
    auto* field = new QLineEdit(ask);
    field->setObjectName("firstLine");
    field->setPlaceholderText(tr("Say it rough. Zelkor cuts it to what you can finish."));
    field->setAccessibleName(tr("What do you want to get done?"));
    field->setText(onboardingQ(model_->state().firstLine));
    onboardingStyleField(field, true);
    field->setMaximumWidth(540);
    // The least width is a scaled 420, never above the 540 most.
    field->setMinimumWidth(std::min(540, KitStyle::scaled(420, this)));
    // Each keystroke goes to the model. This field has no updater, so model text never flows back
    // into it.
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { model_->setFirstLine(text.toStdString()); });
    connect(field, &QLineEdit::returnPressed, this, [this] { model_->submitFirstLine(); });
    askColumn->addWidget(field, 0, Qt::AlignHCenter);
    column->addWidget(ask, 0, Qt::AlignHCenter);

    auto* doorBlock = new QWidget(beat);
    doorBlock->setObjectName("firstrun.claim.door");
    auto* doorColumn = onboardingColumn(doorBlock, 8);
    auto* door = new ClaimDoor(QString(), [this] {
        press();
        model_->startFlow();
    }, doorBlock);
    door->setObjectName("firstrun.claim.cta");
    doorColumn->addWidget(door, 0, Qt::AlignHCenter);
    auto* signIn = new TextLink(tr("Already use Zelkor?"), tr("Sign in"), [this] {
        press();
        model_->showSignIn();
    }, doorBlock);
    doorColumn->addWidget(signIn, 0, Qt::AlignHCenter);
    column->addWidget(doorBlock, 0, Qt::AlignHCenter);

    // Runs on every refresh: the door title follows whether a first line has been typed.
    updaters_.push_back([this, door, signIn] {
        door->setTitle(model_->hasFirstLine() ? tr("Shape it") : tr("Start with one result"));
        // Signed out only: a signed-in first run has no other account to reach.
        signIn->setVisible(!model_->signedIn());
    });
    return beat;
}

// ---------------------------------------------------------------- Shared blocks

QWidget* OnboardingFlow::onboardField(QWidget* parent, const QString& prompt, std::function<std::string()> text,
                                      std::function<void(std::string)> edit, const QString& placeholder,
                                      std::function<bool(const std::string&)> ready, std::function<void()> submit)
{
    auto* block = new QWidget(parent);
    auto* column = onboardingColumn(block, 8);
    auto* label = new KitLabel(prompt, Type::Role::headline, Palette::Color::text, block);
    label->setWordWrap(true);
    column->addWidget(label);
    auto* field = new QLineEdit(block);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(prompt);
    // The field starts from the getter, and the updater below keeps it in step afterwards.
    field->setText(onboardingQ(text()));
    onboardingStyleField(field);
    // edit writes to the model. The change that follows brings render, whose updater then finds
    // the texts equal and leaves the field alone.
    connect(field, &QLineEdit::textChanged, this, [edit](const QString& typed) { edit(typed.toStdString()); });
    connect(field, &QLineEdit::returnPressed, this, [this, submit] {
        press();
        submit();
    });
    column->addWidget(field);
    auto* row = new QHBoxLayout;
    // Next and Return both play the cue and then submit.
    auto* next = new PillButton(tr("Next"), PillButton::Style::primary, [this, submit] {
        press();
        submit();
    }, block);
    next->setObjectName("firstrun.field.next");
    next->setAccessibleName(tr("Next"));
    next->setFixedWidth(140);
    row->addWidget(next);
    row->addStretch(1);
    column->addLayout(row);
    updaters_.push_back([this, field, next, text, ready] {
        const bool busy = model_->state().busy;
        const auto current = onboardingQ(text());
        // The text is set only on a difference, which keeps the cursor in place and avoids a
        // textChanged round trip.
        if (field->text() != current) field->setText(current);
        field->setEnabled(!busy);
        // ready is asked of the model's text, not the field's.
        next->setEnabled(!busy && ready(text()));
    });
    return block;
}

QWidget* OnboardingFlow::codeStep(QWidget* parent, std::function<void()> submit)
{
    auto* block = new QWidget(parent);
    auto* column = onboardingColumn(block, 12);
    column->addWidget(onboardingText(tr("Check your email. Type the code we sent."), 22, Type::Weight::bold, Palette::Color::text, block));
    // The sent-to line appears only when an email is known.
    if (!model_->state().email.empty())
        column->addWidget(onboardingText(tr("Sent to ") + onboardingQ(model_->state().email), 13, Type::Weight::regular, Palette::Color::text2, block));
    auto* field = new CodeField(block);
    field->setText(onboardingQ(model_->state().code));
    // Typing writes back through setCode, and the updater below reads state().code.
    connect(field, &QLineEdit::textChanged, this, [this](const QString& typed) { model_->setCode(typed.toStdString()); });
    connect(field, &QLineEdit::returnPressed, this, [this, submit] {
        press();
        submit();
    });
    column->addWidget(field);
    auto* row = new QHBoxLayout;
    auto* next = new PillButton(tr("Next"), PillButton::Style::primary, [this, submit] {
        press();
        submit();
    }, block);
    next->setObjectName("firstrun.field.next");
    next->setAccessibleName(tr("Next"));
    next->setFixedWidth(KitStyle::scaled(140, this));
    row->addWidget(next);
    row->addStretch(1);
    column->addLayout(row);
    updaters_.push_back([this, field, next] {
        const bool busy = model_->state().busy;
        const auto current = onboardingQ(model_->state().code);
        if (field->text() != current) field->setText(current);
        // Read before the change, so the updater sees the busy-to-idle edge.
        const bool wasDisabled = !field->isEnabled();
        field->setEnabled(!busy);
        // A wrong code: back in the field, ready to mend.
        if (wasDisabled && !busy) field->setFocus(Qt::OtherFocusReason);
        // codeReady decides whether Next can submit.
        next->setEnabled(!busy && model_->codeReady());
    });
    return block;
}

QWidget* OnboardingFlow::progressLine(QWidget* parent, const QString& line)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new ThinkingDots(row));
    layout->addWidget(onboardingText(line, 13, Type::Weight::regular, Palette::Color::text2, row));
    layout->addStretch(1);
    // The dots and the line show only while the model is busy.
    updaters_.push_back([this, row] { row->setVisible(model_->state().busy); });
    return row;
}

QWidget* OnboardingFlow::resendRow(QWidget* parent, std::function<void()> resend)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto* link = new LinkButton(tr("Resend code"), [this, resend] {
        press();
        resend();
    }, row);
    layout->addWidget(link);
    auto* confirmation = onboardingText(tr("Sent again. It can take a minute."), 13, Type::Weight::regular, Palette::Color::text2, row);
    layout->addWidget(confirmation);
    layout->addStretch(1);
    updaters_.push_back([this, link, confirmation] {
        const auto& s = model_->state();
        link->setEnabled(!s.busy);
        // The confirmation shows after a resend, once nothing is pending and no error is up.
        confirmation->setVisible(s.resent && !s.busy && !s.error);
    });
    return row;
}

QLabel* OnboardingFlow::ageLine(QWidget* parent)
{
    return onboardingText(tr("You must be 16 or older to use Zelkor, or 18 in India."), 13, Type::Weight::regular, Palette::Color::text2, parent);
}

QWidget* OnboardingFlow::footerLinks(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    // open makes a press-then-open handler with its own copy of the URL.
    auto open = [this](std::string url) {
        return [this, url] {
            press();
            if (links_.openURL) links_.openURL(url);
        };
    };
    auto* terms = new LinkButton(tr("Terms"), open(links_.termsURL), row);
    auto* privacy = new LinkButton(tr("Privacy policy"), open(links_.privacyURL), row);
    layout->addWidget(terms);
    layout->addWidget(privacy);
    layout->addStretch(1);
    updaters_.push_back([this, terms, privacy] {
        terms->setEnabled(!model_->state().busy);
        privacy->setEnabled(!model_->state().busy);
    });
    return row;
}

QWidget* OnboardingFlow::errorLine(QWidget* parent)
{
    auto* line = onboardingText(QString(), 13, Type::Weight::semibold, Palette::Color::dangerInk, parent);
    line->setObjectName("onboardingError");
    // Plain text, so the model's error message is never read as markup.
    line->setTextFormat(Qt::PlainText);
    updaters_.push_back([this, line] {
        const auto& error = model_->state().error;
        line->setText(error ? onboardingQ(*error) : QString());
        // Hidden while there is no error, so it takes no room.
        line->setVisible(error.has_value());
    });
    return line;
}

QWidget* OnboardingFlow::artColumn(QWidget* parent, bool hello, bool withRail, bool signup)
{
    auto* art = new QWidget(parent);
    auto* column = onboardingColumn(art, KitStyle::scaled(16, this));
    // hello picks the greeting scene; otherwise the mail scene is used.
    column->addWidget(new FirstRunSceneView(hello ? FirstRunArt::Scene::hello : FirstRunArt::Scene::mail, FirstRunArt::Tone::olive, 240, art), 0,
        Qt::AlignHCenter);
    // The rail's steps come from the sign-up list or the returning list.
    if (withRail) column->addWidget(new FirstRunStepRail(onboardingRail(signup ? model_->signupSteps() : model_->returningSteps()), art));
    column->addStretch(1);
    return art;
}

// ---------------------------------------------------------------- Sign-up conversation

QWidget* OnboardingFlow::signupBeat(QWidget* parent)
{
    const auto& s = model_->state();
    // Parentless here; StageColumns takes it, together with the art column.
    auto* conversation = new QWidget;
    auto* column = onboardingColumn(conversation, 12);
    QStringList lines;
    // The code step speaks no lines. VoiceLines then has no height but still reports done.
    if (s.signupStep != SignupStep::code) lines = {tr("I want to remember what you just told me."), tr("A name and an email and it sticks.")};
    // Through the weak_ptr, a call after the model is gone does nothing.
    column->addWidget(new VoiceLines(lines, VoiceLines::Register::voice, true, [weak = std::weak_ptr(model_)] {
        if (auto flow = weak.lock()) flow->revealSignup();
    }, conversation));

    auto* content = new QWidget(conversation);
    auto* steps = onboardingColumn(content, 12);
    switch (s.signupStep) {
    case SignupStep::name: {
        steps->addSpacing(2);
        steps->addWidget(onboardField(content, tr("What should I call you?"), [this] { return model_->state().name; },
            [this](std::string text) { model_->setName(std::move(text)); }, tr("Your name"), &OnboardingFlowModel::readyDefault,
            [this] { model_->submitName(); }));
        steps->addSpacing(4);
        // Only the name step offers the sign-in link under its field.
        steps->addWidget(new TextLink(tr("Already use Zelkor?"), tr("Sign in"), [this] {
            press();
            model_->showSignIn();
        }, content), 0, Qt::AlignLeft);
        break;
    }
    case SignupStep::email:
        steps->addSpacing(2);
        steps->addWidget(onboardField(content, tr("Where should I send your sign-in code?"), [this] { return model_->state().email; },
            [this](std::string text) { model_->setEmail(std::move(text)); }, tr("you@example.com"), &OnboardingFlowModel::readyEmail,
            [this] { model_->sendCode(); }));
        steps->addWidget(progressLine(content, tr("Sending the code\u2026")));
        break;
    case SignupStep::code: {
        // The code step brings its own heading in place of voice lines.
        steps->addWidget(codeStep(content, [this] { model_->verify(); }));
        steps->addWidget(progressLine(content, tr("Checking\u2026")));
        auto* row = new QWidget(content);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(16);
        auto* different = new LinkButton(tr("Use a different email"), [this] {
            press();
            model_->useDifferentEmail();
        }, row);
        layout->addWidget(different);
        layout->addWidget(resendRow(row, [this] { model_->resendCode(); }));
        layout->addStretch(1);
        steps->addWidget(row);
        // The different-email link is disabled while busy.
        updaters_.push_back([this, different] { different->setEnabled(!model_->state().busy); });
        break;
    }
    }
    // The age line and footer links show on the name and email steps only.
    if (s.signupStep != SignupStep::code) {
        steps->addWidget(ageLine(content));
        steps->addWidget(footerLinks(content));
    }
    column->addWidget(content);
    // All of content stays hidden and disabled until signupRevealed is true.
    revealWith(content, [this] { return model_->state().signupRevealed; });
    column->addWidget(errorLine(conversation));
    column->addStretch(1);

    // The art greets on the name step and always shows the sign-up rail.
    return new StageColumns(model_->beatRoom(), model_->textScale(), Qt::AlignTop, conversation,
        artColumn(nullptr, s.signupStep == SignupStep::name, true, true), parent);
}

// ---------------------------------------------------------------- Returning account

QWidget* OnboardingFlow::returningBeat(QWidget* parent)
{
    const auto& s = model_->state();
    auto* conversation = new QWidget;
    auto* column = onboardingColumn(conversation, 12);
    QStringList lines;
    // As in sign-up, lines are spoken only off the code step.
    if (s.returnStep != ReturnStep::code) lines = {tr("Welcome back."), tr("Which email did you sign up with?")};
    column->addWidget(new VoiceLines(lines, VoiceLines::Register::voice, true, [weak = std::weak_ptr(model_)] {
        if (auto flow = weak.lock()) flow->revealReturning();
    }, conversation));

    auto* content = new QWidget(conversation);
    auto* steps = onboardingColumn(content, 12);
    switch (s.returnStep) {
    case ReturnStep::email:
        steps->addSpacing(2);
        steps->addWidget(onboardField(content, tr("Your email"), [this] { return model_->state().email; },
            [this](std::string text) { model_->setEmail(std::move(text)); }, tr("you@example.com"), &OnboardingFlowModel::readyEmail,
            [this] { model_->sendCode(ReturnStep::code); }));
        steps->addWidget(onboardingText(tr("No account on that email yet? This makes one."), 13, Type::Weight::regular, Palette::Color::text2, content));
        steps->addWidget(progressLine(content, tr("Sending the code\u2026")));
        break;
    case ReturnStep::code:
        steps->addWidget(codeStep(content, [this] { model_->verifyReturning(); }));
        steps->addWidget(progressLine(content, tr("Checking\u2026")));
        steps->addWidget(resendRow(content, [this] { model_->resendCode(ReturnStep::code); }));
        break;
    case ReturnStep::pair:
        steps->addSpacing(2);
        steps->addWidget(onboardField(content, tr("On your phone, open Zelkor, then Settings, then Connect your Mac."),
            [this] { return model_->state().pairCode; }, [this](std::string text) { model_->setPairCode(std::move(text)); }, tr("ABC-123"),
            &OnboardingFlowModel::readyPair, [this] { model_->redeemPair(); }));
        steps->addWidget(progressLine(content, tr("Checking\u2026")));
        break;
    case ReturnStep::fresh: break;
    }
    // The age line shows on every step but code.
    if (s.returnStep != ReturnStep::code) steps->addWidget(ageLine(content));
    auto* quiet = new QWidget(content);
    // A row that wraps when the column is too narrow for both links.
    auto* quietRow = new FlowRow(14, 6, quiet);
    quietRow->setContentsMargins(0, 2, 0, 0);
    // Each quiet link plays the cue, runs its action, and is disabled while busy.
    auto quietLink = [this, quiet, quietRow](const QString& title, std::function<void()> action) {
        auto* link = new LinkButton(title, [this, action] {
            press();
            action();
        }, quiet);
        quietRow->addWidget(link);
        updaters_.push_back([this, link] { link->setEnabled(!model_->state().busy); });
    };
    // The pair step offers the email way back; the other steps offer the phone code.
    if (s.returnStep == ReturnStep::pair) quietLink(tr("Use my email instead"), [this] { model_->useEmailInstead(); });
    else quietLink(tr("Signed up with Apple? Use a code from your phone"), [this] { model_->usePhoneCode(); });
    quietLink(tr("New here? Take the tour"), [this] { model_->takeTour(); });
    steps->addWidget(quiet);
    column->addWidget(content);
    revealWith(content, [this] { return model_->state().returningRevealed; });
    column->addWidget(errorLine(conversation));
    column->addStretch(1);

    // The hello scene shows on the email step, and the rail is left out on pair.
    return new StageColumns(model_->beatRoom(), model_->textScale(), Qt::AlignTop, conversation,
        artColumn(nullptr, s.returnStep == ReturnStep::email, s.returnStep != ReturnStep::pair, false), parent);
}

QWidget* OnboardingFlow::freshAccountBeat(QWidget* parent)
{
    auto* beat = new QWidget(parent);
    // At a scale of 1.25 this is 850, and with a room of 700 it becomes 700.
    beat->setFixedWidth(static_cast<int>(std::min(std::round(680 * model_->textScale()), model_->beatRoom())));
    auto* column = onboardingColumn(beat, 12);
    column->addWidget(new VoiceLines({tr("There was no account on that email, so I made you one."), tr("Let me set it up with you.")},
        VoiceLines::Register::voice, true, [weak = std::weak_ptr(model_)] {
            if (auto flow = weak.lock()) flow->revealFresh();
        }, beat));
    auto* button = new PillButton(tr("Set it up"), PillButton::Style::primary, [this] {
        press();
        model_->setUpFresh();
    }, beat);
    button->setObjectName("firstrun.fresh.cta");
    button->setAccessibleName(tr("Set it up"));
    button->setFixedWidth(160);
    column->addWidget(button, 0, Qt::AlignLeft);
    // Both lines always show here, while the button waits for freshRevealed.
    revealWith(button, [this] { return model_->state().freshRevealed; });
    column->addStretch(1);
    return beat;
}

// ---------------------------------------------------------------- The beats still to come

// The questions and the work beat until they are built: one button that
// moves on as the beat would without an answer.
QWidget* OnboardingFlow::standInBeat(QWidget* parent)
{
    auto* beat = new QWidget(parent);
    auto* column = onboardingColumn(beat, 12);
    auto* button = new PillButton(tr("Continue"), PillButton::Style::primary, [this] {
        press();
        model_->passStandIn();
    }, beat);
    button->setObjectName("firstrun.standin.next");
    button->setAccessibleName(tr("Continue"));
    button->setFixedWidth(160);
    column->addWidget(button, 0, Qt::AlignHCenter);
    // An empty line leaves only the dots showing while busy.
    column->addWidget(progressLine(beat, QString()), 0, Qt::AlignHCenter);
    // Continue is disabled while busy.
    updaters_.push_back([this, button] { button->setEnabled(!model_->state().busy); });
    return beat;
}
