// The close-out for review: the outcome list with a read, without one and
// while the read loads; recording; the recap with its ring, the allow offer
// and the detail open; the next-one question and its pickers. Every state
// in every gallery look.
#include "../kit/GalleryPicture.h"
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"
#include "start_closeout/CloseOutFrame.h"
#include "start_closeout/CloseOutModel.h"
#include "start_closeout/CloseOutView.h"
#include "store/FeatureFlags.h"

#include <QAbstractButton>
#include <QApplication>
#include <date/tz.h>

using namespace std::chrono_literals;

namespace {

// Holds a CloseOutModel begun on a fixed session. Its hooks keep only the latest save, read and
// reply callbacks, so each stage can answer them to reach the state it draws.
struct GalleryRig {
    TestMainQueue queue;
    FakeUserDefaults defaults;
    FeatureFlags flags{defaults};
    std::shared_ptr<CloseOutModel> model = std::make_shared<CloseOutModel>(queue, queue.clock(), flags);
    std::function<void(CloseOutRead)> deliver;
    std::function<void(bool)> saved;
    std::function<void(SessionReadReply)> reply;

    GalleryRig()
    {
        // The witness switch is set before begin, because begin reads it; with the switch off the
        // witness is left empty.
        defaults.set("ZelkorWitness", true);
        SessionView::Active s;
        s.sessionId = "s1";
        s.outcome = "Draft the quarterly report";
        s.definitionOfDone = "Sent to Ana with the numbers checked";
        s.minimumProgress = "An outline with the three sections";
        s.witness = "Ana";
        s.plannedMinutes = 45;
        // The session started 52 minutes before the queue's current time.
        s.actualStart = queue.now() - 52min;
        model->begin(s, "2 of 3", std::nullopt, [this](const std::string&, std::function<void(bool)> done) { saved = std::move(done); },
            [this](std::function<void(CloseOutRead)> d) { deliver = std::move(d); },
            [this](const MomentumInput&, const std::optional<std::string>&, const std::optional<SessionReadWire::Candidate>&,
                const std::optional<SessionReadWire::Candidate>&, std::function<void(SessionReadReply)> r) { reply = std::move(r); });
    }

    // The recap has 82% of 48 minutes on the work, split over three subjects totalling 31 + 9 + 4
    // = 44 minutes. Passing withRead false leaves the read empty for the no-read picture. The
    // momentum is computed by Momentum::read from the same input that is stored with it.
    static CloseOutRead galleryRead(bool withRead)
    {
        CloseOutRead r;
        OnContextResult recap;
        recap.pct = 0.82;
        recap.totalMs = 48 * 60000.0;
        recap.activeMs = recap.totalMs;
        recap.judgedMs = 1;
        recap.hasExpected = true;
        recap.hasEffort = true;
        recap.charsAdded = 2480;
        recap.typingMs = 14 * 60000.0;
        OnContextResult::Subject pages{"Pages", 31 * 60000.0, true, false, false, 3, std::string("Quarterly report draft")};
        OnContextResult::Subject sheets{"Numbers", 9 * 60000.0, true, false, false, 2, std::nullopt};
        OnContextResult::Subject news{"news.example.com", 4 * 60000.0, false, true, false, 1, std::nullopt};
        recap.breakdown = {pages, sheets, news};
        r.recap = recap;
        if (withRead) r.read = SessionRead{"meaningful_progress", SessionRead::Confidence::high, {"82% of your time was on the work (Pages, Numbers).",
                                                                                                    "You wrote 2,480 characters, mostly in Quarterly report draft."}};
        MomentumInput in;
        in.onContextPct = 0.82;
        // Momentum uses the session's 52 active minutes, not the recap's 48.
        in.activeMs = 52 * 60000.0;
        in.plannedMinutes = 45;
        in.concluded = true;
        r.momentumInput = in;
        r.momentum = Momentum::read(in);
        return r;
    }

    // The order matters. The reply hook is only called after the save succeeds with a read already
    // delivered, so reply is empty before that, and calling an empty std::function throws.
    void toRecap()
    {
        deliver(galleryRead(true));
        model->cursor = "meaningful_progress";
        model->choose("meaningful_progress");
        saved(true);
        reply(SessionReadReply{"You stayed with the report for most of the hour, and came back fast each time.", "2 items from today's list could still take one of the 3 open slots.",
            AllowOffer{"Numbers", "writing", "judged", 9}});
    }
};

// Each picture gets a fresh rig, drawn at CloseOutFrame's width for the look's factor. `after` is
// handed to galleryPicture along with the view.
bool drawCloseOut(const QString& folder, const GalleryLook& look, const char* name, const std::function<void(GalleryRig&)>& set,
    const std::function<void(QWidget*)>& after = {})
{
    GalleryRig rig;
    set(rig);
    return galleryPicture(folder, look, QStringLiteral("closeout-%1").arg(QString::fromLatin1(name)), QSize(CloseOutFrame::width(look.factor), 0),
        [&] { return new CloseOutView(rig.model, false, {{}, [] { return std::optional<int>(1000); }, [&] { return rig.queue.now(); }}); }, after);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto folder = galleryFolder(argc, argv);
    if (!folder) return 2;
    bool ok = true;
    for (const auto& look : kGalleryLooks) {
        ok &= drawCloseOut(*folder, look, "pick-read", [](GalleryRig& r) { r.deliver(GalleryRig::galleryRead(true)); });
        ok &= drawCloseOut(*folder, look, "pick-no-read", [](GalleryRig& r) { r.deliver(GalleryRig::galleryRead(false)); });
        // The read is never delivered, so the list stays in its loading state.
        ok &= drawCloseOut(*folder, look, "pick-loading", [](GalleryRig&) {});
        ok &= drawCloseOut(*folder, look, "saving", [](GalleryRig& r) {
            r.deliver(GalleryRig::galleryRead(true));
            // A choice whose save is never answered keeps the model saving.
            r.model->choose("small_progress");
        });
        ok &= drawCloseOut(*folder, look, "save-failed", [](GalleryRig& r) {
            r.deliver(GalleryRig::galleryRead(true));
            r.model->cursor = "completed";
            r.model->choose("completed");
            // A failed save returns to the pick phase with the save-failed error line.
            r.saved(false);
        });
        // The after step clicks every button whose name or text is the detail button's label, then
        // the button named "allowBox", so the recap is drawn with the detail open and the offer
        // ticked.
        ok &= drawCloseOut(*folder, look, "recap", [](GalleryRig& r) { r.toRecap(); }, [](QWidget* view) {
            for (auto* button : view->findChildren<QAbstractButton*>()) {
                if (button->accessibleName() == QStringLiteral("What Zelkor saw") || button->text() == QStringLiteral("What Zelkor saw")) button->click();
            }
            if (auto* box = view->findChild<QAbstractButton*>(QStringLiteral("allowBox"))) box->click();
        });
        ok &= drawCloseOut(*folder, look, "next-one", [](GalleryRig& r) {
            CloseOutModel::Guided guided;
            guided.recapHint = true;
            // The next-one offer is set 24 h ahead in UTC before toRecap, with the recap hint
            // turned on.
            guided.nextOne = CloseOutModel::NextOneOffer{r.queue.now() + 24h, "Tomorrow", "9:30", date::locate_zone("UTC")};
            r.model->applyGuided(guided);
            r.toRecap();
        });
        ok &= drawCloseOut(*folder, look, "next-one-picking", [](GalleryRig& r) {
            CloseOutModel::Guided guided;
            guided.nextOne = CloseOutModel::NextOneOffer{r.queue.now() + 24h, "Tomorrow", "9:30", date::locate_zone("UTC")};
            r.model->applyGuided(guided);
            r.toRecap();
            // A same-day time an hour in the past is a pick that askMeThen refuses, so the pickers
            // are drawn holding a time that has already passed.
            r.model->setPickingNext();
            r.model->setPickTomorrow(false);
            r.model->setPickTime(r.queue.now() - 1h);
        });
    }
    return ok ? 0 : 1;
}
