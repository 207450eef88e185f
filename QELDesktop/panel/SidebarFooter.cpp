/*
 * Builds and refreshes the sidebar's bottom block from the panel model: a status block (dot,
 * badge, headline, Offline mark), the update, Help and Settings rows, a divider and the account
 * row. The constructor lays these widgets out once, subscribes to the model's change signal and
 * calls render. render copies every shown value from the model into the widgets and decodes the
 * avatar picture only when its source bytes differ from the last ones. fitLines rewraps the stored
 * badge and headline texts to the current width; render and resizeEvent both call it, so
 * badgeText_ and headlineText_ must be set before it runs. paintEvent draws the Offline capsule
 * and the inset divider line under the child widgets.
 */
#include "panel/SidebarFooter.h"

#include "flip_timer/StatusDot.h"
#include "kit/AvatarImageReader.h"
#include "kit/Copy.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "panel/PanelModel.h"
#include "panel/SidebarAccountRow.h"
#include "panel/SidebarFooterRow.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using Palette::Color;

namespace {

// Horizontal padding of the status block; the footer rows and the account row use the same 16.
constexpr int kFooterPadX = 16;
// Vertical padding above and below the status block.
constexpr int kFooterPadY = 8;
// The dot's box holds its halo, which reaches this far past the dot.
constexpr int kDotHaloReach = 6;
// The divider line stops this far short of each side of the footer.
constexpr int kDividerInset = 12;
// Most lines the badge and the headline wrap to before the rest is cut.
constexpr int kFooterStatusLines = 2;

QString footerText(const std::string& text) { return QString::fromStdString(text); }

// A tooltip always renders as rich text when it looks like markup: the
// escaped text inside an explicit rich-text wrapper shows exactly as written.
QString footerPlainTip(const std::string& text)
{
    // An empty detail yields an empty tooltip, so no tooltip shows, instead of an empty wrapper.
    if (text.empty()) return {};
    return QStringLiteral("<qt>") + QString::fromStdString(text).toHtmlEscaped() + QStringLiteral("</qt>");
}

// Strips leading and trailing ASCII whitespace. For "  Ann " first is 2 and last is 4, so
// substr(2, 3) gives "Ann".
std::string footerTrimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\n\r\v\f");
    // Empty or all-whitespace text has no non-space character and comes back empty.
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\n\r\v\f");
    return text.substr(first, last - first + 1);
}

} // namespace

std::string SidebarFooter::accountLine(const std::optional<std::string>& displayName, const std::string& email)
{
    if (displayName) {
        auto name = footerTrimmed(*displayName);
        if (!name.empty()) return name;
    }
    if (!email.empty()) return email;
    return "Signed in";
}

SidebarFooter::SidebarFooter(PanelModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setObjectName("sidebarFooter");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* status = new QWidget(this);
    status->setObjectName("statusBlock");
    auto* block = new QVBoxLayout(status);
    // The left margin gives back the halo reach, so the dot itself, not its larger box, starts 16
    // from the edge; the headline and Offline lines add kDotHaloReach as their own margin to line
    // up with it.
    block->setContentsMargins(kFooterPadX - kDotHaloReach, kFooterPadY, kFooterPadX, kFooterPadY);
    block->setSpacing(2);
    auto* first = new QHBoxLayout;
    first->setSpacing(0);
    dot_ = new StatusDot(Qt::gray, false, status);
    dot_->setObjectName("statusDot");
    badge_ = new KitLabel(QString(), Type::Role::micro, Color::text3, status);
    badge_->setObjectName("statusBadge");
    badge_->setRole(Type::Role::micro, std::nullopt, 0.6);
    // Ignored width keeps a long badge from widening the footer; fitLines wraps the text to the
    // width the footer has.
    badge_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    first->addWidget(dot_, 0, Qt::AlignVCenter);
    // Stretch 1 lets the badge take all the row the dot leaves.
    first->addWidget(badge_, 1, Qt::AlignVCenter);
    block->addLayout(first);
    headline_ = new KitLabel(QString(), Type::Role::callout, Color::text3, status);
    headline_->setObjectName("statusHeadline");
    headline_->setRole(Type::Role::callout, Type::Weight::regular, 0.0);
    // Same as the badge: the text never sets the footer's width.
    headline_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    headline_->setContentsMargins(kDotHaloReach, 0, 0, 0);
    // The headline and badge are described by their role, so assistive
    // tools (and the end-to-end tests) tell them from other text.
    headline_->setAccessibleDescription(QStringLiteral("status headline"));
    badge_->setAccessibleDescription(QStringLiteral("status badge"));
    block->addWidget(headline_);
    auto* offlineLine = new QHBoxLayout;
    offlineLine->setContentsMargins(kDotHaloReach, 0, 0, 0);
    offline_ = new KitLabel(tr("Offline"), Type::Role::micro, Color::overInk, status);
    offline_->setObjectName("offlineMark");
    offline_->setRole(Type::Role::micro, std::nullopt, 0.6);
    // These margins are the padding inside the capsule paintEvent fills behind the label.
    offline_->setContentsMargins(6, 2, 6, 2);
    offline_->setToolTip(QString::fromLatin1(kOfflineHelp));
    offlineLine->addWidget(offline_);
    offlineLine->addStretch(1);
    block->addLayout(offlineLine);
    column->addWidget(status);

    // Created with no text; render sets its text, symbol, help and visibility on every change.
    update_ = new SidebarFooterRow("arrow.down.circle", QString(), [this] { model_.pressUpdateRow(); }, this);
    update_->setObjectName("updateRow");
    help_ = new SidebarFooterRow("questionmark.circle", footerText(std::string(Copy::helpTitle)), [this] { model_.setShowingHelp(true); }, this);
    help_->setObjectName("helpRow");
    help_->setToolTip(footerText(std::string(Copy::helpTitle)));
    settings_ = new SidebarFooterRow("gearshape", footerText(std::string(Copy::settingsIndexTitle)),
        [this] { model_.setSection(PanelModel::Section::settings); }, this);
    settings_->setObjectName("settingsRow");
    settings_->setToolTip(footerText(std::string(Copy::settingsIndexTitle)));
    column->addWidget(update_);
    column->addWidget(help_);
    column->addWidget(settings_);
    // An empty one-pixel widget; paintEvent reads its geometry to place the line, so the layout
    // decides where the divider falls.
    divider_ = new QWidget(this);
    divider_->setFixedHeight(1);
    column->addWidget(divider_);
    account_ = new SidebarAccountRow([this] { model_.setShowingProfile(true); }, this);
    account_->setObjectName("accountRow");
    account_->setToolTip(footerText(std::string(Copy::accountViewProfile)));
    column->addWidget(account_);
    column->addSpacing(6);

    // The subscription lives in changed_, so it ends when the footer is destroyed.
    changed_ = model_.changed.subscribe([this] { render(); });
    // First fill, so the footer shows the model's state before any change arrives.
    render();
}

void SidebarFooter::render()
{
    // Held by reference for the session and e-mail reads below.
    const auto& status = model_.status();
    const auto badge = model_.badge();
    dot_->setColor(KitStyle::color(badge.color, this));
    // The dot is animated only in the drifting mood.
    dot_->setLive(model_.mood() == PanelModel::Mood::drifting);
    badgeText_ = footerText(badge.label);
    headlineText_ = footerText(model_.headline());
    headline_->setToolTip(footerPlainTip(model_.detail()));
    // The Offline mark and its capsule show only while the model is offline.
    offline_->setVisible(!model_.online());

    // The state gets the update phase and whether a session is active; an empty result hides the
    // row.
    const auto row = UpdateRow::state(model_.updatePhase(), status.session.active.has_value());
    update_->setVisible(row.has_value());
    if (row) {
        // The restart kind picks the circular-arrow symbol and the restart help; any other kind
        // gets the download symbol and help.
        const bool restart = row->kind == UpdateRow::Kind::restart;
        const QString label = footerText(row->label());
        update_->setText(label);
        update_->setSymbol(restart ? "arrow.clockwise.circle" : "arrow.down.circle");
        update_->setAccessibleName(label);
        update_->setAccessibleDescription(QString::fromLatin1(restart ? kRestartHelp : kDownloadHelp));
        update_->setToolTip(QString::fromLatin1(restart ? kRestartHelp : kDownloadHelp));
    }
    settings_->setInk(model_.section() == PanelModel::Section::settings ? Color::text : Color::text3);

    // Decoding a picture is costly: only a new one is decoded.
    if (model_.avatar() != decodedFrom_) {
        // The source bytes are recorded before decoding, so the same bytes are not decoded again
        // on the next render.
        decodedFrom_ = model_.avatar();
        // The old picture is dropped first, so a cleared avatar leaves the row with only its
        // monogram.
        picture_.reset();
        if (decodedFrom_) picture_ = AvatarImageReader::decode(QByteArray::fromStdString(*decodedFrom_));
    }
    // The monogram is passed along with the picture, so the row has something to draw when there
    // is no picture.
    account_->setAccount(footerText(accountLine(model_.displayName(), status.email)),
        footerText(Copy::monogram(model_.displayName(), status.email)), picture_);
    // Runs last, after badgeText_ and headlineText_ hold the new texts.
    fitLines();
}

void SidebarFooter::fitLines()
{
    // Both lines wrap to two lines at most, the second cut with an ellipsis,
    // and keep the height they need.
    const auto fit = [](KitLabel* label, const QString& text, int width) {
        // Before the first layout the width can be zero or less; the raw text is then set
        // unwrapped and the next resize rewraps it.
        const QString shown = width > 0 ? KitStyle::wrap(text, label->font(), width, kFooterStatusLines).join('\n') : text;
        label->setText(shown);
        // The accessible name keeps the whole text even when the shown one is cut.
        label->setAccessibleName(text);
    };
    // The room inside the 16-point side pads: a 240-wide footer leaves 208 for the headline.
    const int width = this->width() - 2 * kFooterPadX;
    // The badge shares its line with the dot, so it loses the dot's diameter and halo reach as
    // well.
    fit(badge_, badgeText_, width - StatusDot::kDiameter - kDotHaloReach);
    fit(headline_, headlineText_, width);
}

void SidebarFooter::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first, then the texts are rewrapped to the new width.
    QWidget::resizeEvent(event);
    fitLines();
}

void SidebarFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (offline_->isVisible()) {
        // The Offline label sits inside the status block, so its origin is mapped into footer
        // coordinates before the capsule is drawn there.
        const QRect mark(offline_->mapTo(this, QPoint(0, 0)), offline_->size());
        painter.setPen(Qt::NoPen);
        painter.setBrush(KitStyle::color(Color::overInk, this, 0.14));
        painter.drawPath(KitStyle::capsule(mark));
    }
    // The divider widget's rectangle, pulled in by 12 on each side.
    const QRect line = divider_->geometry().adjusted(kDividerInset, 0, -kDividerInset, 0);
    painter.fillRect(line, KitStyle::color(Color::line, this));
    // The hair colour is painted over the line colour in the same rectangle.
    painter.fillRect(line, KitStyle::color(Color::hair, this));
}
