/*
 * The widget that draws the Today pane. It owns a TodayPane, builds Qt widgets from the TodayLook
 * that pane describes, and routes every click back to one of the pane's actions. A horizontal
 * split holds the main column and the commitment inspector. The main column holds a scroll area
 * (the day region with heading, service line, calendar hint, attention strip and now zone, then
 * the reveal, the list and the phone invite), a divider, and the composer band. render() compares
 * the new look with the last one shown and rebuilds only the sections whose part differs,
 * inserting each at the position given by the sections present above it. Changes in the model, the
 * pane, the shaping conversation and the composer state each trigger a render or a composer
 * refresh. The day region's measured height goes to the pane, which caps the composer's height.
 */
#include "today/TodayPaneView.h"

#include "history/views/CommitmentEditSheet.h"
#include "history/views/CommitmentSideColumn.h"
#include "kit/Copy.h"
#include "kit/FactLine.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/PanelCard.h"
#include "kit/PillButton.h"
#include "kit/Popover.h"
#include "kit/ProfileAskCard.h"
#include "kit/RevealCard.h"
#include "kit/Symbol.h"
#include "kit/WitnessChip.h"
#include "onboarding/screens/EmptyPaneScene.h"
#include "panel/StatusTag.h"
#include "panel/TodayClock.h"
#include "shaping/views/ComposerProposals.h"
#include "shaping/views/ShapeConversationView.h"
#include "today/AskZelkorButton.h"
#include "today/PickTimePanel.h"
#include "today/SessionPlate.h"
#include "today/TodayRow.h"

#include <QEvent>
#include <algorithm>
#include <cmath>
#include <QHideEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Widest the centred content may grow, in points; todayCentred applies it to both the day content
// and the composer.
constexpr int kTodayMaxWidth = 720;
// Side padding of the content and the composer, and the top and bottom padding of the scrolled
// day.
constexpr int kTodayPad = 24;

// Every string the pane produces passes through here; Qt reads the std::string as UTF-8.
QString todayText(const std::string& text) { return QString::fromStdString(text); }

// Plain-text format keeps a commitment title that contains tags from being read as rich text.
KitLabel* todayLabel(const std::string& text, Type::Role role, Palette::Color ink, QWidget* parent, bool wrap = true)
{
    auto* label = new KitLabel(todayText(text), role, ink, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    return label;
}

// Section heading in the micro role at heavy weight; it never wraps.
KitLabel* todayEyebrow(const std::string& text, QWidget* parent)
{
    auto* label = todayLabel(text, Type::Role::micro, Palette::Color::text3, parent, false);
    label->setRole(Type::Role::micro, Type::Weight::heavy, 0.6);
    return label;
}

// A callout-role label whose base size is replaced by `points` at the given weight.
KitLabel* todaySized(const std::string& text, double points, Type::Weight weight, Palette::Color ink, QWidget* parent, bool wrap = true)
{
    auto* label = todayLabel(text, Type::Role::callout, ink, parent, wrap);
    label->setBaseSize(points, weight);
    return label;
}

// With a width, the pill is fixed to it; without one, the Fixed size policy holds it at its size
// hint so a row's stretch cannot widen it.
PillButton* todayPill(const QString& title, PillButton::Style style, std::function<void()> action, QWidget* parent, int width = 0)
{
    auto* pill = new PillButton(title, style, std::move(action), parent);
    if (width > 0)
        pill->setFixedWidth(width);
    else
        pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return pill;
}

// A flat text button in the callout size, for quiet choices ("Not now").
QPushButton* todayTextButton(const QString& title, std::function<void()> action, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // Scaled against the parent so the text follows the parent's scale, like the kit labels.
    button->setFont(KitStyle::font(KitStyle::scaled(12, parent), Type::Weight::regular));
    QPalette colours = button->palette();
    colours.setColor(QPalette::ButtonText, KitStyle::color(Palette::Color::text3, parent));
    button->setPalette(colours);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 2px 4px; }"));
    // The parent is the connection's context, so the connection ends with the parent; the action
    // is moved into the lambda, so the button owns its copy.
    QObject::connect(button, &QPushButton::clicked, parent, [action = std::move(action)] { action(); });
    return button;
}

// The attention strip's dot: an 8-point circle in the badge's colour.
class TodayDot final : public QWidget {
public:
    // Fixed 8 × 8 so the row's layout never stretches the circle into an ellipse.
    TodayDot(Palette::Color color, QWidget* parent) : QWidget(parent), color_(color) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(KitStyle::color(color_, this));
        painter.drawEllipse(rect());
    }

private:
    Palette::Color color_;
};

// A rounded card (radius 10) on the card colour with the line colour round it.
class TodayCardFrame final : public QWidget {
public:
    explicit TodayCardFrame(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Insetting the rect by half a point lets the 1-point border stroke fall fully inside the
        // widget instead of being clipped at its edges.
        KitStyle::paintSheetSurface(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, KitStyle::color(Palette::Color::card, this),
            KitStyle::color(Palette::Color::line, this));
    }
};

// A band on the alternate backdrop colour.
class TodayBand final : public QWidget {
public:
    explicit TodayBand(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), KitStyle::color(Palette::Color::bgAlt, this)); }
};

// A 1-point line in the line colour.
class TodayDivider final : public QWidget {
public:
    explicit TodayDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), KitStyle::color(Palette::Color::line, this)); }
};

// Content at most 720 wide, padded at the sides, centred in the width.
QWidget* todayCentred(QWidget* content, QMargins padding, QWidget* parent)
{
    // Both stretches have factor 0 and the content has 1. The content therefore takes all width up
    // to 720, and beyond that the two stretches share the surplus equally, which centres it.
    // Example: a holder 1000 wide with 24 padding leaves 952; the content stops at 720 and each
    // side gets 116.
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(padding);
    row->addStretch(0);
    // Reparents the content, so a caller may build it without a parent.
    content->setParent(holder);
    content->setMaximumWidth(kTodayMaxWidth);
    row->addWidget(content, 1);
    row->addStretch(0);
    return holder;
}

} // namespace

// pane_ is built in the initialiser list before anything below can reach it through the lambdas.
TodayPaneView::TodayPaneView(TodayPane::Deps deps, QWidget* parent)
    : QWidget(parent)
    , pane_(std::make_unique<TodayPane>(std::move(deps)))
{
    setObjectName("todayPane");
    // The day and its composer, with the inspector column beside them.
    auto* split = new QHBoxLayout(this);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);
    auto* main = new QWidget(this);
    split->addWidget(main, 1);
    // The inspector reads the model, the locale and the witness flag through the pane. Its close
    // and edit requests go to closeDetail and edit, so the pane's state decides what it shows.
    inspector_ = new CommitmentSideColumn({pane_->model(), pane_->locale(), [this] { return pane_->witnessOn(); }}, [this] { pane_->closeDetail(); },
        [this](const std::string& id) { pane_->edit(id); }, this);
    split->addWidget(inspector_);
    auto* outer = new QVBoxLayout(main);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    scroll_ = new QScrollArea(main);
    scroll_->setObjectName("todayScroll");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName("todayContent");
    content->setAutoFillBackground(false);
    contentColumn_ = new QVBoxLayout;
    contentColumn_->setContentsMargins(0, 0, 0, 0);
    // Spacing between the day region and the reveal, list and phone invite below it.
    contentColumn_->setSpacing(12);
    dayRegion_ = new QWidget;
    dayRegion_->setObjectName("dayRegion");
    dayColumn_ = new QVBoxLayout(dayRegion_);
    dayColumn_->setContentsMargins(0, 0, 0, 0);
    dayColumn_->setSpacing(12);
    // Lets eventFilter see the day region's resizes, which drive the composer's height cap.
    dayRegion_->installEventFilter(this);
    // Created once and never replaced. It is toggled by visibility, so it always takes a place in
    // the day column, and render's index counting relies on that.
    auto* service = todayLabel("", Type::Role::body, Palette::Color::dangerInk, dayRegion_);
    service->setObjectName("serviceLine");
    service->hide();
    serviceLine_ = service;
    // Added first; the heading is later inserted at index 0, which puts it above this line.
    dayColumn_->addWidget(service);
    contentColumn_->addWidget(dayRegion_);
    auto* inner = new QWidget;
    inner->setLayout(contentColumn_);
    auto* page = new QVBoxLayout(content);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(todayCentred(inner, QMargins(kTodayPad, kTodayPad, kTodayPad, kTodayPad), content));
    // The trailing stretch keeps a short day pinned to the top of the scroll area.
    page->addStretch(1);
    scroll_->setWidget(content);
    // With no viewport fill, the pane's own backdrop shows behind the scrolled content.
    scroll_->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll_, 1);
    outer->addWidget(new TodayDivider(main));

    auto* band = new TodayBand(main);
    band->setObjectName("composerBand");
    bandColumn_ = new QVBoxLayout(band);
    bandColumn_->setContentsMargins(0, 0, 0, 0);
    // Stretch 0 gives the scroll area all spare height; the band's height is bounded only by the
    // maximum layoutComposer sets on the composer.
    outer->addWidget(band, 0);

    // The pane calls this when it wants the field focused; in the collapsed, limit and review
    // forms composerField_ is null and nothing happens.
    pane_->focusComposer = [this] {
        if (composerField_) composerField_->setFocus(Qt::OtherFocusReason);
    };
    // The pane's change reactions run before the render, so the render sees whatever state they
    // set.
    modelChanged_ = pane_->model().changed.subscribe([this] {
        pane_->modelChanged();
        render();
    });
    paneChanged_ = pane_->changed.subscribe([this] { render(); });
    // The decisions object serves the invitation sheet built in buildComposer. It learns whether a
    // session is live through the model's status at each call.
    decisions_ = std::make_unique<ComposerDecisions>(pane_->shape(), composerState(), pane_->model().actions,
        [this] { return pane_->model().status().session.active.has_value(); });
    // The band switches between the conversation and the review as the
    // proposals come and go, and shows a pending invitation on its own.
    const auto follow = [this] {
        if (shown_.composer.form != TodayLook::Composer::box) return;
        if (composerMode() != composerMode_) {
            replace(composer_, bandColumn_, 0, buildComposer());
            layoutComposer();
        } else if (composerError_) {
            const auto& error = pane_->shape().error();
            composerError_->setText(todayText(error.value_or(std::string())));
            composerError_->setVisible(error.has_value());
        }
    };
    shapeChanged_ = pane_->shape().changed.subscribe(follow);
    composerChanged_ = composerState().changed.subscribe(follow);
    // drawn_ is still false here, so this first render builds every section.
    render();
}

ComposerProposalsState& TodayPaneView::composerState()
{
    // Falls back to the view's own state when the deps carry none. The choice is fixed by the
    // deps, so the subscription made in the constructor and every later call use the same object.
    return pane_->composerState() ? *pane_->composerState() : ownComposer_;
}

int TodayPaneView::composerMode()
{
    // 0 is the bare conversation, 1 proposals under review, 2 a pending invite with no proposals,
    // 3 both; the value is compared only with composerMode_, to detect a switch.
    return (pane_->shape().proposals().empty() ? 0 : 1) + (composerState().pendingInvite ? 2 : 0);
}

TodayPaneView::~TodayPaneView()
{
    // The edit sheet is created with this view as its parent and is removed here explicitly,
    // before the child widgets are torn down.
    delete editSheet_.data();
    // The hook is cleared first so deleting the popover cannot call the pane's closePickTime while
    // this view is being destroyed.
    if (pickTime_) pickTime_->onClosed = nullptr;
    delete pickTime_.data();
}

// The cast holds because syncPickTime always makes the popover with a PickTimePanel as its
// content.
PickTimePanel* TodayPaneView::pickTimePanel() const { return pickTime_ ? static_cast<PickTimePanel*>(pickTime_->content()) : nullptr; }

// A null `made` leaves the slot empty and the section absent. The old widget is hidden at once and
// deleted later, so a section can be replaced during a click on one of its own buttons without
// deleting the widget that is handling the click.
void TodayPaneView::replace(QPointer<QWidget>& slot, QVBoxLayout* column, int index, QWidget* made)
{
    if (slot) {
        column->removeWidget(slot);
        slot->hide();
        slot->deleteLater();
    }
    slot = made;
    if (made) column->insertWidget(index, made);
}

void TodayPaneView::render()
{
    const TodayLook look = pane_->look();
    // The first render rebuilds all sections; later ones rebuild only those whose part of the look
    // changed.
    const bool all = !drawn_;
    drawn_ = true;
    const TodayLook before = shown_;
    shown_ = look;
    // Positions in their columns follow the sections present before them.
    const auto at = [](std::initializer_list<QPointer<QWidget>> sections) {
        int n = 0;
        for (const auto& w : sections) n += w ? 1 : 0;
        return n;
    };
    if (all || look.heading != before.heading) replace(heading_, dayColumn_, 0, buildHeading());
    // Why the service cannot be reached, as the window has always said it.
    const std::string& problem = pane_->model().status().serviceProblem;
    // The service problem comes from the model rather than the look, so it is compared against its
    // own last shown copy.
    if (all || problem != shownProblem_) {
        shownProblem_ = problem;
        auto* line = static_cast<KitLabel*>(serviceLine_.data());
        line->setText(todayText(problem));
        line->setVisible(!problem.empty());
    }
    if (all || look.calendarHint != before.calendarHint) replace(calendarHint_, dayColumn_, at({heading_, serviceLine_}), buildCalendarHint());
    if (all || look.strip != before.strip) replace(strip_, dayColumn_, at({heading_, serviceLine_, calendarHint_}), buildStrip());
    if (all || look.now != before.now || look.nextUp != before.nextUp || look.emptyDay != before.emptyDay)
        replace(nowZone_, dayColumn_, at({heading_, serviceLine_, calendarHint_, strip_}), buildNowZone());
    // Index 0 of the content column is always the day region, so the reveal goes at 1 and the list
    // and invite follow the sections present before them.
    if (all || look.reveal != before.reveal) replace(reveal_, contentColumn_, 1, buildReveal());
    if (all || look.list != before.list || look.listEyebrow != before.listEyebrow) replace(list_, contentColumn_, 1 + at({reveal_}), buildList());
    if (all || look.phoneInvite != before.phoneInvite) replace(phoneInvite_, contentColumn_, 1 + at({reveal_, list_}), buildPhoneInvite());
    if (all || look.composer != before.composer) replace(composer_, bandColumn_, 0, buildComposer());
    // These run after the sections are rebuilt because syncPickTime anchors to the pick-time
    // button of the current next-up. layoutComposer comes last so a freshly built composer gets
    // the cap.
    syncPickTime();
    syncCommitment();
    layoutComposer();
}

// ---------------------------------------------------------------- Heading and hints

QWidget* TodayPaneView::buildHeading()
{
    const auto& heading = shown_.heading;
    auto* box = new QWidget;
    box->setObjectName("todayHeading");
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    // Title, then an optional subtitle and week line stacked beneath it; the clock sits to the
    // right at the top.
    auto* title = todayLabel(heading.title, Type::Role::pageTitle, Palette::Color::text, box);
    title->setRole(Type::Role::pageTitle, Type::Weight::bold, -0.3);
    title->setObjectName("todayTitle");
    title->setAccessibleDescription("today title");
    column->addWidget(title);
    if (heading.subtitle) {
        auto* subtitle = todayLabel(*heading.subtitle, Type::Role::lead, Palette::Color::text3, box);
        subtitle->setObjectName("todaySubtitle");
        subtitle->setAccessibleDescription("today subtitle");
        column->addWidget(subtitle);
    }
    if (heading.weekLine) {
        column->addSpacing(2);
        column->addWidget(todayLabel(*heading.weekLine, Type::Role::callout, Palette::Color::text3, box));
    }
    row->addLayout(column, 1);
    row->addWidget(new TodayClock(pane_->clock(), pane_->queue(), pane_->locale(), box), 0, Qt::AlignTop);
    return box;
}

QWidget* TodayPaneView::buildCalendarHint()
{
    // No hint in the look means no section; replace then leaves the slot empty.
    if (!shown_.calendarHint) return nullptr;
    const auto& hint = *shown_.calendarHint;
    auto* box = new QWidget;
    box->setObjectName("calendarHint");
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(todayLabel(hint.text, Type::Role::callout, Palette::Color::text3, box), 1);
    row->addSpacing(8);
    if (hint.button) {
        auto* button = todayPill(todayText(*hint.button), PillButton::Style::ghost, [this] { pane_->connectCalendar(); }, box);
        // The look can show the connect button but disable it, for instance while a request is
        // under way.
        button->setEnabled(hint.buttonEnabled);
        row->addWidget(button);
    }
    row->addWidget(todayTextButton(tr("Not now"), [this] { pane_->dismissCalendarHint(); }, box));
    return box;
}

QWidget* TodayPaneView::buildStrip()
{
    if (!shown_.strip) return nullptr;
    const auto& strip = *shown_.strip;
    auto* card = new PanelCard(false);
    card->setObjectName("attentionStrip");
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new TodayDot(strip.dot, card));
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(todayLabel(strip.headline, Type::Role::headline, Palette::Color::text, card));
    words->addWidget(todayLabel(strip.detail, Type::Role::body, Palette::Color::text2, card));
    row->addLayout(words, 1);
    row->addSpacing(8);
    // A paused strip gets a quieter secondary pill 146 wide; any other attention gets a primary
    // pill 164 wide.
    const bool paused = strip.attention == TodayLook::Attention::paused;
    row->addWidget(todayPill(todayText(strip.button), paused ? PillButton::Style::secondary : PillButton::Style::primary,
        [this] { pane_->attentionAction(); }, card, paused ? 146 : 164));
    card->body()->addLayout(row);
    return card;
}

QWidget* TodayPaneView::buildPhoneInvite()
{
    if (!shown_.phoneInvite) return nullptr;
    auto* card = new TodayCardFrame(nullptr);
    card->setObjectName("phoneInvite");
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    column->addWidget(todayLabel("Protect this work on your iPhone too", Type::Role::headline, Palette::Color::text, card));
    column->addWidget(todayLabel("Zelkor on iPhone holds the same session when you walk away from the Mac.", Type::Role::callout, Palette::Color::text3, card));
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(8);
    buttons->addWidget(todayPill(tr("Connect iPhone"), PillButton::Style::primary, [this] { pane_->connectPhone(); }, card));
    buttons->addWidget(todayPill(tr("Not now"), PillButton::Style::ghost, [this] { pane_->dismissPhoneInvite(); }, card));
    buttons->addStretch(1);
    column->addLayout(buttons);
    return card;
}

// ---------------------------------------------------------------- Now zone

QWidget* TodayPaneView::startButton(const std::string& commitmentId, const TodayLook::Start& look, int style, int width, QWidget* parent)
{
    // The style arrives as an int and is cast back to PillButton::Style; both callers pass a
    // PillButton style.
    auto* pill = todayPill(todayText(look.title), static_cast<PillButton::Style>(style), [this, commitmentId] { pane_->start(commitmentId); }, parent, width);
    pill->setObjectName("startButton");
    pill->setEnabled(look.enabled);
    // Dimming goes through an opacity effect, which the pill owns because it is the effect's
    // parent; at full opacity no effect is set.
    if (look.opacity < 1.0) {
        auto* dim = new QGraphicsOpacityEffect(pill);
        dim->setOpacity(look.opacity);
        pill->setGraphicsEffect(dim);
    }
    return pill;
}

QWidget* TodayPaneView::buildNowZone()
{
    // The nextUp and emptyDay cases dereference their optionals, so the look must fill them
    // whenever it picks those cases.
    switch (shown_.now) {
    case TodayLook::Now::none: return nullptr;
    case TodayLook::Now::live: {
        // The plate keeps its own state (details open, the hint) while the
        // session lives: the zone is rebuilt only when what owns it changes.
        auto* slot = new QWidget;
        slot->setObjectName("liveSessionSlot");
        auto* column = new QVBoxLayout(slot);
        column->setContentsMargins(0, 0, 0, 0);
        auto* pane = pane_.get();
        // The plate gets the model, clock and queue directly and reads the witness flag through
        // the pane at each call.
        column->addWidget(new SessionPlate(SessionPlate::Deps{pane->model(), pane->clock(), pane->queue(), [pane] { return pane->witnessOn(); }}, slot));
        return slot;
    }
    case TodayLook::Now::nextUp: return buildNextUp(*shown_.nextUp);
    case TodayLook::Now::emptyDay: {
        auto* box = new QWidget;
        box->setObjectName("emptyDay");
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 8, 0, 8);
        column->setSpacing(0);
        auto* line = todayLabel(shown_.emptyDay->line, Type::Role::lead, Palette::Color::text3, box);
        line->setObjectName("emptyDayLine");
        column->addWidget(line);
        // Left out while a new commitment is being shaped.
        if (const auto holding = shown_.emptyDay->illustration) {
            // The illustration value is the scene's holding state; with no value, no scene is
            // added at all.
            auto* scene = new EmptyPaneScene(FirstRunArt::Scene::blankPageB, box);
            scene->setObjectName("emptyDayScene");
            scene->setHolding(*holding);
            column->addWidget(scene);
        }
        return box;
    }
    }
    // Reached only by a Now value outside the listed cases.
    return nullptr;
}

QWidget* TodayPaneView::buildNextUp(const TodayLook::NextUp& next)
{
    const auto& entry = next.entry;
    auto* box = new QWidget;
    box->setObjectName("nowZone");
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(todayEyebrow(next.eyebrow, box));

    auto* row = new TodayRow(todayText(entry.title), false, box);
    row->setObjectName("nextUpRow");
    row->setAccessibleDescription("next up row");
    // Copied by value so the row's hooks keep a valid id after shown_ is replaced by a later
    // render.
    const std::string id = entry.commitmentId;
    row->onOpen = [this, id] { pane_->open(id); };
    row->onStart = [this, id] { pane_->start(id); };
    row->onAsk = [this] { pane_->summonCoach(); };
    row->onMenu = [this, id](TodayLook::MenuItem::Action action) { pane_->menu(id, action); };
    row->menuItems = next.menu;
    auto* rows = new QVBoxLayout(row);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    if (next.schedule) {
        header->addWidget(todaySized(*next.schedule, 11, Type::Weight::semibold, Palette::Color::text3, row, false));
    }
    if (next.inProgressTag) header->addWidget(new StatusTag("in_progress", false, row));
    if (next.moved) header->addWidget(todaySized("Moved", 11, Type::Weight::semibold, Palette::Color::text3, row, false));
    header->addStretch(1);
    header->addWidget(new WitnessChip(entry.mode, next.witnessChip, row));
    rows->addLayout(header);

    auto* title = todayLabel(entry.title, Type::Role::screenTitle, Palette::Color::text, row);
    title->setObjectName("nextUpTitle");
    rows->addWidget(title);
    if (entry.dod) rows->addWidget(new FactLine(tr("Done when"), todayText(*entry.dod), row, 76, Palette::Color::text2));
    if (entry.firstAction) rows->addWidget(new FactLine(tr("First move"), todayText(*entry.firstAction), row, 76, Palette::Color::text));
    if (next.witnessLine) rows->addWidget(todaySized(*next.witnessLine, 12, Type::Weight::regular, Palette::Color::witnessInk, row, false));

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 2, 0, 0);
    buttons->setSpacing(8);
    // The live-style start pill, 132 wide, also answers Ctrl+Return (Command+Return on macOS in
    // Qt). The static_cast holds because startButton always returns a PillButton.
    auto* start = startButton(id, next.start, static_cast<int>(PillButton::Style::live), 132, row);
    static_cast<PillButton*>(start)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    buttons->addWidget(start);
    // Cleared on each build so that syncPickTime knows whether the current next-up offers a time
    // to pick.
    pickTimeButton_ = nullptr;
    if (next.pickTime) {
        auto* pick = todayPill(todayText(*next.pickTime), PillButton::Style::secondary, [this] { pane_->openPickTime(); }, row);
        pick->setObjectName("pickTimeButton");
        pickTimeButton_ = pick;
        buttons->addWidget(pick);
    }
    buttons->addWidget(new AskZelkorButton(pane_->model().status().summonGesture, [this] { pane_->summonCoach(); }, row));
    buttons->addStretch(1);
    rows->addLayout(buttons);
    if (next.firstSessionLine)
        rows->addWidget(todaySized(*next.firstSessionLine, 12, Type::Weight::regular,
            next.firstSessionLineQuiet ? Palette::Color::text3 : Palette::Color::text2, row));
    column->addWidget(row);
    return box;
}

CommitmentEditSheet* TodayPaneView::editSheet() const
{
    return editSheet_.data();
}

// The opened commitment's column and the edit sheet follow the pane's state.
void TodayPaneView::syncCommitment()
{
    // The inspector is told which commitment is opened on every render; none closes it.
    const auto& state = pane_->state();
    inspector_->setOpened(state.opened);
    // The sheet is closed when editing ends or moves to another commitment. The QPointer is
    // cleared before the deferred delete, so the code below builds a fresh sheet for the new row.
    if (editSheet_ && (!state.editing || editSheet_->commitmentId() != state.editing->id)) {
        auto* closing = editSheet_.data();
        editSheet_.clear();
        closing->hide();
        closing->deleteLater();
    }
    if (!state.editing) return;
    if (!editSheet_) {
        const auto& active = pane_->model().status().session.active;
        // The commitment of the live session cannot be deleted from the sheet; any other can.
        const bool deletable = !active || active->commitmentId != state.editing->id;
        CommitmentEditSheet::Hooks hooks{[this](const CommitmentEditSheet::Values& values) { pane_->saveEdit(values); }, [this] { pane_->deleteEdit(); },
            [this] { pane_->cancelEdit(); }};
        editSheet_ = new CommitmentEditSheet(state.editing->id, CommitmentEditSheet::fields(*state.editing), deletable, pane_->witnessOn(), std::move(hooks),
            this);
        editSheet_->open();
    }
    // Saving and the error line are pushed on every render, so the sheet always reflects the
    // pane's latest save attempt.
    editSheet_->setSaving(state.editSaving);
    editSheet_->setErrorLine(state.editError);
}

void TodayPaneView::syncPickTime()
{
    const auto& state = pane_->state();
    // The popover exists only while the pane is picking, a next-up is shown and its pick-time
    // button exists. Clearing onClosed before dismissing keeps this dismissal from reaching the
    // pane as though the user had closed it.
    if (!state.pickingTime || !shown_.nextUp || !pickTimeButton_) {
        if (pickTime_) {
            pickTime_->onClosed = nullptr;
            pickTime_->dismiss();
            pickTime_->deleteLater();
            pickTime_ = nullptr;
        }
        return;
    }
    if (!pickTime_) {
        const std::string id = shown_.nextUp->entry.commitmentId;
        // The panel starts from the pane's current time and zone when it opens. The id is captured
        // then, so a pick applies to the commitment that offered the button.
        auto* panel = new PickTimePanel(pane_->now(), pane_->zone(), pane_->locale(), [this, id](WallTime at) { pane_->pickTime(id, at); });
        pickTime_ = new Popover(Popover::Kind::closing, panel, pickTimeButton_);
        pickTime_->onClosed = [this] { pane_->closePickTime(); };
        pickTime_->present();
    }
    auto* panel = pickTimePanel();
    panel->setBusy(state.pickTimeBusy);
    panel->setError(state.pickTimeError);
    // Resizes the popover to fit the panel after the error line appears or disappears.
    pickTime_->adjustSize();
}

// ---------------------------------------------------------------- Reveal and list

QWidget* TodayPaneView::buildReveal()
{
    if (!shown_.reveal) return nullptr;
    const auto& reveal = *shown_.reveal;
    QWidget* card = nullptr;
    // A profile question gets its answer, or nullopt when skipped; any other reveal is a one-line
    // card that the user can dismiss.
    if (reveal.kind == TodayLook::Reveal::Kind::profile) {
        card = new ProfileAskCard(todayText(reveal.eyebrow), reveal.options,
            [this](const std::string& answer) { pane_->answerProfile(answer); }, [this] { pane_->answerProfile(std::nullopt); });
    } else {
        card = new RevealCard(todayText(reveal.eyebrow), reveal.eyebrowInk, todayText(reveal.line), [this] { pane_->dismissReveal(); });
    }
    card->setObjectName("revealRow");
    return card;
}

QWidget* TodayPaneView::buildList()
{
    // With no rows, the list and its eyebrow are both absent.
    if (shown_.list.empty()) return nullptr;
    auto* box = new QWidget;
    box->setObjectName("dayList");
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(todayEyebrow(shown_.listEyebrow, box));
    for (const auto& row : shown_.list) column->addWidget(buildListRow(row));
    return box;
}

QWidget* TodayPaneView::buildListRow(const TodayLook::ListRow& look)
{
    const auto& entry = look.entry;
    const std::string id = entry.commitmentId;
    // Built without a parent; adding it to the list's column reparents it.
    auto* row = new TodayRow(todayText(entry.title), true);
    row->setObjectName("dayListRow");
    row->setAccessibleDescription("day list row");
    row->onOpen = [this, id] { pane_->open(id); };
    // Rows whose look has no start get neither the start hook nor the start button.
    if (look.start) row->onStart = [this, id] { pane_->start(id); };
    row->onMenu = [this, id](TodayLook::MenuItem::Action action) { pane_->menu(id, action); };
    row->menuItems = look.menu;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 12, 8);
    line->setSpacing(8);
    auto* title = todayLabel(entry.title, Type::Role::headline, Palette::Color::text, row, false);
    title->setMinimumWidth(0);
    // With an Ignored horizontal policy and minimum width 0, a long unwrapped title gives up width
    // instead of widening the row, so the tags and button keep their room.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(title, 1);
    line->addSpacing(8);
    if (look.minutes) {
        line->addWidget(todaySized(*look.minutes, 12, Type::Weight::regular, Palette::Color::text3, row, false));
    }
    if (look.witnessMark) {
        auto* mark = new QLabel(row);
        const int size = KitStyle::scaled(11, row);
        mark->setPixmap(QPixmap::fromImage(Symbol::image("person.2.fill", size, KitStyle::color(Palette::Color::witnessInk, row))));
        line->addWidget(mark);
    }
    line->addWidget(new StatusTag(look.status, false, row));
    if (look.moved) line->addWidget(todaySized("Moved", 11, Type::Weight::semibold, Palette::Color::text3, row, false));
    if (look.start) line->addWidget(startButton(id, *look.start, static_cast<int>(PillButton::Style::ghost), 78, row));
    return row;
}

// ---------------------------------------------------------------- Composer

QWidget* TodayPaneView::buildComposer()
{
    const auto& composer = shown_.composer;
    // Reset on each build because only some forms make a field and an error line; follow and
    // focusComposer check them before use.
    composerField_ = nullptr;
    composerError_ = nullptr;
    if (composer.form == TodayLook::Composer::collapsed) {
        auto* bar = new QPushButton;
        bar->setObjectName("collapsedComposer");
        bar->setFlat(true);
        bar->setCursor(Qt::PointingHandCursor);
        bar->setToolTip(todayText(std::string(Copy::composerCollapsedHelp)));
        bar->setAccessibleName(tr("New commitment"));
        auto* holder = new QWidget(bar);
        auto* label = new QHBoxLayout(holder);
        label->setContentsMargins(0, 0, 0, 0);
        label->setSpacing(6);
        auto* plus = new QLabel(holder);
        plus->setPixmap(QPixmap::fromImage(Symbol::image("plus", KitStyle::scaled(11, bar), KitStyle::color(Palette::Color::text3, bar), Type::Weight::semibold)));
        label->addWidget(plus);
        label->addWidget(todaySized("New commitment", 12, Type::Weight::regular, Palette::Color::text3, holder, false));
        label->addStretch(1);
        // Clicks pass through the label holder to the button beneath, so the whole bar opens the
        // composer.
        holder->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* frame = new QHBoxLayout(bar);
        frame->setContentsMargins(0, 0, 0, 0);
        frame->addWidget(todayCentred(holder, QMargins(kTodayPad, 8, kTodayPad, 8), bar));
        bar->setStyleSheet(QStringLiteral("QPushButton { border: none; }"));
        // 16 covers the 8-point top and bottom margins given to the centred holder.
        bar->setMinimumHeight(holder->sizeHint().height() + 16);
        connect(bar, &QPushButton::clicked, this, [this] { pane_->openComposer(); });
        return bar;
    }
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(todayLabel("New commitment", Type::Role::label, Palette::Color::text3, content, false));
    // The limit form shows the limit sentence instead of a field; a form other than limit and box
    // shows only the "New commitment" label.
    if (composer.form == TodayLook::Composer::limit) {
        auto* limit = todaySized(TodayPane::kLimitLine, 13, Type::Weight::regular, Palette::Color::text3, content);
        limit->setObjectName("composerLimit");
        column->addWidget(limit);
    } else if (composer.form == TodayLook::Composer::box) {
        auto& shape = pane_->shape();
        auto& model = pane_->model();
        // Recorded so that follow can tell when proposals or an invite appear or go, and rebuild
        // the composer.
        composerMode_ = composerMode();
        if (!shape.proposals().empty()) {
            // The review replaces the field while the conversation holds proposals.
            auto* review = new ComposerProposals(ComposerProposals::Deps{model, shape, composerState(), pane_->queue(), pane_->clock(),
                                                     [this] { return pane_->witnessOn(); }},
                content);
            review->setMinimumHeight(260);
            column->addWidget(review, 1);
        } else {
            // A pending invitation outlives the add that emptied the proposals.
            if (composerState().pendingInvite) column->addWidget(ComposerProposals::inviteSheet(composerState(), *decisions_, content));
            column->addWidget(todaySized("What do you want to get done?", 15, Type::Weight::regular, Palette::Color::text, content));
            ShapeConversationView::Fields fields;
            fields.wait = ShapeConversationLook::Wait::inline_;
            fields.firstPlaceholder = composer.placeholder;
            fields.glow = composer.glowing;
            auto* conversation = new ShapeConversationView(shape, model.actions, pane_->queue(), std::move(fields), content);
            column->addWidget(conversation);
            composerField_ = conversation->field();
            // A rebuild during focus would otherwise drop the keyboard focus; the pane's flag
            // restores it on the new field.
            if (pane_->state().composerFocused) composerField_->setFocus(Qt::OtherFocusReason);
        }
        // Always built and hidden when there is no error, so follow can update its text and
        // visibility without a rebuild.
        auto* error = todaySized(shape.error().value_or(std::string()), 11, Type::Weight::semibold, Palette::Color::dangerInk, content);
        error->setObjectName("composerError");
        error->setVisible(shape.error().has_value());
        composerError_ = error;
        column->addWidget(error);
    }
    auto* holder = todayCentred(content, QMargins(kTodayPad, 16, kTodayPad, 16), nullptr);
    holder->setObjectName("composerContent");
    return holder;
}

void TodayPaneView::layoutComposer()
{
    // The cap is recomputed from the pane's current height. The pane's header documents
    // composerHeight as 0 while the composer is collapsed, so the collapsed bar has its limit
    // lifted below instead of being squeezed to nothing.
    composerCap_ = static_cast<int>(std::lround(pane_->composerHeight(height())));
    if (!composer_) return;
    if (shown_.composer.form == TodayLook::Composer::collapsed) {
        composer_->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    // max keeps a negative cap from reaching setMaximumHeight.
    composer_->setMaximumHeight(std::max(0, composerCap_));
}

// ---------------------------------------------------------------- Lifecycle

void TodayPaneView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows and hides come from the window system, such as minimising and restoring;
    // only the application's own showing and hiding count as the pane appearing or leaving.
    if (!event->spontaneous()) pane_->appeared();
}

void TodayPaneView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous()) pane_->disappeared();
}

void TodayPaneView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The composer's cap depends on this view's height, so each resize applies it again.
    layoutComposer();
}

bool TodayPaneView::eventFilter(QObject* watched, QEvent* event)
{
    // Each resize of the day region reports its new height to the pane, which bases the cap on it,
    // then applies the new cap. The event still goes on to normal handling.
    if (watched == dayRegion_ && event->type() == QEvent::Resize) {
        pane_->reportDayRegion(dayRegion_->height());
        layoutComposer();
    }
    return QWidget::eventFilter(watched, event);
}
