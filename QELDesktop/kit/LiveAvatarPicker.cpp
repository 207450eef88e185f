/*
 * Opens a non-blocking file dialog limited to the image MIME types Qt's image reader lists, and
 * reports once through `done`. On a chosen file it passes the image `AvatarImageReader` reads, and
 * on cancel it passes `std::nullopt`. The dialog deletes itself when it closes.
 */
#include "kit/LiveAvatarPicker.h"

#include "kit/AvatarImageReader.h"

#include <QFileDialog>
#include <QImageReader>
#include <memory>

void LiveAvatarPicker::pick(QWidget* parent, Done done)
{
    auto* dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowTitle(QStringLiteral("Pick a picture for your Zelkor profile."));
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    QStringList types;
    for (const auto& type : QImageReader::supportedMimeTypes()) types << QString::fromLatin1(type);
    dialog->setMimeTypeFilters(types);
    dialog->setWindowModality(Qt::WindowModal);

    // Shared by both endings, so `done` runs exactly once.
    auto once = std::make_shared<Done>(std::move(done));
    auto finish = [once](std::optional<QImage> image) {
        if (!*once) return;
        // The callback is moved out and the slot emptied before it runs, so a later `finish` call,
        // even one made from inside the callback, finds nothing and returns.
        auto call = std::move(*once);
        *once = nullptr;
        call(std::move(image));
    };
    // The dialog is the context object, so both handlers are disconnected when the dialog is
    // deleted on close.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [finish](const QString& path) { finish(AvatarImageReader::read(path)); });
    QObject::connect(dialog, &QDialog::rejected, dialog, [finish] { finish(std::nullopt); });
    // `open` returns at once; the result arrives only through the two signals above.
    dialog->open();
}
