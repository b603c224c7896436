#ifndef TOLVANE_TESTS_APP_PANES_MAPMODESTESTSUPPORT_H
#define TOLVANE_TESTS_APP_PANES_MAPMODESTESTSUPPORT_H

// What the tests of the map view's modes and mouse handlers share: a real map
// of goals processed from a map file's text and shown by an offscreen map
// view, real Qt input events sent to that view, robots drawn on the map, and
// an icon folder of cursor bitmaps.

#include "OvQArrowKeys.h"
#include "OvQEnv.h"
#include "OvQMap.h"
#include "OvQMapCoordItem.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapRobot.h"
#include "OvQMapView.h"
#include "OvQRobotData.h"

#include "QtWaitFor.h"
#include "TempDir.h"
#include "mapinfo/MapProducerTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

/// A map with goals "Kitchen" (-1500, 0) and "Lab" (1500, 0), "Counter"
/// (0, 1500) of the map's own goal type "Pick" (registered under "Goal"),
/// and dock "Dock1" (0, -1500), which is no goal. Routes on the map are not
/// needed: which route the map pane found only matters to the handlers as a
/// name.
inline std::string goalMapText()
{
  return "2D-Map-Ex2\n"
         "Sources: SickLaser\n"
         "MinPos: -3000 -3000\n"
         "MaxPos: 3000 3000\n"
         "NumPoints: 0\n"
         "PointsAreSorted: false\n"
         "Resolution: 100\n"
         "MapInfo: GoalType \"Name=Goal\"\n"
         "MapInfo: GoalType \"Name=Pick\" \"Label=Pick up\"\n"
         "Vivaz: Goal -1500 0 0.000000 \"\" ICON \"Kitchen\"\n"
         "Vivaz: Goal 1500 0 0.000000 \"\" ICON \"Lab\"\n"
         "Vivaz: Pick 0 1500 0.000000 \"\" ICON \"Counter\"\n"
         "Vivaz: Dock 0 -1500 180.000000 \"\" ICON \"Dock1\"\n"
         "DATA\n";
}

/// The goal map in an offscreen view of 300 x 200 pixels at 0.05 pixels per
/// mm about the origin, so that world (x, y) shows at pixel (150 + x / 20,
/// 100 - y / 20): the goals lie 75 pixels from the centre and are 20 pixels
/// across. Robots may be added at a pose; their data stays the scene's.
class GoalMapScene
{
public:
  static constexpr int VIEW_WIDTH = 300;
  static constexpr int VIEW_HEIGHT = 200;
  static constexpr double ZOOM = 0.05;

  GoalMapScene() : mySource(QStringLiteral("goals.map"))
  {
    QString error;
    EXPECT_TRUE(mySource.process(goalMapText(), &error)) << qPrintable(error);
    processPostedEvents();
    myMap = new OvQMap(mySource.mapData.get());
    view = std::make_unique<OvQMapView>(myMap);
    view->resize(VIEW_WIDTH, VIEW_HEIGHT);
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->setZoom(OvQ::DoublePoint{0, 0}, ZOOM);
    EXPECT_TRUE(processEventsUntil([this] { return item(QStringLiteral("Counter")) != nullptr; }));
  }
  ~GoalMapScene()
  {
    view.reset();
    myMap->destroy();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    myRobots.clear();
  }
  GoalMapScene(const GoalMapScene &) = delete;
  GoalMapScene &operator=(const GoalMapScene &) = delete;

  OvQMap *map() { return myMap; }
  OvQMapData *mapData() { return mySource.mapData.get(); }

  /// The view pixel of a world point.
  QPoint pixelOf(double x, double y) const
  {
    const OvQ::DoublePoint screen = view->worldToScreen(OvQ::DoublePoint{x, y});
    return QPoint(static_cast<int>(screen.x + 0.5), static_cast<int>(screen.y + 0.5));
  }
  QPoint kitchen() const { return pixelOf(-1500, 0); }
  QPoint lab() const { return pixelOf(1500, 0); }
  QPoint counter() const { return pixelOf(0, 1500); }
  QPoint dock() const { return pixelOf(0, -1500); }
  /// Empty map, away from every item.
  QPoint empty() const { return pixelOf(-2500, 2200); }

  /// The map's item whose subject has the name; null when none.
  OvQMapCoordItem *item(const QString &name)
  {
    for (OvQMapItem *mapItem : myMap->findChildren<OvQMapItem *>())
    {
      auto *coordItem = qobject_cast<OvQMapCoordItem *>(mapItem);
      if (coordItem != nullptr && coordItem->map() == myMap && coordItem->subject() != nullptr &&
          coordItem->subject()->name() == name)
        return coordItem;
    }
    return nullptr;
  }

  /// A robot item of the robot at the world point: its robot data, of type
  /// "robotData" as a toolkit makes it, is the scene's.
  OvQMapRobot *addRobot(int robotId, int x, int y)
  {
    auto data = std::make_unique<OvQRobotData>(robotId, nullptr);
    data->setType(QStringLiteral("robotData"));
    data->setName(QStringLiteral("robot"));
    data->setPhysicalInfo("t", "s", 600, 400, 400, false);
    data->setPose(x, y, 0);
    data->setInitialized(true);
    auto *robotItem = new OvQMapRobot(data.get(), &myRobotPrefs, myMap, ROBOT_LAYER);
    robotItem->setVisible(true);
    myRobots.push_back(std::move(data));
    processPostedEvents();
    return robotItem;
  }

  // Real input events, as the window system delivers them to the view.
  void move(QPoint pixel, Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    mouse(QEvent::MouseMove, pixel, Qt::NoButton, held, modifiers);
  }
  void press(QPoint pixel, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    mouse(QEvent::MouseButtonPress, pixel, button, button, modifiers);
  }
  void release(QPoint pixel, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    mouse(QEvent::MouseButtonRelease, pixel, button, Qt::NoButton, modifiers);
  }
  void click(QPoint pixel, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    press(pixel, button, modifiers);
    release(pixel, button, modifiers);
  }
  /// The events of a double-click: a click, then the double-click and its
  /// release.
  void doubleClick(QPoint pixel, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    click(pixel, button, modifiers);
    mouse(QEvent::MouseButtonDblClick, pixel, button, button, modifiers);
    release(pixel, button, modifiers);
  }
  void key(QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
  {
    QKeyEvent event(type, qtKey, modifiers);
    QCoreApplication::sendEvent(view.get(), &event);
    processPostedEvents();
  }

  std::unique_ptr<OvQMapView> view;

private:
  static constexpr int ROBOT_LAYER = 50;

  void mouse(QEvent::Type type, QPoint pixel, Qt::MouseButton button, Qt::MouseButtons buttons,
             Qt::KeyboardModifiers modifiers)
  {
    QMouseEvent event(type, QPointF(pixel), QPointF(view->mapToGlobal(pixel)), button, buttons, modifiers);
    QCoreApplication::sendEvent(view.get(), &event);
    processPostedEvents();
  }

  ProducerWithMapData mySource;
  OvQMap *myMap = nullptr; // released with destroy()
  OvQMapItemUserPrefs myRobotPrefs{QStringLiteral("modeTestRobot"), QColor(Qt::blue), QColor(Qt::red), 0,
                                   false};
  std::vector<std::unique_ptr<OvQRobotData>> myRobots;
};

/// An icon folder whose "cursors/" holds the mode cursors, each bitmap of its
/// own width so that a test can tell which the view shows, each with its
/// mask; the environment's icon folder for as long as it lives. A cursor may
/// be left out.
class CursorIconFolder
{
public:
  struct Cursor
  {
    const char *baseName;
    int width;
  };
  static std::vector<Cursor> cursors()
  {
    return {{"robot_control_cursor", 11},
            {"robot_go_to_cursor", 12},
            {"robot_loc_to_cursor", 13},
            {"robot_pick_cursor", 14},
            {"key_zoom_cursor", 15}};
  }
  /// The width of a cursor's bitmap; 0 for an unknown name.
  static int widthOf(const char *baseName)
  {
    for (const Cursor &cursor : cursors())
      if (std::string(cursor.baseName) == baseName)
        return cursor.width;
    return 0;
  }

  explicit CursorIconFolder(const std::vector<std::string> &leftOut = {})
    : myDir("cursors"), myOldIconPath(OvQEnv::getIt()->getIconPath())
  {
    const QString folder = QString::fromStdString(myDir.path()) + QStringLiteral("/cursors/");
    QDir().mkpath(folder);
    for (const Cursor &cursor : cursors())
    {
      bool isLeftOut = false;
      for (const std::string &name : leftOut)
        isLeftOut = isLeftOut || name == cursor.baseName;
      if (isLeftOut)
        continue;
      QImage image(cursor.width, 16, QImage::Format_RGB32);
      image.fill(Qt::black);
      EXPECT_TRUE(image.save(folder + cursor.baseName + QStringLiteral(".bmp"), "BMP"));
      EXPECT_TRUE(image.save(folder + cursor.baseName + QStringLiteral("_mask.bmp"), "BMP"));
    }
    OvQEnv::getIt()->setIconPath(QString::fromStdString(myDir.path()) + QStringLiteral("/"));
  }
  ~CursorIconFolder() { OvQEnv::getIt()->setIconPath(myOldIconPath); }
  CursorIconFolder(const CursorIconFolder &) = delete;
  CursorIconFolder &operator=(const CursorIconFolder &) = delete;

private:
  TempDir myDir;
  QString myOldIconPath;
};

/// The owners the arrow-key router hands the arrows to while the map's modes
/// change: the view under 3 (as the map pane registers it) and a stand-in for
/// the robot drive under 1. Registered for as long as it lives; the router
/// is left with no owner.
class ArrowKeyOwners
{
public:
  explicit ArrowKeyOwners(OvQMapView *mapView)
  {
    OvQArrowKeys *router = OvQArrowKeys::getIt();
    router->setCurrentMode(OvQArrowKeys::NO_MODE, false);
    EXPECT_TRUE(router->addArrowKeyWidget(OvQArrowKeys::ROBOT_MODE, &myDriveStandIn));
    EXPECT_TRUE(router->addArrowKeyWidget(OvQArrowKeys::MAP_MODE, mapView));
  }
  ~ArrowKeyOwners()
  {
    OvQArrowKeys *router = OvQArrowKeys::getIt();
    for (int id : {OvQArrowKeys::ROBOT_MODE, OvQArrowKeys::MAP_MODE})
      if (router->getWidget(id) != nullptr)
        router->removeArrowKeyWidget(id);
    router->setCurrentMode(OvQArrowKeys::NO_MODE, false);
  }
  ArrowKeyOwners(const ArrowKeyOwners &) = delete;
  ArrowKeyOwners &operator=(const ArrowKeyOwners &) = delete;

  static int owner() { return OvQArrowKeys::getIt()->getCurrentMode(); }

private:
  OvQMapView myDriveStandIn{nullptr};
};

#endif // TOLVANE_TESTS_APP_PANES_MAPMODESTESTSUPPORT_H
