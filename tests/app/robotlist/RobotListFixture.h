#ifndef TOLVANE_TESTS_APP_ROBOTLIST_ROBOTLISTFIXTURE_H
#define TOLVANE_TESTS_APP_ROBOTLIST_ROBOTLISTFIXTURE_H

#include "CorvanMainWindow.h"
#include "CorvanRobotList.h"
#include "CorvanRobotListItem.h"
#include "OvQEnv.h"

#include "ListTestRobot.h"
#include "QtWaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

/// Robots for the robot list, a main window (whose multi-robot preferences
/// and messages the items consult) and the list itself, shown offscreen. The
/// list's two timers are stopped at once: tests drive the blinking and the
/// refreshing through their slots. At the end the list goes first, then the
/// robots leave the registry and the previous current robot comes back.
class RobotListFixture : public ::testing::Test
{
protected:
  RobotListFixture() : myPreviousRobotId(OvQEnv::getIt()->getCurrentRobotId()) {}

  void TearDown() override
  {
    list.reset();
    robots.clear();
    mainWindow.reset();
    OvQEnv::getIt()->setCurrentRobotId(myPreviousRobotId);
    processPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  /// A robot in the registry, connected; initialized unless asked not to.
  ListTestRobot &addRobot(const QString &name, bool isInitialized = true, bool isCentralServer = false)
  {
    static int nextRobotId = 400;
    robots.push_back(std::make_unique<ListTestRobot>(nextRobotId++, name, isCentralServer));
    if (isInitialized)
      robots.back()->initialize();
    return *robots.back();
  }

  /// The main window, made before the list so that the items find it.
  CorvanMainWindow &makeMainWindow()
  {
    if (!mainWindow)
      mainWindow = std::make_unique<CorvanMainWindow>(0);
    return *mainWindow;
  }

  /// The list with the field names, its timers stopped, shown at 240 x 400.
  /// A subclass of the list may be given.
  template <class List = CorvanRobotList>
  List &makeList(const QStringList &fields = {QStringLiteral("Status"), QStringLiteral("Icons")})
  {
    auto made = std::make_unique<List>(fields);
    List &result = *made;
    list = std::move(made);
    for (QTimer *timer : list->findChildren<QTimer *>())
      timer->stop();
    list->resize(240, 400);
    list->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    processPostedEvents();
    return result;
  }

  /// The robot names of the rows, top to bottom.
  QStringList rowNames() const
  {
    QStringList names;
    for (int row = 0; row < list->rowCount(); ++row)
      names << (list->itemAt(row) != nullptr ? list->itemAt(row)->getSortKey() : QStringLiteral("<none>"));
    return names;
  }

  /// The item of a robot; null when it has no row.
  CorvanRobotListItem *itemOf(const ListTestRobot &robot) const
  {
    return list->itemAt(list->findRow(robot.robotId()));
  }

  /// Makes the robot current, as the program would, and delivers what the
  /// list posts to itself. Forced: the main window may have made the first
  /// robot to be ready current already, before the list was there.
  static void makeCurrent(const ListTestRobot &robot)
  {
    OvQEnv::getIt()->setCurrentRobotId(robot.robotId(), true);
    processPostedEvents();
  }

  /// The colour the item paints where nothing is drawn on it: its indent
  /// below the name line.
  static QColor paintedBackground(CorvanRobotListItem *item)
  {
    const QImage image = item->grab().toImage();
    return image.pixelColor(4, image.height() - 4);
  }

  /// The colour of an item that needs no attention: the list's.
  QColor normalBackground() const { return list->viewport()->palette().color(list->viewport()->backgroundRole()); }

  std::vector<std::unique_ptr<ListTestRobot>> robots;
  std::unique_ptr<CorvanMainWindow> mainWindow;
  std::unique_ptr<CorvanRobotList> list;

private:
  int myPreviousRobotId;
};

#endif // TOLVANE_TESTS_APP_ROBOTLIST_ROBOTLISTFIXTURE_H
