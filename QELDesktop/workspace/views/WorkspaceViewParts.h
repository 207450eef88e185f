#pragma once

#include "kit/Palette.h"

#include <string_view>

class KitLabel;
class QVBoxLayout;
class QWidget;

// Small parts the workspace views share. Main thread.
namespace WorkspaceViewParts {

// A plain-text label in the system face at `points` times the text size,
// named for tests and assistive technology; wrapping unless told not to.
enum class Wrap { lines, oneLine };
KitLabel* text(std::string_view words, Palette::Color ink, const char* objectName, double points = 12, Wrap wrap = Wrap::lines);

// A new part named `objectName` (when given) holding a column without
// margins, `spacing` points between its items.
QVBoxLayout* column(QWidget*& part, int spacing, const char* objectName = nullptr);

// Takes a rebuilt part out of the view at once and deletes it once the
// event being handled has returned, since that event may come from a
// control inside it.
void retire(QWidget* part);

} // namespace WorkspaceViewParts
