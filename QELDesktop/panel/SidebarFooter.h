#pragma once

#include "platform/Signal.h"

#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>

class KitLabel;
class PanelModel;
class SidebarAccountRow;
class SidebarFooterRow;
class StatusDot;

// The bottom block of the sidebar: what the program is doing now (a dot,
// the status badge, the headline with the detail as its tooltip, an
// Offline mark), the update row when one is waiting and no session is
// live, Help, Settings and the account. A pure view of the panel model:
// it sets `showingHelp`, `section` or `showingProfile`, or presses the
// update row, and keeps no state but the last decoded picture. Every
// outside text is plain. Main thread; the subscription ends with it.
class SidebarFooter final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kOfflineHelp = "No connection. Your sessions and drifts are saved on this Mac and go up when you are back.";
    static constexpr const char* kRestartHelp = "The new version is downloaded. Zelkor closes, installs it and opens again.";
    static constexpr const char* kDownloadHelp = "A newer version of Zelkor is published. Opens the download page.";

    explicit SidebarFooter(PanelModel& model, QWidget* parent = nullptr);

    // The account row's text: the trimmed display name when one is left,
    // else the e-mail, else "Signed in".
    static std::string accountLine(const std::optional<std::string>& displayName, const std::string& email);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void fitLines();

    PanelModel& model_;
    StatusDot* dot_ = nullptr;
    KitLabel* badge_ = nullptr;
    KitLabel* headline_ = nullptr;
    KitLabel* offline_ = nullptr;
    SidebarFooterRow* update_ = nullptr;
    SidebarFooterRow* help_ = nullptr;
    SidebarFooterRow* settings_ = nullptr;
    QWidget* divider_ = nullptr;
    SidebarAccountRow* account_ = nullptr;
    QString badgeText_;
    QString headlineText_;
    std::optional<std::string> decodedFrom_;
    std::optional<QImage> picture_;
    Subscription changed_;
};
