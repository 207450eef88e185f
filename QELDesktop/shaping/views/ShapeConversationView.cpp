/*
 * Builds the conversation widget once. It then calls render each time the model changes. render
 * computes a fresh look. It rebuilds the turn area only when the turn, card or reasoning differs
 * from what is shown; otherwise it only moves the seconds counter. The composer widgets are made
 * once, and render only updates their text and flags. Clicks and chip choices go back to the model
 * through submit and choose. The seconds fade is a Tween on the main queue that feeds progress to
 * fadeSeconds.
 */
#include "shaping/views/ShapeConversationView.h"

#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/OptionChips.h"
#include "kit/PillButton.h"
#include "onboarding/screens/ComposerGlow.h"
#include "onboarding/screens/ShapingWork.h"
#include "onboarding/screens/ThinkingLine.h"
#include "panel/MicButton.h"
#include "shaping/views/ComposerField.h"
#include "shaping/views/FieldLook.h"
#include "shaping/views/FixedDigitsLine.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QString convText(const std::string& text) { return QString::fromStdString(text); }

// Plain-text callout line at a given point size. The dictation status and the budget note turn
// wrapping off to stay on one line.
KitLabel* convLine(const std::string& text, double points, Palette::Color ink, QWidget* parent, bool wrap = true)
{
    auto* label = new KitLabel(convText(text), Type::Role::callout, ink, parent);
    label->setBaseSize(points, Type::Weight::regular);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    return label;
}

QStringList convPhrases()
{
    QStringList out;
    for (const auto& phrase : ShapeConversationLook::phrases()) out << convText(phrase);
    return out;
}

// The coach's card: a rounded card-coloured panel behind its rows.
class ConvCoachCard final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Fills the whole rect in the card colour with 4-point corners and no outline. The rows are
    // drawn on top by their own widgets.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(KitStyle::color(Palette::Color::card, this));
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
    }
};

} // namespace

ShapeConversationView::ShapeConversationView(ShapeConversationModel& shape, ShapingMoves& moves, MainQueue& queue, Fields fields, QWidget* parent)
    : QWidget(parent)
    , shape_(shape)
    , moves_(moves)
    , queue_(queue)
    , fields_(std::move(fields))
    , secondsFade_(queue, kSecondsFade, Tween::Curve::easeOut, [this](double progress) { fadeSeconds(progress); })
{
    setObjectName("shapeConversation");
    // The turn widget is later inserted at index 0, above the composer. The final stretch pushes
    // both to the top.
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);

    composer_ = new QWidget(this);
    composer_->setObjectName("composerGroup");
    auto* group = new QVBoxLayout(composer_);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    field_ = new ComposerField([this] { submit(); }, composer_);
    field_->setObjectName("composer");
    field_->setAccessibleName(tr("New commitment"));
    // The field is filled before textChanged is connected, so this first fill is not sent back to
    // the model.
    field_->setText(convText(shape_.text()));
    FieldLook::install(field_, 13, Palette::Color::card, Palette::Color::hair, 4, 9);
    // The model is set only when the text differs. When render calls setText to match the model,
    // the change is not echoed back as another setText.
    connect(field_, &ComposerField::textChanged, this, [this] {
        const auto text = field_->text().toStdString();
        if (text != shape_.text()) shape_.setText(text);
    });
    row->addWidget(field_, 1, Qt::AlignBottom);
    mic_ = new MicButton(shape_.dictating(), shape_.transcribing(), [this] { shape_.toggleDictation(moves_); }, composer_);
    mic_->setObjectName("dictate");
    mic_->setToolTip(tr("Dictate"));
    mic_->setAccessibleName(tr("Dictate"));
    row->addWidget(mic_, 0, Qt::AlignBottom);
    group->addLayout(row);
    glow_ = new ComposerGlow(field_);
    finishNote_ = convLine(ShapeConversationLook::kFinishNote, 12, Palette::Color::text3, composer_);
    finishNote_->setObjectName("finishNote");
    group->addWidget(finishNote_);
    dictation_ = convLine(std::string(), 12, Palette::Color::text3, composer_, false);
    dictation_->setObjectName("dictationStatus");
    group->addWidget(dictation_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // The button starts without a title; render sets "Shape it" or "Send".
    main_ = new PillButton(QString(), PillButton::Style::primary, [this] { submit(); }, composer_);
    main_->setObjectName("shapeIt");
    main_->setMaximumWidth(170);
    buttons->addWidget(main_);
    // The escape button exists only if the owner passed an Escape. render enables it only when
    // escape_ is non-null.
    if (fields_.escape) {
        escape_ = new PillButton(convText(fields_.escape->title), PillButton::Style::ghost, [this] {
            // The action is checked again at click time, so an empty action does nothing.
            if (fields_.escape && fields_.escape->action) fields_.escape->action();
        }, composer_);
        escape_->setObjectName("escape");
        escape_->setMaximumWidth(150);
        buttons->addWidget(escape_);
    }
    buttons->addStretch(1);
    group->addLayout(buttons);
    column_->addWidget(composer_);
    column_->addStretch(1);

    // The subscription lives in changed_, so renders stop when the view is destroyed. The first
    // render, with drawn_ still false, always builds the turn area.
    changed_ = shape_.changed.subscribe([this] { render(); });
    render();
}

void ShapeConversationView::showSeconds(const std::optional<std::string>& seconds)
{
    // A counter exists only in a cardAndWait turn; in other turns seconds_ is null.
    if (!seconds_) return;
    // Fading out keeps the last count on show.
    if (seconds) seconds_->setText(convText(*seconds));
    const bool shown = seconds.has_value();
    // Only a change between shown and hidden starts a fade; a new count only replaces the text.
    if (shown == secondsShown_) return;
    secondsShown_ = shown;
    // The label is shown before a fade-in so it can fade up. Hiding waits for the end of the
    // fade-out in fadeSeconds.
    if (shown) seconds_->show();
    if (KitStyle::reduceMotion(this))
        secondsFade_.finish();
    else
        secondsFade_.start();
}

void ShapeConversationView::fadeSeconds(double progress)
{
    if (!seconds_) return;
    // A fade-in's opacity follows progress; a fade-out's runs backwards. At progress 0.25 the
    // label is at 0.25 opacity when showing and 0.75 when hiding.
    seconds_->setOpacity(secondsShown_ ? progress : 1 - progress);
    if (!secondsShown_ && progress >= 1) seconds_->hide();
}

void ShapeConversationView::submit()
{
    // The owner's click hook runs before the model sends, so it sees each press first.
    if (fields_.click) fields_.click();
    shape_.send(moves_);
}

void ShapeConversationView::choose(const std::string& option)
{
    // Chips are ignored while a turn is being shaped, and the look disables them then as well.
    if (shape_.shaping()) return;
    // The answer is marked as a chip answer before the text is set and sent, so the send sees that
    // mark.
    shape_.setAnsweringByChip(true);
    shape_.setText(option);
    shape_.send(moves_);
}

QWidget* ShapeConversationView::buildTurn()
{
    // seconds_ is cleared before the fade is finished, so any fade callback returns early in
    // fadeSeconds instead of touching the outgoing label.
    seconds_ = nullptr;
    secondsFade_.finish();
    using Turn = ShapeConversationLook::Turn;
    const auto& look = shown_;
    // The working and reasoning turns are single widgets with no area around them.
    if (look.turn == Turn::working) return new ShapingWork(convPhrases(), ShapeConversationLook::kPhraseEvery, false, queue_);
    if (look.turn == Turn::reasoning) return ReasoningLine::make(convText(look.reasoning));
    // A card turn with no card (nothing said and no question) gives no turn widget.
    if (!look.card && look.turn != Turn::cardAndWait) return nullptr;
    auto* area = new QWidget;
    area->setObjectName("turnArea");
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The limit line takes the card's place entirely; the remark, question and chips are not
    // drawn.
    if (look.card && look.card->limit) {
        auto* limit = convLine(*look.card->limit, 13, Palette::Color::text2, area);
        limit->setObjectName("dailyLimit");
        column->addWidget(limit);
    } else if (look.card) {
        auto* card = new ConvCoachCard(area);
        card->setObjectName("coachCard");
        auto* rows = new QVBoxLayout(card);
        rows->setContentsMargins(10, 10, 10, 10);
        rows->setSpacing(4);
        if (!look.card->say.empty()) {
            auto* say = convLine(look.card->say, 13, Palette::Color::text2, card);
            say->setObjectName("say");
            rows->addWidget(say);
        }
        if (look.card->question) {
            auto* line = new QHBoxLayout;
            line->setSpacing(8);
            auto* question = new KitLabel(convText(*look.card->question), Type::Role::headline, Palette::Color::text, card);
            question->setObjectName("question");
            question->setWordWrap(true);
            question->setTextFormat(Qt::PlainText);
            line->addWidget(question, 1, Qt::AlignTop);
            line->addSpacing(6);
            if (look.card->budget) {
                auto* budget = convLine(*look.card->budget, 12, Palette::Color::text3, card, false);
                budget->setObjectName("budget");
                line->addWidget(budget, 0, Qt::AlignTop);
            }
            rows->addLayout(line);
        }
        if (!look.card->chips.empty()) {
            rows->addSpacing(2);
            // The chips are built disabled when the look says so. The model's playChip hook, if
            // set, goes with them.
            rows->addWidget(new OptionChips(look.card->chips, !look.card->chipsEnabled, [this](const std::string& option) { choose(option); }, card,
                [this] {
                    if (shape_.playChip) shape_.playChip();
                }));
        }
        column->addWidget(card);
    }
    if (look.turn == Turn::cardAndWait) {
        auto* wait = new QHBoxLayout;
        wait->setSpacing(8);
        wait->addWidget(new ShapingWork(convPhrases(), ShapeConversationLook::kPhraseEvery, true, queue_), 1);
        // A right-aligned counter at least 26 points wide, so a growing count such as "9s" to
        // "10s" stays put beside the phrases.
        seconds_ = new FixedDigitsLine(12, Palette::Color::text3, 26, Qt::AlignRight, area);
        seconds_->setObjectName("seconds");
        seconds_->setText(convText(look.seconds.value_or(std::string())));
        seconds_->setVisible(look.seconds.has_value());
        // Records what the new label actually shows, so the next showSeconds compares against the
        // screen.
        secondsShown_ = look.seconds.has_value();
        wait->addWidget(seconds_);
        column->addLayout(wait);
    }
    return area;
}

void ShapeConversationView::render()
{
    const auto look = ShapeConversationLook::of(shape_, fields_.wait, fields_.firstPlaceholder, fields_.escape.has_value());
    // The seconds are left out of this test, so a ticking count never rebuilds the card.
    const bool turnChanged = !drawn_ || look.turn != shown_.turn || look.card != shown_.card || look.reasoning != shown_.reasoning;
    shown_ = look;
    drawn_ = true;
    if (turnChanged) {
        // Deletion is deferred, so the old turn is also hidden now to leave the screen in this
        // frame. turn_ is a QPointer and becomes null once the widget is deleted.
        if (turn_) turn_->deleteLater();
        if (turn_) turn_->hide();
        turn_ = buildTurn();
        if (turn_) column_->insertWidget(0, turn_);
    } else {
        showSeconds(look.seconds);
    }

    composer_->setVisible(look.composer);
    // The field is overwritten only when it differs from the model, so text being typed is not
    // replaced.
    if (field_->text().toStdString() != shape_.text()) field_->setText(convText(shape_.text()));
    field_->setPlaceholderText(convText(look.placeholder));
    field_->setEnabled(look.fieldEnabled);
    glow_->setOn(fields_.glow);
    mic_->setDictating(look.micDictating);
    mic_->setBusy(look.micBusy);
    mic_->setEnabled(look.micEnabled);
    finishNote_->setVisible(look.finishNote);
    dictation_->setVisible(look.dictation.has_value());
    if (look.dictation) {
        dictation_->setText(convText(*look.dictation));
        // Accent ink while listening, and the quieter text3 while the words are written down.
        dictation_->setInk(look.dictationAccent ? Palette::Color::accentInk : Palette::Color::text3);
    }
    main_->setText(convText(look.mainTitle));
    main_->setAccessibleName(convText(look.mainTitle));
    main_->setEnabled(look.mainEnabled);
    if (escape_) escape_->setEnabled(look.escapeEnabled);
}
