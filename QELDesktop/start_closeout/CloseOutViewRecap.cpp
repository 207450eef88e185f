/*
 * Builds the recap phase of the close-out view: the session card, an optional hint, the allow
 * offer, the "What … saw" disclosure and the next-one block in the scrolling area, with "Close" or
 * the next-one choices in the bar. Buttons hold weak pointers to the model and call its methods.
 * The model's change signal then rebuilds the whole view. Two things avoid that round trip. The
 * disclosure flips the view's own flag and rebuilds directly. The time editor writes the pick time
 * and only refreshes the two widgets kept in QPointers, which become null once a rebuild deletes
 * them.
 */
#include "start_closeout/CloseOutView.h"

#include "kit/ChipButton.h"
#include "kit/Copy.h"
#include "kit/DisclosureRow.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/PillButton.h"
#include "kit/SessionCard.h"
#include "kit/Symbol.h"
#include "session/SessionUI.h"
#include "start_closeout/CloseOutChoiceTile.h"
#include "start_closeout/CloseOutModel.h"
#include "start_closeout/CloseOutPlate.h"
#include "start_closeout/CloseOutSpinner.h"
#include "start_closeout/CloseOutWords.h"
#include "start_closeout/MomentumRing.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Same construction as the picker's labels: body role, given size and weight, optional wrap,
// object name, and the text as its accessible name.
KitLabel* recapText(const std::string& text, double points, Type::Weight weight, Palette::Color ink, const char* name, bool wrap = true)
{
    auto* label = new KitLabel(QString::fromStdString(text), Type::Role::body, ink);
    label->setBaseSize(points, weight);
    label->setWordWrap(wrap);
    label->setObjectName(QString::fromLatin1(name));
    label->setAccessibleName(QString::fromStdString(text));
    return label;
}

// The recorded outcome's label on a small rounded fill.
class CloseOutRecapChip final : public QWidget {
public:
    // kept selects the live ink on a live fill; otherwise on-session ink on a faint tint of
    // itself. The recap card passes true for "completed" and "meaningful_progress".
    CloseOutRecapChip(const std::string& label, bool kept) : kept_(kept)
    {
        setObjectName(QStringLiteral("outcomeChip"));
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(8, 2, 8, 2);
        auto* text = recapText(label, 11, Type::Weight::semibold, kept ? Palette::Color::liveInk : Palette::Color::onSessionInk, "outcomeChipText", false);
        box->addWidget(text);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The unkept fill is the on-session ink with a 0.12 factor, under a rounded rectangle of
        // radius 4 that covers the whole widget.
        const QColor fill = kept_ ? KitStyle::color(Palette::Color::live, this) : KitStyle::color(Palette::Color::onSessionInk, this, 0.12);
        painter.fillPath(KitStyle::continuousRect(QRectF(rect()), 4), fill);
    }

private:
    bool kept_;
};

// A subject's mark in "What Zelkor saw", drawn at paint time.
class CloseOutDetailMark final : public QWidget {
public:
    CloseOutDetailMark(std::string icon, Palette::Color ink) : icon_(std::move(icon)), ink_(ink) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }
    // An 11-point square, scaled with the text factor, so layouts reserve the same room the paint
    // code draws into.
    QSize sizeHint() const override
    {
        const int side = KitStyle::scaled(11, this);
        return {side, side};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The side is worked out again at paint time, so a changed scale still matches. The image
        // is centred vertically and rendered at the device pixel ratio.
        const int side = KitStyle::scaled(11, this);
        QPainter painter(this);
        painter.drawImage(QRectF(0, (height() - side) / 2.0, side, side),
            Symbol::image(icon_, side, KitStyle::color(ink_, this), Type::Weight::regular, devicePixelRatioF()));
    }

private:
    std::string icon_;
    Palette::Color ink_;
};

} // namespace

void CloseOutView::addRecap(QVBoxLayout* column)
{
    auto* card = new SessionCard;
    card->setObjectName(QStringLiteral("recapCard"));
    card->body()->setSpacing(12);
    addRecapCard(card->body());
    column->addWidget(card);
    // The blocks stack in a fixed order under the card: hint, allow row, detail, next one. Each of
    // the optional ones appears only when its model field is set.
    if (model_->recapHintShowing) addRecapHint(column);
    if (model_->allowOffer) addAllowRow(column);
    addRecapDetail(column);
    if (model_->nextOne) addNextOneBlock(column);
}

void CloseOutView::addRecapCard(QVBoxLayout* card)
{
    const auto& m = *model_;
    // With no outcome the code is empty. The chip's kept test then fails, because the code matches
    // neither "completed" nor "meaningful_progress".
    const std::string code = m.outcome.value_or("");
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(6);
    const auto eyebrow = CloseOutWords::eyebrow(m.outcome);
    lines->addWidget(recapText(eyebrow.text, 13, Type::Weight::semibold, eyebrow.color, "eyebrow"));
    lines->addWidget(recapText(Copy::outcomeRecap(code), 22, Type::Weight::bold, Palette::Color::onSessionInk, "headline"));
    auto* meta = new QHBoxLayout;
    meta->setSpacing(8);
    // The chip is left out when CloseOutWords judges that it would repeat the headline. Otherwise
    // it is kept-styled for the two progress outcomes named here.
    if (!CloseOutWords::chipRepeatsRecap(m.outcome)) meta->addWidget(new CloseOutRecapChip(SessionUI::outcomeMeta(code).label, code == "completed" || code == "meaningful_progress"));
    auto* clock = new KitLabel(QString::fromStdString(m.elapsed + " on the clock"), Type::Role::label, Palette::Color::onSessionInk2);
    clock->setObjectName(QStringLiteral("onTheClock"));
    meta->addWidget(clock);
    meta->addStretch(1);
    lines->addLayout(meta);
    auto* title = recapText(CloseOutWords::sessionLine(m.title, m.series), 12, Type::Weight::regular, Palette::Color::onSessionInk2, "titleLine");
    // The title is capped at two lines of the 12-point system font plus 2 pixels, so a long title
    // clips rather than growing the card. With a line spacing of 15 the cap is 32 pixels.
    title->setMaximumHeight(QFontMetrics(KitStyle::systemFont(12, Type::Weight::regular, this)).lineSpacing() * 2 + 2);
    lines->addWidget(title);
    if (auto planned = CloseOutWords::plannedLine(m.plannedMinutes, m.elapsedMinutes))
        lines->addWidget(recapText(*planned, 12, Type::Weight::regular, Palette::Color::onSessionInk2, "plannedLine"));
    header->addLayout(lines, 1);
    // The ring needs a momentum score and a finished load; it gets the playCue hook, which may be
    // empty.
    if (m.momentum && !m.recapLoading) header->addWidget(new MomentumRing(m.momentum->score, hooks_.playCue), 0, Qt::AlignTop);
    card->addLayout(header);

    // A zero-radius plate filled and outlined in the same hair colour, fixed at 1 pixel high, acts
    // as a divider between the header and the reading.
    auto* hair = new CloseOutPlate(0, Palette::Color::onSessionHair, Palette::Color::onSessionHair);
    hair->setFixedHeight(1);
    card->addWidget(hair);

    // readingLine decides which of three kinds to show. Any other kind adds nothing under the
    // divider.
    const auto reading = CloseOutWords::readingLine(m);
    using Kind = CloseOutWords::ReadingLine::Kind;
    if (reading.kind == Kind::loading) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new CloseOutSpinner);
        row->addWidget(recapText(reading.text, 12, Type::Weight::regular, Palette::Color::onSessionInk2, "readingLoading", false));
        row->addStretch(1);
        card->addLayout(row);
    } else if (reading.kind == Kind::observation) {
        card->addWidget(recapText(reading.text, 13, Type::Weight::regular, Palette::Color::onSessionInk, "observation"));
    } else if (reading.kind == Kind::reason) {
        card->addWidget(recapText(reading.text, 12, Type::Weight::regular, Palette::Color::onSessionInk2, "momentumReason"));
    }
    if (auto insight = CloseOutWords::insightLine(m)) card->addWidget(recapText(*insight, 11, Type::Weight::semibold, Palette::Color::live, "insight"));
    if (m.dumpRoom) card->addWidget(recapText(*m.dumpRoom, 12, Type::Weight::regular, Palette::Color::onSessionInk2, "dumpRoom"));
}

void CloseOutView::addRecapHint(QVBoxLayout* column)
{
    auto* plate = new CloseOutPlate(10, Palette::Color::card, Palette::Color::line);
    plate->setObjectName(QStringLiteral("recapHint"));
    auto* row = new QHBoxLayout(plate);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    row->addWidget(recapText("This is your record. Every session adds one, and they all live in History.", 12, Type::Weight::regular, Palette::Color::text2,
                       "recapHintText"),
        1);
    row->addSpacing(6);
    row->addWidget(new ChipButton(QStringLiteral("Got it"), ChipButton::Look::plain, [weak = std::weak_ptr<CloseOutModel>(model_)] {
        if (auto model = weak.lock()) model->gotItRecapHint();
    }));
    column->addWidget(plate);
}

void CloseOutView::addAllowRow(QVBoxLayout* column)
{
    const auto& m = *model_;
    const AllowOffer offer = *m.allowOffer;
    auto* plate = new CloseOutPlate(10, Palette::Color::card, Palette::Color::hair);
    plate->setObjectName(QStringLiteral("allowRow"));
    auto* row = new QHBoxLayout(plate);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    auto* box = new QCheckBox;
    box->setObjectName(QStringLiteral("allowBox"));
    box->setChecked(m.allowAccepted);
    box->setAccessibleName(QString::fromStdString(offer.ask()));
    box->setFocusPolicy(Qt::TabFocus);
    connect(box, &QCheckBox::toggled, this, [weak = std::weak_ptr<CloseOutModel>(model_)](bool on) {
        if (auto model = weak.lock()) model->setAllowAccepted(on);
    });
    row->addWidget(box, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(recapText(offer.ask(), 13, Type::Weight::regular, Palette::Color::text, "allowAsk"));
    if (m.allowAccepted)
        texts->addWidget(recapText(CloseOutWords::allowConfirmation(offer.reason), 12, Type::Weight::regular, Palette::Color::text3, "allowNoted"));
    row->addLayout(texts, 1);
    column->addWidget(plate);
}

void CloseOutView::addRecapDetail(QVBoxLayout* column)
{
    const auto& m = *model_;
    // No disclosure at all while the recap is loading, when there is none, or when it yields no
    // recap line.
    if (!m.recap || m.recapLoading) return;
    const auto recapLine = OnContext::recapLine(*m.recap);
    if (!recapLine) return;
    auto* detail = new QVBoxLayout;
    detail->setSpacing(8);
    // The open state is the view's, not the model's, so the toggle flips it and rebuilds at once.
    // rebuild resets it to closed only when the model's presentation number changes.
    detail->addWidget(new DisclosureRow(QStringLiteral("What Zelkor saw"), std::nullopt, showRecapDetail_, [this] {
        showRecapDetail_ = !showRecapDetail_;
        rebuild();
    }));
    if (showRecapDetail_) {
        if (m.trajectory) {
            if (auto line = OnContext::trajectoryLine(*m.trajectory)) detail->addWidget(recapText(*line, 12, Type::Weight::regular, Palette::Color::text2, "trajectory"));
        }
        detail->addWidget(recapText(*recapLine, 12, Type::Weight::semibold, Palette::Color::text, "recapLine"));
        if (auto effort = OnContext::effortLine(*m.recap)) detail->addWidget(recapText(*effort, 11, Type::Weight::semibold, Palette::Color::accent, "effort"));
        for (const auto& subject : m.recap->breakdown) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            // A subject in context gets a filled check in accent. Otherwise a vouched subject gets
            // a dashed circle and any other a plain circle, both in text4.
            const char* icon = subject.inContext ? "checkmark.circle.fill" : subject.vouched ? "circle.dashed" : "circle";
            row->addWidget(new CloseOutDetailMark(icon, subject.inContext ? Palette::Color::accent : Palette::Color::text4));
            auto* names = new QVBoxLayout;
            names->setSpacing(2);
            names->addWidget(recapText(subject.label, 12, Type::Weight::regular, Palette::Color::text2, "subject", false));
            if (subject.doc) names->addWidget(recapText(OnContext::shortDoc(*subject.doc), 12, Type::Weight::regular, Palette::Color::text3, "subjectDoc", false));
            row->addLayout(names, 1);
            row->addSpacing(8);
            std::string time = OnContext::fmtMin(subject.ms);
            // Visits are shown only from two up. Three visits read "<time> · 3 visits"; a single
            // visit shows the time alone.
            if (subject.visits >= 2) time += " · " + std::to_string(subject.visits) + " visits";
            auto* minutes = recapText(time, 12, Type::Weight::regular, Palette::Color::text3, "subjectTime", false);
            minutes->setFont(KitStyle::systemFont(12, Type::Weight::regular, this));
            row->addWidget(minutes);
            detail->addLayout(row);
        }
        if (m.recap->hasExpected) detail->addWidget(recapText("A tick means it is in your Workspace.", 12, Type::Weight::regular, Palette::Color::text3, "tickNote"));
        if (auto vouched = OnContext::vouchedLine(*m.recap)) detail->addWidget(recapText(*vouched, 12, Type::Weight::regular, Palette::Color::text3, "vouched"));
        if (auto judged = OnContext::judgedLine(*m.recap)) detail->addWidget(recapText(*judged, 12, Type::Weight::regular, Palette::Color::text3, "judged"));
    }
    column->addLayout(detail);
}

void CloseOutView::addNextOneBlock(QVBoxLayout* column)
{
    const auto& m = *model_;
    auto* block = new QVBoxLayout;
    block->setSpacing(4);
    block->addWidget(recapText("When’s the next one?", 15, Type::Weight::semibold, Palette::Color::text, "nextTitle"));
    block->addWidget(recapText("Zelkor asks you then, once. Nothing else.", 12, Type::Weight::regular, Palette::Color::text3, "nextNote"));
    if (m.pickingNext) {
        // Without a calendar zone the editor keeps its default time, and its edits are ignored in
        // the handler below.
        const auto zone = m.nextOne->calendar;
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        const auto weak = std::weak_ptr<CloseOutModel>(model_);
        // One chip each for today and tomorrow. The chip matching pickTomorrow is checked and
        // drawn plain; the other is quiet.
        for (const bool tomorrow : {false, true}) {
            auto* chip = new ChipButton(tomorrow ? QStringLiteral("Tomorrow") : QStringLiteral("Today"),
                m.pickTomorrow == tomorrow ? ChipButton::Look::plain : ChipButton::Look::quiet, [weak, tomorrow] {
                    if (auto model = weak.lock()) model->setPickTomorrow(tomorrow);
                });
            chip->setCheckable(true);
            chip->setChecked(m.pickTomorrow == tomorrow);
            row->addWidget(chip);
        }
        auto* time = new QTimeEdit;
        time->setObjectName(QStringLiteral("pickTime"));
        time->setDisplayFormat(QStringLiteral("HH:mm"));
        time->setAccessibleName(QStringLiteral("Time"));
        if (zone) {
            // Minutes of the day split into hours and minutes: 570 becomes 09:30.
            const int minutes = ZoneDay::minutesOf(m.pickTime, zone);
            time->setTime(QTime(minutes / 60, minutes % 60));
        }
        connect(time, &QTimeEdit::timeChanged, this, [this, weak, zone](const QTime& value) {
            auto model = weak.lock();
            if (!model || !zone) return;
            // No rebuild under the editor: only the warning and the button follow.
            model->pickTime = ZoneDay::at(now(), value.hour() * 60 + value.minute(), zone);
            refreshPickState();
        });
        row->addWidget(time);
        row->addStretch(1);
        block->addSpacing(6);
        block->addLayout(row);
        auto* later = recapText("Pick a time later than now.", 12, Type::Weight::regular, Palette::Color::text3, "pickLater");
        // The warning shows while pickedNext finds no valid time for now. pickLater_ keeps it so
        // refreshPickState can toggle it without a rebuild.
        later->setVisible(!m.pickedNext(now()));
        pickLater_ = later;
        block->addWidget(later);
    }
    column->addLayout(block);
}

void CloseOutView::addRecapAnswer(QVBoxLayout* bar)
{
    const auto& m = *model_;
    const auto weak = std::weak_ptr<CloseOutModel>(model_);
    // Without a next-one offer the bar holds only Close, which Return also triggers from the key
    // handler.
    if (!m.nextOne) {
        auto* close = new PillButton(QStringLiteral("Close"), PillButton::Style::primary, [weak] {
            if (auto model = weak.lock()) model->close();
        });
        close->setObjectName(QStringLiteral("close"));
        close->setAccessibleName(QStringLiteral("Close"));
        bar->addWidget(close);
        return;
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // Before picking, three equal-width tiles. "Same time tomorrow" finishes with the offer's
    // time, "Pick a time" opens the picker, and "No plan yet" finishes with no time.
    if (!m.pickingNext) {
        const auto offer = *m.nextOne;
        row->addWidget(new CloseOutChoiceTile(QStringLiteral("Same time tomorrow"), QString::fromStdString(offer.sameTimeDay + ", " + offer.sameTimeTime),
                           [weak, when = offer.sameTime] {
                               if (auto model = weak.lock()) model->finishNext(when);
                           }),
            1);
        row->addWidget(new CloseOutChoiceTile(QStringLiteral("Pick a time"), std::nullopt, [weak] {
            if (auto model = weak.lock()) model->setPickingNext();
        }), 1);
        row->addWidget(new CloseOutChoiceTile(QStringLiteral("No plan yet"), std::nullopt, [weak] {
            if (auto model = weak.lock()) model->finishNext(std::nullopt);
        }), 1);
    } else {
        // The ask button captures this for now(). It starts enabled only if the current pick is
        // valid, and askButton_ keeps it for refreshPickState.
        auto* ask = new PillButton(QStringLiteral("Ask me then"), PillButton::Style::primary, [this, weak] {
            if (auto model = weak.lock()) model->askMeThen(now());
        });
        ask->setObjectName(QStringLiteral("askMeThen"));
        ask->setEnabled(m.pickedNext(now()).has_value());
        askButton_ = ask;
        ask->setMaximumWidth(160);
        auto* none = new PillButton(QStringLiteral("No plan yet"), PillButton::Style::secondary, [weak] {
            if (auto model = weak.lock()) model->finishNext(std::nullopt);
        });
        none->setMaximumWidth(140);
        row->addWidget(ask);
        row->addWidget(none);
        row->addStretch(1);
    }
    bar->addLayout(row);
}

void CloseOutView::refreshPickState()
{
    // The check uses the current time, so a pick that was valid can lapse. Both pointers are
    // QPointers and read null after a rebuild deletes their widgets, so the checks skip them.
    const bool later = model_->pickedNext(now()).has_value();
    if (pickLater_) pickLater_->setVisible(!later);
    if (askButton_) askButton_->setEnabled(later);
}
