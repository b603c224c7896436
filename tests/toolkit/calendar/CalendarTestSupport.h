#ifndef TOLVANE_TESTS_TOOLKIT_CALENDAR_CALENDARTESTSUPPORT_H
#define TOLVANE_TESTS_TOOLKIT_CALENDAR_CALENDARTESTSUPPORT_H

#include "OvQCalendarDay.h"
#include "OvQCalendarDayItem.h"
#include "OvQCalendarDayView.h"
#include "OvQEnv.h"
#include "OvQHasSchedTime.h"
#include "OvQRouteData.h"
#include "OvQSchedGroupData.h"
#include "OvQSchedRouteData.h"
#include "OvQSchedTaskData.h"
#include "OvQScheduleData.h"
#include "OvQTaskListData.h"

#include "QtWaitFor.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

/// The calendar's icons for the tests: every file the items load, each
/// ICON_SIZE square and of one colour of its own, in one folder made once
/// for the run. The items load their icons once, with the first item made
/// in the process, so every fixture of these suites points the environment
/// here before it makes an item; the folder outlives every test.
class CalendarTestIcons
{
public:
  static constexpr int ICON_SIZE = 16;

  /// Makes the folder on first use and makes it the environment's icon
  /// folder.
  static void use()
  {
    static CalendarTestIcons icons;
    OvQEnv::getIt()->setIconPath(icons.path());
  }

  /// The colour of an icon, by its path below the icon folder.
  static QColor colorOf(const QString &relativePath)
  {
    static const struct
    {
      const char *file;
      QColor color;
    } table[] = {
        {"corvan/sched_overdue.png", QColor(200, 0, 0)},
        {"corvan/sched_in_progress.png", QColor(0, 200, 0)},
        {"corvan/sched_interrupted.png", QColor(0, 0, 200)},
        {"corvan/sched_completed.png", QColor(200, 200, 0)},
        {"corvan/sched_cancelled.png", QColor(0, 200, 200)},
        {"corvan/sched_failed.png", QColor(200, 0, 200)},
        {"corvan/sched_completed_with_errors.png", QColor(100, 50, 0)},
        {"corvan/sched_up_arrow.png", QColor(50, 100, 150)},
        {"corvan/sched_fixed_duration.png", QColor(150, 50, 100)},
        {"corvan/sched_loop.png", QColor(240, 120, 10)},
        {"corvan/disabled/disabled_sched_loop.png", QColor(90, 90, 90)},
    };
    for (const auto &entry : table)
      if (relativePath == QLatin1String(entry.file))
        return entry.color;
    return QColor();
  }

  static QColor statusColor(int status)
  {
    static const char *const files[] = {nullptr,
                                        nullptr,
                                        "corvan/sched_overdue.png",
                                        "corvan/sched_in_progress.png",
                                        "corvan/sched_interrupted.png",
                                        "corvan/sched_completed.png",
                                        "corvan/sched_cancelled.png",
                                        "corvan/sched_failed.png",
                                        "corvan/sched_completed_with_errors.png"};
    if (status < 0 || status > 8 || files[status] == nullptr)
      return QColor();
    return colorOf(QLatin1String(files[status]));
  }

private:
  CalendarTestIcons() : myDir("calendar-icons")
  {
    for (const char *file :
         {"corvan/sched_overdue.png", "corvan/sched_in_progress.png", "corvan/sched_interrupted.png",
          "corvan/sched_completed.png", "corvan/sched_cancelled.png", "corvan/sched_failed.png",
          "corvan/sched_completed_with_errors.png", "corvan/sched_up_arrow.png", "corvan/sched_fixed_duration.png",
          "corvan/sched_loop.png", "corvan/disabled/disabled_sched_loop.png"})
    {
      const QString fileName = path() + QLatin1String(file);
      QDir().mkpath(QFileInfo(fileName).path());
      QImage image(ICON_SIZE, ICON_SIZE, QImage::Format_RGB32);
      image.fill(colorOf(QLatin1String(file)));
      image.save(fileName, "PNG");
    }
  }

  QString path() const { return QString::fromStdString(myDir.path()) + QStringLiteral("/"); }

  TempDir myDir;
};

/// A start time in the time-of-day mode (no date).
inline QDateTime timeOfDay(int hour, int minute = 0)
{
  return QDateTime(QDate(), QTime(hour, minute));
}

/// The colour of a pixel of a widget's picture.
inline QColor pixelOf(QWidget *widget, int x, int y)
{
  const QImage image = widget->grab().toImage();
  return image.pixelColor(x, y);
}

/// The colour in the middle of a picture; invalid for a null one.
inline QColor centreColorOf(const QPixmap &pixmap)
{
  if (pixmap.isNull())
    return QColor();
  const QImage image = pixmap.toImage();
  return image.pixelColor(image.width() / 2, image.height() / 2);
}

/// Sends a mouse event of the left button (or of button) to a widget at a
/// point in its own coordinates.
inline bool sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos,
                      Qt::MouseButton button = Qt::LeftButton)
{
  const Qt::MouseButtons held =
      type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
  const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
  QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), changed, held, Qt::NoModifier);
  return QCoreApplication::sendEvent(widget, &event);
}

/// A shown calendar view with its schedule parts: routes and a task to
/// place, and a weekday schedule. Entries made with the helpers are owned
/// by the schedule's list once appended, by the fixture otherwise.
class CalendarFixture
{
public:
  CalendarFixture()
  {
    CalendarTestIcons::use();
    view = std::make_unique<OvQCalendarDayView>(nullptr, "calendar");
    view->resize(420, 300);
    view->show();
    processPostedEvents();
    route = new OvQRouteData(QStringLiteral("patrol"));
    master = new OvQTaskData(QStringLiteral("speak"), QString());
    schedule = new OvQScheduleData(QStringLiteral("_monday"), QStringLiteral("Monday"), false);
  }
  ~CalendarFixture()
  {
    view.reset();
    delete schedule.data();
    for (QPointer<QObject> &entry : myLooseEntries)
      delete entry.data();
    delete route.data();
    delete master.data();
    processPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  CalendarFixture(const CalendarFixture &) = delete;
  CalendarFixture &operator=(const CalendarFixture &) = delete;

  OvQCalendarDay *day() const { return view->calendarDay(); }
  OvQTaskListData *list() const { return schedule->taskList(0); }

  /// A scheduled route not in any list (the fixture deletes it).
  OvQSchedRouteData *looseRoute(const QDateTime &start, int minutes, OvQRouteData *target = nullptr)
  {
    OvQSchedRouteData *entry = new OvQSchedRouteData(target != nullptr ? target : route.data(), start);
    entry->setDuration(minutes);
    myLooseEntries.emplace_back(entry);
    return entry;
  }
  OvQSchedTaskData *looseTask(const QDateTime &start, int minutes)
  {
    OvQSchedTaskData *entry = new OvQSchedTaskData(master.data(), start);
    entry->setDuration(minutes);
    myLooseEntries.emplace_back(entry);
    return entry;
  }
  OvQSchedGroupData *looseGroup(const QDateTime &start, int minutes)
  {
    OvQSchedGroupData *entry = new OvQSchedGroupData(start);
    entry->setDuration(minutes);
    myLooseEntries.emplace_back(entry);
    return entry;
  }

  /// A scheduled route appended to the schedule, announced.
  OvQSchedRouteData *addRoute(const QDateTime &start, int minutes)
  {
    OvQSchedRouteData *entry = new OvQSchedRouteData(route.data(), start);
    entry->setDuration(minutes);
    EXPECT_TRUE(list()->append(entry, true));
    return entry;
  }

  /// The item of an entry on the day, or null.
  OvQCalendarDayItem *itemOf(OvQHasSchedTime *entry) const { return day()->findItem(entry); }

  std::unique_ptr<OvQCalendarDayView> view;
  QPointer<OvQRouteData> route;
  QPointer<OvQTaskData> master;
  QPointer<OvQScheduleData> schedule;

private:
  std::vector<QPointer<QObject>> myLooseEntries;
};

#endif // TOLVANE_TESTS_TOOLKIT_CALENDAR_CALENDARTESTSUPPORT_H
