#ifndef TOLVANE_BENCH_BENCHAPPLICATION_H
#define TOLVANE_BENCH_BENCHAPPLICATION_H

#include "OvLog.h"

#include <QApplication>
#include <QCoreApplication>

/// Data subjects post their notices to themselves, which needs an
/// application object: made on first call and kept to the end of the
/// process. It is a QApplication, so that widgets can be painted too
/// (offscreen unless QT_QPA_PLATFORM says otherwise), whichever benchmark
/// runs first. The log is made quiet, since subjects and producers log their
/// creation and every refused operation.
inline void ensureBenchApplication()
{
  if (QCoreApplication::instance() != nullptr)
    return;
  static int argc = 1;
  static char name[] = "toolkit_bench";
  static char *argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(argc, argv);
  OvLog::init(OvLog::None, OvLog::Terse);
}

#endif // TOLVANE_BENCH_BENCHAPPLICATION_H
