#pragma once

#include "RatioReporter.h"

#include <QApplication>
#include <functional>

// The main of a benchmark that draws views: offscreen unless a platform is
// named, under a QApplication; once every benchmark has run, `report`
// prints its ratios.
inline int viewBenchMain(int argc, char** argv, const std::function<void(const RatioReporter&)>& report)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report(reporter);
    benchmark::Shutdown();
    return 0;
}
