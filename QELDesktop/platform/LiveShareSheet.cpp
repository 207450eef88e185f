/*
 * Puts shared text on the clipboard and returns false whether or not a clipboard was there.
 */
#include "platform/LiveShareSheet.h"

#include <QClipboard>
#include <QGuiApplication>

bool LiveShareSheet::share(const std::string& text)
{
    if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(QString::fromStdString(text), QClipboard::Clipboard);
    return false;
}
