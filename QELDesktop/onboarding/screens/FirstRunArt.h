#pragma once

#include <QPixmap>
#include <QString>

// The first-run illustrations, by scene, tone and light or dark, loaded
// from the program's resources and kept once loaded. A picture that is
// not there loads as nothing, and its view draws nothing. Main thread.
namespace FirstRunArt {

enum class Scene { hello, mail, drift, phoneDown, focus, blankPageB, collectingC, captureC };
enum class Tone { olive, muted };

QString rawValue(Scene scene);
// "hello-olive-dark": the resource's name under ":/firstrun/".
QString resourceName(Scene scene, bool dark, Tone tone);
// Null when the picture is missing.
QPixmap image(Scene scene, bool dark, Tone tone);

} // namespace FirstRunArt
