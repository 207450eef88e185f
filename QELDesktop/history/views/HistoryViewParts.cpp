/*
 * Small building blocks for History views: factories for plain-text labels, sized labels,
 * captions, symbols, badges and fixed-digit text, plus cards, hairlines and a clickable row.
 * HistoryClickRow runs onClick on a left release inside its bounds and builds its context menu
 * from the menu callback. An accessibility factory installed by its constructor presents each row
 * as a single button. That button has no children and one press action that calls the same
 * onClick.
 */
#include "history/views/HistoryViewParts.h"

#include "kit/KitStyle.h"
#include "kit/Symbol.h"
#include "panel/FixedDigits.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>

namespace HistoryViewParts {

QString text(const std::string& text)
{
    return QString::fromStdString(text);
}

QString menuTitle(const std::string& title)
{
    // Doubles each ampersand so the menu shows it instead of reading a mnemonic, e.g. "Save &
    // close" becomes "Save && close".
    return QString::fromStdString(title).replace('&', QStringLiteral("&&"));
}

KitLabel* label(const std::string& text, Type::Role role, Palette::Color ink, QWidget* parent, bool wrap)
{
    auto* label = new KitLabel(QString::fromStdString(text), role, ink, parent);
    // Plain-text format, so text that looks like markup is shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    return label;
}

KitLabel* sized(const std::string& text, double points, Type::Weight weight, Palette::Color ink, QWidget* parent, bool wrap)
{
    // Starts from the callout role, then overrides the point size and weight.
    auto* made = label(text, Type::Role::callout, ink, parent, wrap);
    made->setBaseSize(points, weight);
    return made;
}

KitLabel* caption(const std::string& text, Palette::Color ink, QWidget* parent)
{
    // Always unwrapped; the role is reapplied with heavy weight.
    auto* made = label(text, Type::Role::micro, ink, parent, false);
    made->setRole(Type::Role::micro, Type::Weight::heavy, 0.6);
    return made;
}

QLabel* symbol(const char* name, double points, Palette::Color ink, QWidget* parent, Type::Weight weight)
{
    auto* mark = new QLabel(parent);
    // The symbol is rendered at the scaled point size in the ink's current colour; its name also
    // becomes the accessible name.
    mark->setPixmap(QPixmap::fromImage(Symbol::image(name, KitStyle::scaled(points, parent), KitStyle::color(ink, parent), weight)));
    mark->setAccessibleName(QString::fromLatin1(name));
    return mark;
}

namespace {

class HistoryBadge final : public QWidget {
public:
    HistoryBadge(const std::string& text, QWidget* parent) : QWidget(parent)
    {
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(8, 2, 8, 2);
        line->addWidget(sized(text, 11, Type::Weight::bold, Palette::Color::text3, this, false));
        // Fixed policy keeps the badge at its content size inside any layout.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Antialiased capsule fill behind the label, with no outline.
        painter.fillPath(KitStyle::capsule(QRectF(rect())), KitStyle::color(Palette::Color::card2, this));
    }
};

class HistoryDigitsText final : public QWidget {
public:
    HistoryDigitsText(const std::string& text, double points, Palette::Color ink, QWidget* parent)
        : QWidget(parent)
        , text_(QString::fromStdString(text))
        , points_(points)
        , ink_(ink)
    {
        setAccessibleName(text_);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The width is the fixed-digit text width rounded up plus one pixel, e.g. 23.2 becomes 25. The
    // height is the font's line height.
    QSize sizeHint() const override
    {
        const QFont f = font();
        return QSize(static_cast<int>(std::ceil(FixedDigits::width(text_, f))) + 1, QFontMetrics(f).height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(KitStyle::color(ink_, this));
        const QFont f = font();
        // The baseline sits at the font's ascent, so the glyphs start at the widget's top edge.
        FixedDigits::draw(painter, QPointF(0, QFontMetrics(f).ascent()), text_, f);
    }

private:
    // Rebuilt from the point size on each call, so the size hint and the painting measure with the
    // same font.
    QFont font() const { return KitStyle::systemFont(points_, Type::Weight::regular, this); }

    QString text_;
    double points_;
    Palette::Color ink_;
};

} // namespace

QWidget* digits(const std::string& text, double points, Palette::Color ink, QWidget* parent)
{
    return new HistoryDigitsText(text, points, ink, parent);
}

QWidget* badge(const std::string& text, QWidget* parent)
{
    return new HistoryBadge(text, parent);
}

} // namespace HistoryViewParts

HistoryCard::HistoryCard(Palette::Color fill, bool outlined, QWidget* parent)
    : QWidget(parent)
    , fill_(fill)
    , outlined_(outlined)
{
}

void HistoryCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An outline-free card passes a transparent line colour.
    const QColor line = outlined_ ? KitStyle::color(Palette::Color::line, this) : QColor(Qt::transparent);
    // The half-pixel inset puts a one-pixel edge on pixel centres inside the widget's bounds.
    KitStyle::paintSheetSurface(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, KitStyle::color(fill_, this), line);
}

HistoryHairline::HistoryHairline(int inset, QWidget* parent)
    : QWidget(parent)
    , inset_(inset)
{
    // Always one pixel tall.
    setFixedHeight(1);
}

void HistoryHairline::paintEvent(QPaintEvent*)
{
    // The first inset_ pixels from the left stay unpainted.
    QPainter(this).fillRect(rect().adjusted(inset_, 0, 0, 0), KitStyle::color(Palette::Color::hair, this));
}

namespace {

class HistoryClickRowAccessible final : public QAccessibleWidget {
public:
    // Exposed with the Button role and named by the row's name.
    explicit HistoryClickRowAccessible(HistoryClickRow* row) : QAccessibleWidget(row, QAccessible::Button, row->name()) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) return row()->name();
        return QAccessibleWidget::text(t);
    }
    // Reporting no children makes assistive tools see the row as one button, whatever labels it
    // contains.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    // The single action is press, with no key bindings.
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // Press runs onClick only when it is set; other action names do nothing.
        if (name == pressAction() && row()->onClick) row()->onClick();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    HistoryClickRow* row() const { return static_cast<HistoryClickRow*>(widget()); }
};

QAccessibleInterface* historyClickRowAccessibleFactory(const QString& className, QObject* object)
{
    // Answers only for widgets reported as HistoryClickRow; any other object gets nullptr so other
    // factories can answer.
    if (className == QLatin1String("HistoryClickRow") && object && object->isWidgetType())
        return new HistoryClickRowAccessible(static_cast<HistoryClickRow*>(object));
    return nullptr;
}

} // namespace

HistoryClickRow::HistoryClickRow(const QString& name, bool card, QWidget* parent)
    : QWidget(parent)
    , name_(name)
    , card_(card)
{
    // Installs the factory that gives this row its accessible interface.
    QAccessible::installFactory(historyClickRowAccessibleFactory);
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
}

void HistoryClickRow::paintEvent(QPaintEvent*)
{
    if (!card_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitStyle::paintSheetSurface(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, KitStyle::color(Palette::Color::card, this),
        KitStyle::color(Palette::Color::line, this));
}

void HistoryClickRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The click may rebuild the view holding this row: copied first.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick) {
        auto click = onClick;
        click();
        return;
    }
    // Other buttons, releases outside the row, or a row without onClick go to the base handler.
    QWidget::mouseReleaseEvent(event);
}

void HistoryClickRow::contextMenuEvent(QContextMenuEvent* event)
{
    // Without a menu callback the event is taken here and no menu shows.
    if (!menu) return;
    // The menu belongs to the window, not the row, which a redraw may remove.
    QMenu* shown = menu(window());
    // The callback may return null, and then nothing shows.
    if (!shown) return;
    // The menu deletes itself once closed; popup returns at once without waiting.
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(event->globalPos());
}
