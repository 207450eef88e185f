#pragma once

#include "kit/FieldRowFrames.h"
#include "onboarding/screens/FieldGlossary.h"
#include "platform/Clock.h"
#include "platform/TimerHandle.h"

#include <QPointer>
#include <QWidget>
#include <map>
#include <optional>
#include <vector>

class MainQueue;
class MarginNotes;
class QGraphicsOpacityEffect;

// The first proposed commitment with what its fields mean. With one card,
// some rows and room for both, the card sits on the left and each meaning
// is a margin note level with the card row it explains (the card marks its
// rows through `FieldRowFrames`); the notes come in one by one while a
// soft highlight walks down the rows, then the closing hint. Otherwise the
// card, a glossary of the same rows (while active) and the actions stand
// in one column.
//
// The reveal begins once the layout is on screen and active, at most once.
// Its steps and the highlight's clearing are timers the layout holds: they
// end with it. Main thread.
class FirstCommitLayout final : public QWidget {
    Q_OBJECT
public:
    using Row = FieldGlossary::Row;

    struct Fields {
        std::vector<Row> rows;
        QString hint;
        int cards = 1;
    };

    // Sizes in points at a text-size factor.
    struct Arrangement {
        bool twoColumns = false;
        int gap = 0;         // between card and notes
        int cardColumn = 0;  // two columns: the card's width
        int notesColumn = 0; // two columns: the notes' width
        int stackMax = 0;    // stacked: the widest the column may be
        bool operator==(const Arrangement&) const = default;
    };
    static Arrangement arrange(std::size_t rows, int cards, double width, double factor);

    static constexpr Seconds kFirstStage{0.4};
    static constexpr Seconds kStageStep{0.45};
    static constexpr Seconds kLitFor{0.9};
    static constexpr int kColumnSpacing = 14;
    static constexpr int kNotesGap = 6;
    static constexpr int kHintSpacing = 16;
    static constexpr double kNoteDrop = 2; // a note sits this far below its row's top
    // When stage `c` (from 1) arrives after the reveal begins.
    static Seconds stageAt(int c) { return kFirstStage + kStageStep * (c - 1); }

    FirstCommitLayout(Fields fields, QWidget* card, QWidget* actions, MainQueue& queue, QWidget* parent = nullptr);
    ~FirstCommitLayout() override;

    void setActive(bool active);
    bool active() const { return active_; }

    bool twoColumns() const;
    int stage() const { return stage_; }
    const std::optional<QString>& lit() const { return lit_; }
    bool started() const { return started_; }
    const FieldRowFrames::Frames& rowFrames() const { return rowFrames_; }
    // Whether the first row labelled `label` has its stage yet.
    bool arrived(const QString& label) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    int place(int width, bool apply) const;
    void relayout();
    void begin(bool active);
    void step(int stage);
    void scheduleFrames();
    void refreshFrames();
    void syncNotes();
    void syncReveal(bool animate);
    void syncHighlights(bool animate);

    Fields fields_;
    MainQueue& queue_;
    QWidget* cardHost_;
    QWidget* card_;
    QWidget* actions_;
    MarginNotes* notes_;
    std::map<QString, QWidget*> noteByLabel_;
    std::map<QString, QWidget*> highlightByLabel_;
    QWidget* hint_;
    FieldGlossary* glossary_ = nullptr;
    QGraphicsOpacityEffect* glossaryFade_ = nullptr;

    bool active_ = false;
    bool shownOnce_ = false;
    bool framesDue_ = false;
    FieldRowFrames::Frames rowFrames_;
    int stage_ = 0;
    std::optional<QString> lit_;
    bool started_ = false;
    // Last: they end before anything their work touches.
    std::vector<TimerHandle> stageTimers_;
    std::vector<TimerHandle> clearTimers_;
};
