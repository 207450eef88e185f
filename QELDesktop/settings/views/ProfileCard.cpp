/*
 * Builds and drives the profile sheet. The constructor lays out the photo row, the name and "what
 * you do" fields, an error line and a footer, then calls render and subscribes it to model
 * changes. render is the single place that turns model data and the card's flags into what is
 * visible, and every load, save, upload and sign-out answer updates those flags and calls render.
 * Answers to the card arrive through lifetime_ guards, so they do nothing once the card is
 * destroyed. The timers that clear "Saved" are kept in resets_ and end with the card.
 */
#include "settings/views/ProfileCard.h"

#include "kit/Avatar.h"
#include "kit/AvatarPicker.h"
#include "kit/Copy.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/PillButton.h"
#include "kit/Symbol.h"
#include "panel/PanelModel.h"
#include "settings/views/PaneField.h"
#include "settings/views/SettingsBlocks.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using Palette::Color;

namespace {

// Surrounding whitespace is dropped, so a name of only spaces counts as empty.
std::string profileTrimmed(const QString& text) { return text.trimmed().toStdString(); }

// Returns no image both when no bytes are stored and when Qt cannot decode the bytes, so render
// treats both cases as "no photo".
std::optional<QImage> profileImage(const std::optional<std::string>& bytes)
{
    if (!bytes) return std::nullopt;
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()))) return std::nullopt;
    return image;
}

// The round photo button over the avatar's corner.
class ProfilePhotoButton final : public QAbstractButton {
public:
    explicit ProfilePhotoButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(KitStyle::scaled(24, parent), KitStyle::scaled(24, parent));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // While disabled, for example during an upload or when signed out, the whole button is
        // drawn at 45% opacity.
        if (!isEnabled()) painter.setOpacity(0.45);
        // A two-pixel ring in the background colour separates the button from the avatar it
        // overlaps.
        painter.setPen(QPen(KitStyle::color(Color::bg, this), 2));
        painter.setBrush(KitStyle::color(Color::primary, this));
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        const int glyph = KitStyle::scaled(11, this);
        const QImage camera = Symbol::image("camera.fill", glyph, KitStyle::color(Color::onLime, this), Type::Weight::heavy, devicePixelRatioF());
        // The camera glyph is centred: at scale 1, an 11-pixel glyph in a 24-pixel button starts
        // at 6.5 on each axis.
        painter.drawImage(QRectF((width() - glyph) / 2.0, (height() - glyph) / 2.0, glyph, glyph), camera);
    }
};

QWidget* profileBox(Color fill, QWidget* parent)
{
    class Box final : public QWidget {
    public:
        Box(Color fill, QWidget* parent)
            : QWidget(parent)
            , fill_(fill)
        {
        }

    protected:
        // A plain widget that fills itself with a rounded rectangle of radius 10 in the given
        // palette colour, used as the ground of the about block.
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(KitStyle::color(fill_, this));
            painter.drawRoundedRect(rect(), 10, 10);
        }

    private:
        Color fill_;
    };
    return new Box(fill, parent);
}

} // namespace

ProfileCard::ProfileCard(PanelModel& model, SettingsPaneHooks hooks, AvatarPicker& picker, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , hooks_(std::move(hooks))
    , picker_(picker)
    , dismiss_(std::move(dismiss))
{
    setObjectName("profileCard");
    setWindowTitle("Your profile");
    auto* column = SettingsText::sheetColumn(this, 460, 24, 16);
    column->addLayout(SettingsText::sheetHeader("Your profile", PanelModel::appVersion(), this));

    // Photo row.
    auto* photoRow = new QHBoxLayout;
    photoRow->setSpacing(14);
    auto* corner = new QWidget(this);
    const int side = KitStyle::scaled(72, this);
    corner->setFixedSize(side, side);
    // A placeholder avatar with no image and no monogram; the first render replaces it whenever
    // the monogram it computes is not empty.
    avatar_ = new Avatar(std::nullopt, QString(), 72, corner);
    avatar_->setGeometry(0, 0, side, side);
    auto* photo = new ProfilePhotoButton(corner);
    photo->setObjectName("profileCard/photo");
    // Pins the photo button to the avatar's bottom-right corner. At scale 1 that is 72 − 24 = 48
    // on each axis.
    photo->move(side - photo->width(), side - photo->height());
    connect(photo, &QAbstractButton::clicked, this, [this] { pickPhoto(); });
    photoButton_ = photo;
    photoRow->addWidget(corner);
    auto* photoWords = new QVBoxLayout;
    photoWords->setSpacing(4);
    photoTitle_ = new KitLabel(QString(), Type::Role::headline, Color::text, this);
    photoWords->addWidget(photoTitle_);
    auto* stored = new KitLabel("Stored in your own account and shared with your phone. Nothing else can see it.", Type::Role::callout, Color::text3, this);
    stored->setWordWrap(true);
    photoWords->addWidget(stored);
    savingRow_ = new QWidget(this);
    auto* saving = new QHBoxLayout(savingRow_);
    saving->setContentsMargins(0, 0, 0, 0);
    saving->setSpacing(6);
    auto* spinner = new QProgressBar(savingRow_);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(KitStyle::scaled(40, this));
    saving->addWidget(spinner);
    saving->addWidget(new KitLabel("Saving your photo…", Type::Role::callout, Color::text3, savingRow_));
    saving->addStretch(1);
    photoWords->addWidget(savingRow_);
    photoRow->addLayout(photoWords, 1);
    column->addLayout(photoRow);

    // Name block.
    auto* nameBlock = new QVBoxLayout;
    nameBlock->setSpacing(8);
    nameBlock->addWidget(SettingsText::paneLabel("Name", this));
    // Any edit triggers render, so the Save button enables and disables as the trimmed name
    // becomes non-empty or empty.
    nameField_ = new PaneField("What should Zelkor call you?", [this](const QString&) { render(); }, [this] { save(); }, this);
    nameField_->setObjectName("profileCard/name");
    nameField_->setAccessibleName("Name");
    nameBlock->addWidget(nameField_);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    saveButton_ = new PillButton("Save", PillButton::Style::secondary, [this] { save(); }, this);
    saveButton_->setObjectName("profileCard/save");
    saveButton_->setAccessibleName("Save name");
    saveButton_->setFixedWidth(KitStyle::scaled(120, this));
    nameRow->addWidget(saveButton_);
    emailRow_ = new QWidget(this);
    auto* emailLayout = new QHBoxLayout(emailRow_);
    emailLayout->setContentsMargins(0, 0, 0, 0);
    emailLayout->setSpacing(4);
    auto* envelope = new QLabel(emailRow_);
    envelope->setPixmap(QPixmap::fromImage(Symbol::image("envelope", KitStyle::scaled(12, this), KitStyle::color(Color::text4, this))));
    emailLayout->addWidget(envelope);
    email_ = new KitLabel(QString(), Type::Role::callout, Color::text2, emailRow_);
    emailLayout->addWidget(email_);
    nameRow->addWidget(emailRow_);
    nameRow->addStretch(1);
    nameBlock->addLayout(nameRow);
    column->addLayout(nameBlock);

    // About block.
    auto* aboutBox = profileBox(Color::card2, this);
    auto* aboutColumn = new QVBoxLayout(aboutBox);
    aboutColumn->setContentsMargins(12, 12, 12, 12);
    aboutColumn->setSpacing(8);
    aboutColumn->addWidget(new KitLabel("WHAT YOU DO", Type::Role::micro, Color::text3, aboutBox));
    auto* aboutRow = new QHBoxLayout;
    aboutRow->setSpacing(8);
    // This field has no edit hook, since nothing shown depends on its text until it is saved.
    aboutField_ = new PaneField("e.g. Indie iOS developer shipping solo", [](const QString&) {}, [this] { saveAbout(); }, aboutBox);
    aboutField_->setObjectName("profileCard/about");
    aboutField_->setAccessibleName("What you do");
    aboutRow->addWidget(aboutField_, 1);
    saveAboutButton_ = new PillButton("Save", PillButton::Style::secondary, [this] { saveAbout(); }, aboutBox);
    saveAboutButton_->setObjectName("profileCard/saveAbout");
    saveAboutButton_->setAccessibleName("Save what you do");
    saveAboutButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    aboutRow->addWidget(saveAboutButton_);
    aboutColumn->addLayout(aboutRow);
    auto* reads = new KitLabel("Your coach reads this to shape commitments around your actual work. It syncs to your phone.", Type::Role::callout,
        Color::text3, aboutBox);
    reads->setWordWrap(true);
    aboutColumn->addWidget(reads);
    column->addWidget(aboutBox);

    errorLine_ = new KitLabel(QString(), Type::Role::label, Color::dangerInk, this);
    errorLine_->setObjectName("profileCard/error");
    errorLine_->setWordWrap(true);
    column->addWidget(errorLine_);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    auto* signOutButton = new PillButton("Sign out", PillButton::Style::ghost, [this] { signOut(); }, this);
    signOutButton->setObjectName("profileCard/signOut");
    signOutButton->setAccessibleName("Sign out");
    signOutButton->setFixedWidth(KitStyle::scaled(120, this));
    footer->addWidget(signOutButton);
    footer->addStretch(1);
    auto* done = new PillButton("Done", PillButton::Style::secondary, [this] {
        if (dismiss_) dismiss_();
    }, this);
    done->setObjectName("profileCard/done");
    done->setAccessibleName("Done");
    done->setFixedWidth(KitStyle::scaled(96, this));
    footer->addWidget(done);
    column->addLayout(footer);

    // Rendering before subscribing fills every label once, even if the model never signals a
    // change.
    render();
    changed_ = model_.changed.subscribe([this] { render(); });
}

ProfileCard::~ProfileCard() = default;

void ProfileCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Loading is deferred to the first show, and loaded_ makes every later show skip it.
    load();
}

void ProfileCard::keyPressEvent(QKeyEvent* event)
{
    // Return in a field is taken by the field; here it is the default action.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (dismiss_) dismiss_();
        // Escape, Return and Enter all close the card. PaneField consumes Return itself, so here
        // it only arrives when focus is outside the fields.
        return event->accept();
    }
    QWidget::keyPressEvent(event);
}

void ProfileCard::load()
{
    // The account is requested at most once per card, so repeated showings do not overwrite fields
    // the user is editing.
    if (loaded_) return;
    loaded_ = true;
    model_.settings.loadAccount(lifetime_.guard([this](std::optional<std::string> name, std::optional<std::string>) {
        // An answer fills the field only while it is still empty, so text typed before the answer
        // arrives is kept. The second value of the account answer is ignored here.
        if (nameField_->text().isEmpty()) nameField_->setText(QString::fromStdString(name.value_or("")));
        render();
    }));
    model_.settings.loadWorkAbout(lifetime_.guard([this](std::optional<std::string> about, std::optional<std::string> derived) {
        about_ = std::move(about);
        derived_ = std::move(derived);
        // about_ keeps the stored sentence and derived_ becomes the placeholder in render; the
        // field itself is filled only when empty.
        if (aboutField_->text().isEmpty()) aboutField_->setText(QString::fromStdString(about_.value_or("")));
        render();
    }));
}

void ProfileCard::save()
{
    const std::string trimmed = profileTrimmed(nameField_->text());
    // An empty or all-space name sends nothing; render has already disabled the Save button in
    // that case.
    if (trimmed.empty()) return;
    // Only this inner step is guarded, so it does nothing once the card is destroyed.
    auto shown = lifetime_.guard([this](bool ok) {
        saved_ = ok;
        render();
        if (!ok) return;
        // The timer is ours: destroying the card cancels it.
        if (hooks_.queue) resets_.push_back(hooks_.queue->after(kSavedFor, [this] {
            saved_ = false;
            render();
        }));
    });
    // The name reaches the model even when the card is gone.
    model_.settings.saveDisplayName(trimmed, [&model = model_, trimmed, shown](bool ok) mutable {
        if (ok) model.setDisplayName(trimmed);
        shown(ok);
    });
}

void ProfileCard::saveAbout()
{
    const std::string trimmed = profileTrimmed(aboutField_->text());
    // Unlike save, an empty sentence is sent, and on success it clears about_ to no value.
    model_.settings.saveWorkAbout(trimmed, lifetime_.guard([this, trimmed](bool ok) {
        aboutSaved_ = ok;
        if (ok) about_ = trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed);
        render();
        // The timer is ours: destroying the card cancels it.
        if (hooks_.queue) resets_.push_back(hooks_.queue->after(kSavedFor, [this] {
            aboutSaved_ = false;
            render();
        }));
    }));
}

void ProfileCard::pickPhoto()
{
    picker_.pick(this, lifetime_.guard([this](std::optional<QImage> image) {
        if (!image) return; // cancelled or unreadable: silent
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The picked image is re-encoded as PNG before uploading; if encoding fails, nothing is
        // uploaded and no message is shown.
        if (!image->save(&buffer, "PNG")) return;
        uploading_ = true;
        // Setting the uploading flag and clearing the previous error before the request means
        // render disables the photo button and shows the saving row at once.
        error_.reset();
        render();
        // The model reports failure as an error string, or as no value on success; either way the
        // uploading flag clears and the error line follows.
        model_.setAvatar(bytes.toStdString(), lifetime_.guard([this](std::optional<std::string> error) {
            uploading_ = false;
            error_ = std::move(error);
            render();
        }));
    }));
}

void ProfileCard::signOut()
{
    hooks_.confirm("Sign out of Zelkor?", "This Mac stops detecting apps and stops protecting sessions. Your commitments and history stay on your account.",
        "Sign out", true, lifetime_.guard([this](bool confirmed) {
            if (!confirmed) return;
            // The action is copied before dismiss runs, because dismiss may destroy the card, and
            // reaching model_ through a destroyed card would no longer be possible.
            auto toggle = model_.actions.toggleAuth;
            if (dismiss_) dismiss_(); // may close the card
            if (toggle) toggle();
        }));
}

void ProfileCard::render()
{
    const auto image = profileImage(model_.avatar());
    const auto status = model_.status();
    // The current avatar gets the image directly; a changed monogram needs a new Avatar below.
    avatar_->setImage(image);
    // The monogram follows the name.
    const QString monogram = QString::fromStdString(Copy::monogram(model_.displayName(), status.email));
    // The monogram is stored as a property on each replacement avatar and compared here, so a new
    // avatar is built only when the name or email changes what it shows.
    if (avatar_->property("monogram").toString() != monogram) {
        auto* fresh = new Avatar(image, monogram, 72, avatar_->parentWidget());
        fresh->setGeometry(avatar_->geometry());
        fresh->setProperty("monogram", monogram);
        fresh->show();
        // Lowering the new avatar keeps the photo button, a sibling in the same corner widget,
        // drawn above it.
        fresh->lower();
        avatar_->deleteLater();
        avatar_ = fresh;
    }
    const QString photoWord = image ? "Change photo" : "Add a photo";
    photoTitle_->setText(photoWord);
    photoButton_->setToolTip(photoWord);
    photoButton_->setAccessibleName(photoWord);
    // The photo can be changed only while signed in and when no upload is running.
    photoButton_->setEnabled(!uploading_ && status.signedIn);
    savingRow_->setVisible(uploading_);
    saveButton_->setText(saved_ ? "Saved" : "Save");
    saveButton_->setEnabled(!nameField_->text().trimmed().isEmpty());
    emailRow_->setVisible(!status.email.empty());
    email_->setText(QString::fromStdString(status.email));
    // A sentence the model derived from the account stands in as the placeholder; without one, the
    // stock example is shown.
    aboutField_->setPlaceholderText(derived_ ? QString::fromStdString(*derived_) : QString("e.g. Indie iOS developer shipping solo"));
    saveAboutButton_->setText(aboutSaved_ ? "Saved" : "Save");
    errorLine_->setText(error_ ? QString::fromStdString(*error_) : QString());
    // The error line takes up no space when there is no error.
    errorLine_->setVisible(error_.has_value());
}
