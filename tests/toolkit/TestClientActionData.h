#ifndef TOLVANE_TESTS_TOOLKIT_TESTCLIENTACTIONDATA_H
#define TOLVANE_TESTS_TOOLKIT_TESTCLIENTACTIONDATA_H

#include "OvQClientActionData.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <atomic>

/// Client actions whose screenshots go to a folder of the test and whose
/// bell is counted.
class TestClientActionData : public OvQClientActionData
{
public:
  TestClientActionData(int robotId, const QString &folder)
    : OvQClientActionData(robotId), myFolder(folder)
  {
  }
  QString screenshotFolder() override { return myFolder; }

  QString myFolder;
  std::atomic<int> myRings{0};
  std::atomic<bool> myWasRungOffGuiThread{false};

protected:
  void ringBell() override
  {
    ++myRings;
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
      myWasRungOffGuiThread = true;
  }
};

#endif // TOLVANE_TESTS_TOOLKIT_TESTCLIENTACTIONDATA_H
