/*
 * Hosts one content widget made by a callback and keeps it in step with two shared settings. A
 * text-scale change throws the content away and builds it anew. A look change rewrites this
 * widget's palette and refreshes the kit styling of everything below. Descendants reach their
 * root, and its factor, look and motion setting, through of().
 */
#include "kit/TextSized.h"

#include "kit/Appearance.h"
#include "kit/KitStyle.h"
#include "kit/TextScale.h"

#include <QVBoxLayout>

TextSized::TextSized(TextScale& scale, Appearance& appearance, Build build, QWidget* parent)
    : QWidget(parent)
    , scale_(scale)
    , appearance_(appearance)
    , build_(std::move(build))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    applyLook();
    // The first look and content are made directly here; the subscriptions only cover later
    // changes.
    rebuild();
    // Both subscriptions are members, so they end with this widget.
    scaleSubscription_ = scale_.onChanged([this](double) { rebuild(); });
    lookSubscription_ = appearance_.onChanged([this] {
        applyLook();
        KitStyle::refreshTree(this);
    });
}

TextSized::~TextSized() = default;

double TextSized::factor() const
{
    return scale_.factor();
}

Palette::Look TextSized::look() const
{
    return appearance_.look();
}

bool TextSized::reduceMotion() const
{
    return appearance_.reduceMotion();
}

const TextSized* TextSized::of(const QWidget* widget)
{
    // The walk starts with the widget itself, so a root asked about itself returns itself.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* root = qobject_cast<const TextSized*>(w)) return root;
    }
    return nullptr;
}

void TextSized::applyLook()
{
    // Plain Qt widgets inside (scroll areas, text fields, menus) take their
    // colours from the palette, so it follows the look too.
    const Palette::Look l = look();
    auto c = [&l](Palette::Color name, double opacity = 1.0) { return KitStyle::color(name, l, opacity); };
    QPalette p = palette();
    p.setColor(QPalette::Window, c(Palette::Color::bg));
    p.setColor(QPalette::WindowText, c(Palette::Color::text));
    p.setColor(QPalette::Base, c(Palette::Color::card));
    p.setColor(QPalette::AlternateBase, c(Palette::Color::card2));
    p.setColor(QPalette::Text, c(Palette::Color::text));
    p.setColor(QPalette::PlaceholderText, c(Palette::Color::text4));
    p.setColor(QPalette::Button, c(Palette::Color::card2));
    p.setColor(QPalette::ButtonText, c(Palette::Color::text));
    p.setColor(QPalette::Highlight, c(Palette::Color::accent));
    p.setColor(QPalette::HighlightedText, c(Palette::Color::onAccent));
    p.setColor(QPalette::ToolTipBase, c(Palette::Color::card));
    p.setColor(QPalette::ToolTipText, c(Palette::Color::text));
    p.setColor(QPalette::Mid, c(Palette::Color::line));
    setPalette(p);
}

void TextSized::rebuild()
{
    if (content_) {
        layout()->removeWidget(content_);
        // Deleting the old content destroys all its children, which is why state held in them does
        // not survive a text-size change.
        delete content_;
        content_ = nullptr;
    }
    // With no build callback, or one that returns null, the root is left empty.
    if (!build_) return;
    content_ = build_();
    if (!content_) return;
    content_->setParent(this);
    layout()->addWidget(content_);
    KitStyle::refreshTree(this);
}
