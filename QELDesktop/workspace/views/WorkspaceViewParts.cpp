/*
 * Small helpers the workspace views share: a text label, a margin-free column, and retiring a
 * widget that is being rebuilt.
 */
#include "workspace/views/WorkspaceViewParts.h"

#include "kit/KitLabel.h"

#include <QVBoxLayout>

namespace WorkspaceViewParts {

KitLabel* text(std::string_view words, Palette::Color ink, const char* objectName, double points, Wrap wrap)
{
    auto* label = new KitLabel(QString::fromUtf8(words), Type::Role::body, ink);
    label->setBaseSize(points, Type::Weight::regular);
    label->setWordWrap(wrap == Wrap::lines);
    label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

// Stores the new widget in `part` and returns its layout, so the caller holds both.
QVBoxLayout* column(QWidget*& part, int spacing, const char* objectName)
{
    part = new QWidget;
    if (objectName) part->setObjectName(QString::fromLatin1(objectName));
    auto* layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

void retire(QWidget* part)
{
    if (!part) return;
    // It is hidden and unparented at once, so it leaves the layout now, while deletion waits.
    part->hide();
    part->setParent(nullptr);
    part->deleteLater();
}

} // namespace WorkspaceViewParts
