/*
 * Shows the wait overlay: a translucent wash over each screen with a centred card of dots, title
 * and line. liveWaitPlates opens one unmanaged window per screen, each holding a text-sized wait
 * view. It returns a LivePlate per window, and destroying a plate hides and deletes its window.
 * The card sizes itself so its wrapped lines are never cut.
 */
#include "workspace/views/WorkspaceWaitView.h"

#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/TextSized.h"
#include "kit/UnmanagedWindow.h"
#include "onboarding/screens/ThinkingDots.h"

#include <QLabel>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace {

// The card in the middle of the wash.
class WaitCard final : public QWidget {
public:
    explicit WaitCard(WorkspaceWaitOverlay::Kind kind, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("waitCard"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(32, 24, 32, 24);
        column->setSpacing(12);
        auto* dots = new ThinkingDots;
        column->addWidget(dots, 0, Qt::AlignHCenter);
        // The overlay's texts are views, so they are converted with explicit lengths.
        const QString title = QString::fromUtf8(WorkspaceWaitOverlay::title(kind).data(), int(WorkspaceWaitOverlay::title(kind).size()));
        const QString line = QString::fromUtf8(WorkspaceWaitOverlay::kLine.data(), int(WorkspaceWaitOverlay::kLine.size()));
        auto* heading = new KitLabel(title, Type::Role::body, Palette::Color::text);
        heading->setBaseSize(22, Type::Weight::bold);
        heading->setAlignment(Qt::AlignHCenter);
        heading->setWordWrap(true);
        heading->setObjectName(QStringLiteral("title"));
        auto* under = new KitLabel(line, Type::Role::body, Palette::Color::text3);
        under->setBaseSize(13, Type::Weight::regular);
        under->setAlignment(Qt::AlignHCenter);
        under->setWordWrap(true);
        under->setObjectName(QStringLiteral("line"));
        column->addWidget(heading);
        column->addWidget(under);
        setAccessibleName(title + QStringLiteral(" ") + line);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Kept so sizeHint can measure both lines unwrapped.
        lines_ = {heading, under};
    }

    // As wide as its longest line unwrapped, within the screen, and as tall
    // as that width needs: the centred card is laid out at this size, so a
    // wrapped line is never cut.
    QSize sizeHint() const override
    {
        int widest = 0;
        for (const auto* label : lines_) widest = std::max(widest, label->fontMetrics().horizontalAdvance(label->text()) + 1);
        const QMargins margins = layout()->contentsMargins();
        int width = widest + margins.left() + margins.right();
        // Keeps 48 pixels of the parent free: a 900-pixel line in a 600-pixel-wide parent gives a
        // 552-pixel card.
        if (const auto* screen = parentWidget(); screen && screen->width() > 0) width = std::min(width, screen->width() - 48);
        return {width, layout()->totalHeightForWidth(width)};
    }
    // The minimum equals the hint, so the layout never squeezes the card below what its wrapped
    // lines need.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Inset by half a pixel so the hairline border falls on whole pixels.
        KitStyle::paintSheetSurface(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, KitStyle::color(Palette::Color::card, this),
            KitStyle::color(Palette::Color::hair, this));
    }

private:
    std::array<const QLabel*, 2> lines_{};
};

// Owns one overlay window. Destroying the plate hides the window and deletes it later.
class LivePlate final : public WorkspaceWaitOverlay::Plate {
public:
    explicit LivePlate(QWidget* window) : window_(window) {}
    ~LivePlate() override
    {
        window_->hide();
        window_->deleteLater();
    }
    bool visible() const override { return window_->isVisible(); }

private:
    QWidget* window_;
};

} // namespace

WorkspaceWaitView::WorkspaceWaitView(WorkspaceWaitOverlay::Kind kind, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("workspaceWait"));
    auto* centre = new QVBoxLayout(this);
    centre->addStretch(1);
    centre->addWidget(new WaitCard(kind, this), 0, Qt::AlignCenter);
    centre->addStretch(1);
}

void WorkspaceWaitView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor wash = KitStyle::color(Palette::Color::bg, this);
    // A 0.62 alpha lets the screen show through the wash.
    wash.setAlphaF(0.62);
    painter.fillRect(rect(), wash);
}

// Each call opens windows for the screens present at that moment, in the order Qt lists them.
WorkspaceWaitOverlay::PutUp liveWaitPlates(TextScale& scale, Appearance& appearance)
{
    return [&scale, &appearance](WorkspaceWaitOverlay::Kind kind) {
        std::vector<std::unique_ptr<WorkspaceWaitOverlay::Plate>> plates;
        for (QScreen* screen : QGuiApplication::screens()) {
            auto* window = new UnmanagedWindow(QStringLiteral("waitPlate"), UnmanagedWindow::Focus::never, UnmanagedWindow::Ground::translucent);
            auto* layout = new QVBoxLayout(window);
            layout->setContentsMargins(0, 0, 0, 0);
            // TextSized is given a factory rather than a built view.
            layout->addWidget(new TextSized(scale, appearance, [kind] { return new WorkspaceWaitView(kind); }));
            window->setGeometry(screen->geometry());
            window->show();
            window->raise();
            plates.push_back(std::make_unique<LivePlate>(window));
        }
        return plates;
    };
}
