/*
 * Builds the help card: a box explaining the loop from Copy::loop, a two-column grid of shortcuts
 * from deps_.shortcuts, a feedback button, a hidden note line and a Done button. Behaviour goes
 * through Deps callbacks. dismiss closes the card; feedbackLink and openUrl try to open a mail
 * link, and when that fails the note line shows the support address. Escape, Return and Enter also
 * dismiss. After construction only the note line changes.
 */
#include "settings/views/HelpCard.h"

#include "kit/Copy.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/PillButton.h"
#include "kit/Symbol.h"
#include "settings/views/SettingsBlocks.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using Palette::Color;

namespace {

// The explicit length matters because a string_view need not end in a null character.
QString helpText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

QLabel* helpSymbol(std::string_view name, int points, Color ink, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // The symbol is drawn at the device pixel ratio and tagged with it, so it stays sharp on
    // high-density screens while keeping its scaled point size.
    const qreal ratio = parent->devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(Symbol::image(name, KitStyle::scaled(points, parent), KitStyle::color(ink, parent), Type::Weight::regular, ratio));
    pixmap.setDevicePixelRatio(ratio);
    label->setPixmap(pixmap);
    return label;
}

// A rounded ground in `fill` with a hairline in `edge`.
class HelpSurface final : public QWidget {
public:
    HelpSurface(Color fill, Color edge, double radius, QWidget* parent)
        : QWidget(parent)
        , fill_(fill)
        , edge_(edge)
        , radius_(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(KitStyle::color(edge_, this), 1));
        painter.setBrush(KitStyle::color(fill_, this));
        // Insetting by half a pixel centres the one-pixel pen on whole pixels, so the outline is
        // not clipped at the widget's edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
    }

private:
    Color fill_;
    Color edge_;
    double radius_;
};

} // namespace

// The address is inserted as given, with no checks.
std::string HelpCard::feedbackFailed(const std::string& supportAddress)
{
    return "Your mail app didn’t open. Write to us at " + supportAddress + " instead.";
}

HelpCard::HelpCard(Deps deps, QWidget* parent)
    : QWidget(parent)
    , deps_(std::move(deps))
{
    setObjectName("helpCard");
    setWindowTitle("Help");
    auto* column = SettingsText::sheetColumn(this, 480, 24, 16);
    column->addLayout(SettingsText::sheetHeader("Help", deps_.version, this));

    auto* box = new HelpSurface(Color::card2, Color::line, 10, this);
    auto* beats = new QVBoxLayout(box);
    beats->setContentsMargins(12, 12, 12, 12);
    beats->setSpacing(10);
    beats->addWidget(new KitLabel("How Zelkor works", Type::Role::micro, Color::text3, box));
    // Each beat becomes one row: a fixed-width icon on the left, and a title over a wrapping line
    // that takes the remaining width.
    for (const auto& beat : Copy::loop) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* icon = helpSymbol(beat.icon, 13, Color::accentInk, box);
        // The fixed icon width keeps every beat's title starting at the same x.
        icon->setFixedWidth(KitStyle::scaled(18, box));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto* words = new QVBoxLayout;
        words->setSpacing(2);
        words->addWidget(new KitLabel(helpText(beat.title), Type::Role::headline, Color::text, box));
        auto* line = new KitLabel(helpText(beat.line), Type::Role::callout, Color::text3, box);
        line->setWordWrap(true);
        words->addWidget(line);
        row->addLayout(words, 1);
        beats->addLayout(row);
    }
    column->addWidget(box);

    auto* keys = new QVBoxLayout;
    keys->setSpacing(8);
    keys->addWidget(new KitLabel("KEYS WORTH KNOWING", Type::Role::micro, Color::text3, this));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    for (std::size_t i = 0; i < deps_.shortcuts.size(); ++i) {
        const auto& entry = deps_.shortcuts[i];
        auto* cell = new QWidget(this);
        // The object name embeds the key text, so two entries with the same keys would share a
        // name.
        cell->setObjectName(QString::fromStdString("helpCard/key/" + entry.keys));
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        auto* name = new KitLabel(QString::fromStdString(entry.title), Type::Role::callout, Color::text2, cell);
        name->setMinimumWidth(KitStyle::scaled(10, cell));
        // The Ignored policy lets the title shrink toward its small minimum width while the key
        // cap keeps its natural size.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(name, 1);
        row->addSpacing(4);
        auto* cap = new HelpSurface(Color::card2, Color::hair, 4, cell);
        auto* capRow = new QHBoxLayout(cap);
        capRow->setContentsMargins(6, 2, 6, 2);
        auto* capText = new KitLabel(QString::fromStdString(entry.keys), Type::Role::label, Color::text, cap);
        QFont capFont = capText->font();
        capFont.setWeight(QFont::DemiBold);
        capText->setFont(capFont);
        capRow->addWidget(capText);
        row->addWidget(cap);
        const int at = static_cast<int>(i);
        // Fills the grid row by row, two per row: entry 0 goes to (0,0), entry 1 to (0,1), entry 2
        // to (1,0) and entry 5 to (2,1).
        grid->addWidget(cell, at / 2, at % 2);
    }
    // Equal stretch gives each column half the width.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    keys->addLayout(grid);
    column->addLayout(keys);

    auto* links = new QHBoxLayout;
    auto* send = new QPushButton(this);
    send->setObjectName("helpCard/feedback");
    send->setText("Send feedback");
    send->setAccessibleName("Send feedback");
    send->setIcon(QPixmap::fromImage(Symbol::image("envelope", KitStyle::scaled(12, this), KitStyle::color(Color::text2, this))));
    send->setCursor(Qt::PointingHandCursor);
    // The first arg call fills %1 to %3 with the text, background and border colours; the next
    // fills %4 with the radius, and the last fills %5 with the hover background.
    send->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: %4px; padding: 6px 10px; }"
                                       "QPushButton:hover { background: %5; }")
                            .arg(KitStyle::color(Color::text2, this).name(), KitStyle::color(Color::card2, this).name(),
                                KitStyle::color(Color::hair, this).name())
                            .arg(KitStyle::scaled(14, this))
                            .arg(KitStyle::color(Color::card, this).name()));
    connect(send, &QPushButton::clicked, this, [this] { feedback(); });
    links->addWidget(send);
    links->addStretch(1);
    column->addLayout(links);

    // Stays hidden until a feedback attempt fails.
    noteLine_ = SettingsText::value(QString(), Color::overInk, this);
    noteLine_->setObjectName("helpCard/note");
    noteLine_->setWordWrap(true);
    noteLine_->hide();
    column->addWidget(noteLine_);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    // Done does nothing when no dismiss callback is set.
    auto* done = new PillButton("Done", PillButton::Style::secondary, [this] {
        if (deps_.dismiss) deps_.dismiss();
    }, this);
    done->setObjectName("helpCard/done");
    done->setAccessibleName("Done");
    done->setFixedWidth(KitStyle::scaled(96, this));
    footer->addWidget(done);
    column->addLayout(footer);
}

void HelpCard::keyPressEvent(QKeyEvent* event)
{
    // These keys are accepted here, so they do not travel on to the parent widget.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (deps_.dismiss) deps_.dismiss();
        return event->accept();
    }
    QWidget::keyPressEvent(event);
}

void HelpCard::feedback()
{
    // There is no link when the feedbackLink hook is missing or returns nullopt.
    const auto link = deps_.feedbackLink ? deps_.feedbackLink(deps_.version) : std::nullopt;
    // Counts as opened only when a link exists, openUrl is set and openUrl returns true.
    const bool opened = link && deps_.openUrl && deps_.openUrl(*link);
    note_ = opened ? std::nullopt : std::optional<std::string>(feedbackFailed(deps_.supportAddress));
    // A successful open clears and hides any earlier failure note.
    noteLine_->setText(note_ ? QString::fromStdString(*note_) : QString());
    noteLine_->setVisible(note_.has_value());
}
