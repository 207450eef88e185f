#include "workspace/views/WorkspaceViewParts.h"

#include "kit/KitLabel.h"

namespace WorkspaceViewParts {

KitLabel* text(std::string_view words, Palette::Color ink, const char* objectName, double points, Wrap wrap)
{
    auto* label = new KitLabel(QString::fromUtf8(words), Type::Role::body, ink);
    label->setBaseSize(points, Type::Weight::regular);
    label->setWordWrap(wrap == Wrap::lines);
    label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

void retire(QWidget* part)
{
    if (!part) return;
    part->hide();
    part->setParent(nullptr);
    part->deleteLater();
}

} // namespace WorkspaceViewParts
