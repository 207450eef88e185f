/*
 * Drives CloseOutView through a real CloseOutModel on a test main queue. The fixture begins the
 * model with session "s1" and two hooks. The save hook records each outcome code and holds back
 * its completion in pendingSave. The read hook holds its callback in deliver. Tests call these two
 * by hand, which decides when the read arrives and whether a save succeeds. text finds a label by
 * object name and returns its text only while the label is visible.
 */
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"
#include "start_closeout/CloseOutModel.h"
#include "start_closeout/CloseOutView.h"
#include "store/FeatureFlags.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class CloseOutViewTest : public ::testing::Test {
protected:
    CloseOutViewTest()
    {
        // Starting at the queue's current time gives the session no elapsed time.
        SessionView::Active s;
        s.sessionId = "s1";
        s.outcome = "Draft";
        s.actualStart = queue.now();
        // done is only stored here, so the view stays in its recording state until a test calls
        // pendingSave.
        model->begin(s, "", std::nullopt, [this](const std::string& code, std::function<void(bool)> done) {
            saves.push_back(code);
            pendingSave = std::move(done);
        }, [this](std::function<void(CloseOutRead)> d) { deliver = std::move(d); }, nullptr);
        // Both callbacks append to one log, so the second test can check the order of the allow
        // answers and the finish.
        model->answerAllow = [this](const std::string&, const std::string&, bool allowed) { log.push_back(allowed ? "allow true" : "allow false"); };
        model->onDone = [this] { log.push_back("done"); };
        // The view is shown so isVisibleTo reflects the real layout.
        view.show();
    }

    QString text(const char* name) const
    {
        // A rebuild leaves the old widgets waiting for deletion under the same object names.
        // Flushing them keeps findChild from returning a stale label.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the widgets a rebuild replaced
        auto* label = view.findChild<QLabel*>(QString::fromLatin1(name));
        // A missing label and a hidden one both give an empty string.
        return label && label->isVisibleTo(&view) ? label->text() : QString();
    }

    TestMainQueue queue;
    FakeUserDefaults defaults;
    FeatureFlags flags{defaults};
    // Declared before view, so it is built first; members are initialized in declaration order and
    // the view takes this model.
    std::shared_ptr<CloseOutModel> model = std::make_shared<CloseOutModel>(queue, queue.clock(), flags);
    std::function<void(CloseOutRead)> deliver;
    std::function<void(bool)> pendingSave;
    std::vector<std::string> saves;
    std::vector<std::string> log;
    CloseOutView view{model, false, {}};
};

} // namespace

// An empty read shows the no-read line. Three Down presses from no choice land on small_progress,
// as the changed hint shows.
TEST_F(CloseOutViewTest, ThreeDownsAndReturnRecordALittle)
{
    EXPECT_EQ(text("readLoading"), "Reading what moved…");
    // A default CloseOutRead carries no read.
    deliver({});
    EXPECT_EQ(text("noRead"), "Too short for Zelkor to read. Your call.");
    EXPECT_EQ(text("keyHint"), "Arrow keys to choose, Return to record.");
    for (int i = 0; i < 3; ++i) QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(text("keyHint"), "Arrow keys to choose. Return records “A little”.");
    // Escape does not clear the choice, since the Return after it still saves small_progress.
    QTest::keyClick(&view, Qt::Key_Escape);
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(saves, std::vector<std::string>{"small_progress"});
    EXPECT_EQ(text("recording"), "Recording…");
    QTest::keyClick(&view, Qt::Key_Up);
    QTest::keyClick(&view, Qt::Key_Return);
    // Up and Return during the pending save neither move the choice nor start a second save.
    EXPECT_EQ(saves.size(), 1u) << "keys while saving do nothing";
    // A failed save shows the error line and leaves the cursor where it was.
    pendingSave(false);
    EXPECT_EQ(text("errorLine"), "That didn’t save. Check your connection and try again.");
    EXPECT_EQ(model->cursor, "small_progress");
}

TEST_F(CloseOutViewTest, TheSuggestedRowCarriesTheBadgeAndTheRecapClosesWithTheOffer)
{
    CloseOutRead r;
    // Medium confidence is worded as "Reasonably sure." on the suggested row only.
    r.read = SessionRead{"small_progress", SessionRead::Confidence::medium, {"One line."}};
    deliver(r);
    auto* row = view.findChild<QAbstractButton*>("outcome_small_progress");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isChecked());
    EXPECT_NE(row->findChild<QLabel*>("readBadge"), nullptr);
    EXPECT_EQ(view.findChild<QAbstractButton*>("outcome_completed")->findChild<QLabel*>("readBadge"), nullptr);
    EXPECT_EQ(text("confidence"), "Reasonably sure.");

    // Clicking a row records at once; completing that save moves the view to the recap with its
    // eyebrow.
    view.findChild<QAbstractButton*>("outcome_completed")->click();
    pendingSave(true);
    EXPECT_EQ(text("eyebrow"), "Commitment kept");
    // The offer appears only once the model's changed() notification goes out.
    model->allowOffer = AllowOffer{"Figma", "design", "observed", 12};
    model->changed().notify();
    auto* box = view.findChild<QCheckBox*>("allowBox");
    ASSERT_NE(box, nullptr);
    box->click();
    EXPECT_EQ(text("allowNoted"), "Noted. It counts as that kind of work, and stays open during it.");
    // The second click unticks the box, which is logged as allow false before Return finishes.
    view.findChild<QCheckBox*>("allowBox")->click();
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(log, (std::vector<std::string>{"allow true", "allow false", "done"}));
}
