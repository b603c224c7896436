#ifndef TOLVANE_TESTS_APP_PANES_SCHEDULETESTSUPPORT_H
#define TOLVANE_TESTS_APP_PANES_SCHEDULETESTSUPPORT_H

// What the schedule suites share: a robot's schedule whose scheduler state
// and clock the test sets, a robot in the environment's registry with that
// schedule and a recording commander, and the schedule's icons.

#include "OvQEnv.h"
#include "OvQRouteData.h"
#include "OvQSchedRouteData.h"
#include "OvQScheduleData.h"
#include "OvQTaskListData.h"

#include "SimpleCommander.h"
#include "TempDir.h"
#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

/// A robot's live schedule as its server drives it: the scheduler's clock
/// and its three state flags are set by the test; setSchedulerState() is
/// the server's scheduler-state notice. Initialized from the start.
class TestScheduleData : public OvQScheduleData
{
public:
  explicit TestScheduleData(int robotId, const QString &label = QString())
    : OvQScheduleData(QStringLiteral("ActiveSchedule"), label, false), myRobotId(robotId)
  {
    setInitialized(true);
  }
  int robotId() const override { return myRobotId; }
  QDateTime schedulerTime() override { return myTime; }
  bool isPaused() override { return myIsPaused; }
  bool schedulerStateFlag() override { return myIsResumable; }
  bool isAutoResume() override { return myIsAutoResume; }

  void setSchedulerTime(const QDateTime &time) { myTime = time; }
  /// Stores the flags and announces the paused state.
  void setSchedulerState(bool isPaused, bool isResumable = true, bool isAutoResume = false)
  {
    myIsPaused = isPaused;
    myIsResumable = isResumable;
    myIsAutoResume = isAutoResume;
    emit pausedChanged(isPaused);
  }

  /// A scheduled route appended to the schedule (announced), with its
  /// status set silently before it joins.
  OvQSchedRouteData *addRoute(const QString &routeName, const QDateTime &start, int minutes = 60,
                              int status = 0)
  {
    myRoutes.push_back(std::make_unique<OvQRouteData>(routeName));
    auto *entry = new OvQSchedRouteData(myRoutes.back().get(), start);
    entry->setDuration(minutes);
    entry->blockSignals(true);
    entry->setStatus(status);
    entry->blockSignals(false);
    EXPECT_TRUE(taskList(0)->append(entry, true));
    return entry;
  }

private:
  int myRobotId;
  QDateTime myTime;
  bool myIsPaused = false;
  bool myIsResumable = true;
  bool myIsAutoResume = false;
  std::vector<std::unique_ptr<OvQRouteData>> myRoutes;
};

/// A robot in the environment's registry for as long as it lives, with a
/// schedule (or, made with hasSchedule false, without one) and a
/// SimpleCommander that offers the scheduler's pause (20) and resume (21)
/// unless the test withdraws them.
class ScheduledRobot
{
public:
  explicit ScheduledRobot(const QString &name, bool hasSchedule = true, const QString &scheduleLabel = QString())
    : myRobotId(OvQEnv::getIt()->getNextRobotId()), myCommander(myRobotId), myToolkit(myRobotId, name, &myCommander)
  {
    if (hasSchedule)
    {
      mySchedule = std::make_unique<TestScheduleData>(myRobotId, scheduleLabel);
      myToolkit.schedule = mySchedule.get();
    }
    myCommander.setState(20, true);
    myCommander.setState(21, true);
    OvQEnv::getIt()->addToolkit(&myToolkit);
  }
  ~ScheduledRobot()
  {
    OvQEnv::getIt()->removeToolkit(myRobotId);
    myToolkit.schedule = nullptr;
  }

  ScheduledRobot(const ScheduledRobot &) = delete;
  ScheduledRobot &operator=(const ScheduledRobot &) = delete;

  int id() const { return myRobotId; }
  SimpleCommander &commander() { return myCommander; }
  /// The robot's commands go to this commander (not owned) from now on;
  /// null puts the recording one back.
  void useCommander(OvQRobotCommander *commander)
  {
    myToolkit.commander = commander != nullptr ? commander : &myCommander;
  }
  TestRobotToolkit &toolkit() { return myToolkit; }
  /// Null for a robot made without a schedule.
  TestScheduleData *schedule() { return mySchedule.get(); }

private:
  class Toolkit : public TestRobotToolkit
  {
  public:
    Toolkit(int robotId, const QString &name, OvQRobotCommander *commander)
      : TestRobotToolkit(robotId, name), commander(commander)
    {
    }
    OvQRobotCommander *getRobotCommander() override { return commander; }
    OvQScheduleData *getScheduleData() override { return schedule; }

    OvQScheduleData *schedule = nullptr; // not owned
    OvQRobotCommander *commander;        // not owned
  };

  int myRobotId;
  SimpleCommander myCommander;
  Toolkit myToolkit;
  std::unique_ptr<TestScheduleData> mySchedule;
};

/// The schedule's own icons for the tests, drawn once per run in a folder
/// of the run, each of one colour; ScheduleTestIcons::use() makes it the
/// environment's icon folder and puts the earlier one back when it goes.
class ScheduleTestIcons
{
public:
  /// The robot-time marker is MARKER_SIZE square.
  static constexpr int MARKER_SIZE = 10;

  ScheduleTestIcons() : myOldIconPath(OvQEnv::getIt()->getIconPath())
  {
    OvQEnv::getIt()->setIconPath(folder());
  }
  ~ScheduleTestIcons() { OvQEnv::getIt()->setIconPath(myOldIconPath); }

  ScheduleTestIcons(const ScheduleTestIcons &) = delete;
  ScheduleTestIcons &operator=(const ScheduleTestIcons &) = delete;

  static QColor markerColor() { return QColor(220, 20, 60); }

private:
  static QString folder()
  {
    static TempDir dir("schedule-icons");
    static const QString path = [] {
      const QString base = QString::fromStdString(dir.path()) + QStringLiteral("/");
      const struct
      {
        const char *file;
        QColor color;
      } icons[] = {
          {"corvan/sched_robot_time.png", markerColor()},
          {"corvan/pause_scheduler.png", QColor(20, 20, 200)},
          {"corvan/on/on_pause_scheduler.png", QColor(20, 120, 20)},
          {"corvan/resume_scheduler.png", QColor(20, 160, 160)},
          {"corvan/paused_no_resume.png", QColor(200, 120, 0)},
          {"corvan/paused_auto_resume.png", QColor(120, 0, 200)},
      };
      for (const auto &icon : icons)
      {
        const QString fileName = base + QLatin1String(icon.file);
        QDir().mkpath(QFileInfo(fileName).path());
        QImage image(MARKER_SIZE, MARKER_SIZE, QImage::Format_RGB32);
        image.fill(icon.color);
        image.save(fileName, "PNG");
      }
      return base;
    }();
    return path;
  }

  QString myOldIconPath;
};

#endif // TOLVANE_TESTS_APP_PANES_SCHEDULETESTSUPPORT_H
