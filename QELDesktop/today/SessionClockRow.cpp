/*
 * Shows the running session's clock: an optional progress ring, the big reading with its word, a
 * "time in" line and an overtime note. setActive stores the session and draws at once. When the
 * session's clock ticks, it also starts a repeating queue callback that calls tick. tick reads the
 * clock and hands the computed look to apply, which compares it with the last one shown and
 * updates only the parts that changed. The ring is created, updated or deleted as the look's
 * fraction appears, changes or goes away.
 */
#include "today/SessionClockRow.h"

#include "flip_timer/SessionRing.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The big reading with every digit in a cell as wide as the widest digit,
// so the row does not shift as the seconds change.
class ClockRowReading final : public QWidget {
public:
    explicit ClockRowReading(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }

    // A set with the same text and ink returns early. The size is recomputed only when the
    // character count changes: with every digit in an equal cell, a change like 12:34 to 12:35
    // keeps its width.
    void set(const QString& text, Palette::Color ink)
    {
        if (text == text_ && ink == ink_) return;
        const bool resized = text.size() != text_.size();
        text_ = text;
        ink_ = ink;
        setAccessibleName(text_);
        if (resized) updateGeometry();
        update();
    }
    const QString& text() const { return text_; }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(readingFont());
        return QSize(static_cast<int>(std::ceil(width(metrics))), static_cast<int>(std::ceil(metrics.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QFont font = readingFont();
        painter.setFont(font);
        painter.setPen(KitStyle::color(ink_, this));
        const QFontMetricsF metrics(font);
        const double cell = digitCell(metrics);
        double x = 0;
        for (const QChar c : text_) {
            // Digits get the shared cell width and are centred in it; other characters, such as a
            // colon, use their own advance.
            const double w = c.isDigit() ? cell : metrics.horizontalAdvance(c);
            painter.drawText(QRectF(x, 0, w, height()), Qt::AlignHCenter | Qt::AlignVCenter, QString(c));
            x += w;
        }
    }
    bool event(QEvent* e) override
    {
        // A look change can change the font scale, so the size hint is refreshed.
        if (e->type() == KitStyle::lookChangedEvent()) updateGeometry();
        return QWidget::event(e);
    }

private:
    QFont readingFont() const
    {
        QFont font = KitStyle::systemFont(30, Type::Weight::bold, this);
        font.setStyleHint(QFont::SansSerif);
        return font;
    }
    static double digitCell(const QFontMetricsF& metrics)
    {
        double cell = 0;
        // The cell is the widest of the ten digit advances in this font.
        for (char d = '0'; d <= '9'; ++d) cell = std::max(cell, metrics.horizontalAdvance(QChar(d)));
        return cell;
    }
    double width(const QFontMetricsF& metrics) const
    {
        const double cell = digitCell(metrics);
        double w = 0;
        // The widths must match the ones paint uses, so the size hint fits the drawn text exactly.
        for (const QChar c : text_) w += c.isDigit() ? cell : metrics.horizontalAdvance(c);
        return w;
    }

    QString text_;
    Palette::Color ink_ = Palette::Color::live;
};

KitLabel* clockRowLabel(Type::Role role, Palette::Color ink, QWidget* parent, bool wrap)
{
    auto* label = new KitLabel(QString(), role, ink, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    return label;
}

} // namespace

SessionClockRow::SessionClockRow(const Clock& clock, MainQueue& queue, QWidget* parent) : QWidget(parent), clock_(clock), queue_(queue)
{
    setObjectName("sessionClockRow");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    top_ = new QHBoxLayout;
    top_->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* readingRow = new QHBoxLayout;
    readingRow->setSpacing(6);
    reading_ = new ClockRowReading(this);
    reading_->setObjectName("sessionClockReading");
    reading_->setAccessibleDescription(QStringLiteral("session clock"));
    word_ = clockRowLabel(Type::Role::body, Palette::Color::text3, this, false);
    word_->setObjectName("sessionClockWord");
    readingRow->addWidget(reading_, 0, Qt::AlignBaseline);
    readingRow->addWidget(word_, 0, Qt::AlignBottom);
    readingRow->addStretch(1);
    texts->addLayout(readingRow);
    timeIn_ = clockRowLabel(Type::Role::callout, Palette::Color::text3, this, false);
    timeIn_->setObjectName("sessionTimeIn");
    texts->addWidget(timeIn_);
    top_->addLayout(texts, 1);
    column->addLayout(top_);
    note_ = clockRowLabel(Type::Role::callout, Palette::Color::overInk, this, true);
    note_->setObjectName("sessionOvertimeNote");
    column->addWidget(note_);
    // Both optional lines start hidden; apply shows each one once the look has text for it.
    timeIn_->hide();
    note_->hide();
}

SessionClockRow::~SessionClockRow() = default;

QString SessionClockRow::readingText() const { return static_cast<ClockRowReading*>(reading_)->text(); }

void SessionClockRow::setActive(const SessionView::Active& active)
{
    // An equal session returns without clearing the timer or redrawing.
    if (active_ && *active_ == active) return;
    active_ = active;
    // The old tick handle is cleared first. A new one is made only for a ticking clock, so a
    // paused session leaves timer_ empty.
    timer_ = {};
    tick();
    // The tick starts at this reading; it is the tick's own clock read that counts.
    if (SessionPlateLook::clockTicks(active)) timer_ = queue_.every(kTick, [this] { tick(); });
}

void SessionClockRow::tick()
{
    // Nothing is drawn before the first setActive.
    if (!active_) return;
    apply(SessionPlateLook::clock(*active_, clock_.now()));
}

void SessionClockRow::apply(const SessionPlateLook::Clock& look)
{
    // After the first draw an equal look is ignored, so a tick that changes nothing costs no
    // repaint.
    if (drawn_ && look == shown_) return;
    const bool first = !drawn_;
    drawn_ = true;
    const auto before = shown_;
    shown_ = look;
    // The ring is touched only on the first draw or when its fraction or over flag changed. A new
    // fraction inserts a ring at the row's left, and losing it deletes the ring and clears the
    // pointer.
    if (first || look.fraction != before.fraction || look.over != before.over) {
        if (look.fraction) {
            if (!ring_) {
                ring_ = new SessionRing(*active_, *look.fraction, look.over, this);
                ring_->setObjectName("sessionRing");
                top_->insertWidget(0, ring_, 0, Qt::AlignVCenter);
            } else {
                ring_->update(*active_, *look.fraction, look.over);
            }
        } else if (ring_) {
            delete ring_;
            ring_ = nullptr;
        }
    }
    // The reading is always passed on; set itself skips an unchanged text and ink.
    static_cast<ClockRowReading*>(reading_)->set(QString::fromStdString(look.reading), look.ink);
    if (first || look.word != before.word) word_->setText(QString::fromStdString(look.word));
    // The time-in and note lines show only while their optional holds a value. An empty optional
    // clears the text and hides the line.
    if (first || look.timeIn != before.timeIn) {
        timeIn_->setText(look.timeIn ? QString::fromStdString(*look.timeIn) : QString());
        timeIn_->setVisible(look.timeIn.has_value());
    }
    if (first || look.note != before.note) {
        note_->setText(look.note ? QString::fromStdString(*look.note) : QString());
        note_->setVisible(look.note.has_value());
    }
}
