#pragma once

#include "kit/Appearance.h"
#include "kit/TextScale.h"
#include "kit/TextSized.h"

#include "FakeDisplayOptions.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>

// A window root for view tests: a desktop that says light, no extra
// contrast and motion allowed until a test changes it, a text size of 1.0,
// and an empty column to put views in.
struct KitTestRoot {
    FakeDisplayOptions desktop;
    Appearance appearance{desktop};
    TextScale scale;
    int builds = 0;
    TextSized root{scale, appearance, [this] {
                       ++builds;
                       auto* page = new QWidget;
                       auto* column = new QVBoxLayout(page);
                       column->setContentsMargins(0, 0, 0, 0);
                       return page;
                   }};

    // Adds a view to the column and lays it out at a fixed width.
    template <typename View>
    View* add(View* view, int width = 480)
    {
        root.content()->layout()->addWidget(view);
        root.setFixedWidth(width);
        root.show();
        settle();
        return view;
    }

    // A view added to a shown window is shown and laid out at the next turn
    // of the loop; do that now, at the height the window needs for its width.
    void settle()
    {
        QCoreApplication::sendPostedEvents();
        const int width = root.width();
        root.resize(width, root.hasHeightForWidth() ? root.heightForWidth(width) : root.sizeHint().height());
        QCoreApplication::sendPostedEvents();
    }
};
