#include "onboarding/screens/ComposerGlow.h"

// Draws nothing yet: the composers that wear it already say when it is on.
ComposerGlow::ComposerGlow(QWidget* field)
    : QWidget(field ? field->parentWidget() : nullptr)
    , field_(field)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void ComposerGlow::setOn(bool on) { on_ = on; }
