#pragma once

#include "workspace/model/WorkspaceResourceState.h"

#include <QWidget>
#include <optional>

class KitLabel;

// The dot and status words at the end of a start sheet row: an over-tinted
// dot for a row that needs a fix, a grey one for what opens in the browser,
// the accent for a ready app, none for a removed row. Never shrinks; read
// as one element. Main thread.
class ReadinessMark final : public QWidget {
    Q_OBJECT
public:
    enum class Dot { none, over, browser, accent };

    ReadinessMark(const WorkspaceResourceState& state, bool fromWork, QWidget* parent = nullptr);

    static Dot dotFor(const WorkspaceResourceState& state);
    Dot dot() const { return dot_; }
    std::optional<QString> label() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Dot dot_;
    KitLabel* label_ = nullptr;
};
