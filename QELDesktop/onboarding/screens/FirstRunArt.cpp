/*
 * Turns a scene, tone and light or dark look into a resource name, then loads that picture from
 * ":/firstrun/" and keeps it in a cache shared by the whole process, keyed by that name.
 */
#include "onboarding/screens/FirstRunArt.h"

#include <QHash>

QString FirstRunArt::rawValue(Scene scene)
{
    switch (scene) {
    case Scene::hello: return QStringLiteral("hello");
    case Scene::mail: return QStringLiteral("mail");
    case Scene::drift: return QStringLiteral("drift");
    case Scene::phoneDown: return QStringLiteral("phone-down");
    case Scene::focus: return QStringLiteral("focus");
    case Scene::blankPageB: return QStringLiteral("blank-page-b");
    case Scene::collectingC: return QStringLiteral("collecting-c");
    case Scene::captureC: return QStringLiteral("capture-c");
    }
    // Reached only for a value outside the listed scenes.
    return {};
}

QString FirstRunArt::resourceName(Scene scene, bool dark, Tone tone)
{
    // The suffixes come in the order tone, then look. For example, phoneDown, muted and light give
    // "phone-down-muted-light".
    return rawValue(scene) + (tone == Tone::olive ? QStringLiteral("-olive") : QStringLiteral("-muted")) + (dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
}

QPixmap FirstRunArt::image(Scene scene, bool dark, Tone tone)
{
    // Only pictures that loaded are kept: a missing one is looked for again.
    static QHash<QString, QPixmap> firstRunArtCache;
    const auto name = resourceName(scene, dark, tone);
    // A cache hit returns the stored pixmap and does not read the resource again.
    if (auto found = firstRunArtCache.constFind(name); found != firstRunArtCache.constEnd()) return *found;
    QPixmap loaded(QStringLiteral(":/firstrun/") + name + QStringLiteral(".png"));
    if (!loaded.isNull()) firstRunArtCache.insert(name, loaded);
    return loaded;
}
