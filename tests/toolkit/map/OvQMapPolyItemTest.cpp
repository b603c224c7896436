/*
 * Checks the map's polygon items, which show a point set as arrows, dots, a line, points or
 * segments, by the calls they make on a recording paint device. What the kinds share, such as
 * cloning, picking and staying blank without current data, runs in loops over a table of
 * factories; shape, margin and size are tested kind by kind. Points go from a data subject into an
 * item when it is built or told to read again, and from there into its rectangle and painting. The
 * drawing tests share a fixture with a map, a view and a robot item, through which arrows and
 * connected lines find their robot.
 */
#include "OvQMapPolyArrows.h"
#include "OvQMapPolyDots.h"
#include "OvQMapPolyLine.h"
#include "OvQMapPolyPoints.h"
#include "OvQMapPolySegments.h"

#include "OvQMap.h"
#include "OvQMapData.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQMapRobot.h"
#include "OvQMapView.h"
#include "OvQPolyData.h"
#include "OvQPoseData.h"
#include "OvQRobotAuxPolyData.h"
#include "OvQRobotData.h"

#include "QtWaitFor.h"
#include "RecordingPainter.h"

#include <QMetaObject>
#include <QPainter>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Makes an item from a subject, preferences and a layer, without a map. The caller owns the
// result.
typedef std::function<OvQMapPolyItem *(OvQCoordDataSubject *, OvQMapItemUserPrefs *, int)> Maker;

// Wraps a constructor, whose address cannot be taken, so that different classes fit one callable
// type. The lambda captures nothing and can be kept as long as needed.
template <class Kind> Maker maker()
{
  return [](OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs, int layer) {
    return new Kind(subject, prefs, nullptr, layer);
  };
}

// The class name serves twice: as the name expected from the meta-object and as the trace text
// that tells which kind failed.
struct MapPolyItemKindCase
{
  const char *className;
  Maker make;
};

// A kind added here goes through every loop over the table. The vector is built anew on each call,
// and a range-based for loop keeps it alive until the loop ends.
std::vector<MapPolyItemKindCase> kinds()
{
  return {{"OvQMapPolyArrows", maker<OvQMapPolyArrows>()},
          {"OvQMapPolyDots", maker<OvQMapPolyDots>()},
          {"OvQMapPolyLine", maker<OvQMapPolyLine>()},
          {"OvQMapPolyPoints", maker<OvQMapPolyPoints>()},
          {"OvQMapPolySegments", maker<OvQMapPolySegments>()}};
}

} // namespace

// Without a map an item has no parent either, so the test's pointer is its only owner.
TEST(OvQMapPolyItemTest, EveryKindKeepsItsSubjectPrefsAndLayer)
{
  OvQRobotAuxPolyData subject(0, nullptr);
  OvQMapItemUserPrefs prefs(QStringLiteral("drawing"), Qt::red, 4, false);
  for (const MapPolyItemKindCase &kind : kinds())
  {
    SCOPED_TRACE(kind.className);
    std::unique_ptr<OvQMapPolyItem> item(kind.make(&subject, &prefs, 35));
    EXPECT_STREQ(item->metaObject()->className(), kind.className);
    EXPECT_EQ(item->subject(), &subject);
    EXPECT_EQ(item->userPrefs(), &prefs);
    EXPECT_EQ(item->userPrefs(), &prefs);
    EXPECT_EQ(item->layer(), 35);
    EXPECT_EQ(item->map(), nullptr);
    EXPECT_EQ(item->parent(), nullptr);
    // Polygon items follow their subject only while visible. That is why tests with hidden items
    // call handleDataChanged() instead of waiting for events.
    EXPECT_TRUE(item->observesOnlyWhenVisible());
    // Not shown until its type's visibility or the map shows it.
    EXPECT_FALSE(item->isActive());
    EXPECT_EQ(item->color(), QColor(Qt::red));
  }
}

// A clone shows the subject it is given, or a copy of the item's own when given null. Data of
// another kind yields no clone at all, where OvQMapLine falls back to a copy, and neither does
// null on an item that has no subject.
TEST(OvQMapPolyItemTest, EveryKindClonesIntoItsOwnClass)
{
  OvQRobotAuxPolyData subject(0, nullptr);
  subject.setPoints(QPolygon({QPoint(10, 20), QPoint(-30, 40)}));
  subject.setInitialized(true);
  // Another class than the item's own subject: any clone over it must still be of the item's kind.
  OvQPolyData other;
  other.setPoints(QPolygon({QPoint(1000, 1000)}));
  other.setInitialized(true);
  OvQPoseData pose(0, OvQPoseData::HEADING_OPTIONAL);
  OvQMapItemUserPrefs prefs(QStringLiteral("drawing"), Qt::red, 4, false);
  for (const MapPolyItemKindCase &kind : kinds())
  {
    SCOPED_TRACE(kind.className);
    std::unique_ptr<OvQMapPolyItem> item(kind.make(&subject, &prefs, 35));
    // Set to tell what a clone takes over: not the visibility, but the unselectable state that
    // follows.
    item->setVisible(true);
    item->setSelectable(false);

    std::unique_ptr<OvQMapCoordItem> clone(item->clone(&other));
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->metaObject()->className(), kind.className);
    EXPECT_EQ(clone->subject(), &other);
    EXPECT_EQ(clone->userPrefs(), &prefs);
    EXPECT_EQ(clone->layer(), 35);
    EXPECT_EQ(clone->map(), nullptr);
    EXPECT_FALSE(clone->isVisible());
    EXPECT_FALSE(clone->isSelectable());

    // Without a subject: a copy of the item's own.
    std::unique_ptr<OvQMapCoordItem> copy(item->clone(nullptr));
    ASSERT_NE(copy, nullptr);
    // The copied subject belongs to the test. Declared after the item that shows it, it would be
    // destroyed before it, hence the explicit copy.reset() below.
    std::unique_ptr<OvQCoordDataSubject> copiedSubject(copy->subject());
    ASSERT_NE(copiedSubject, nullptr);
    EXPECT_NE(copiedSubject.get(), &subject);
    EXPECT_EQ(copiedSubject->points(), subject.points());
    copy.reset();

    EXPECT_EQ(item->clone(&pose), nullptr) << "pose data is no polygon data";
    std::unique_ptr<OvQMapPolyItem> empty(kind.make(nullptr, &prefs, 35));
    EXPECT_EQ(empty->clone(nullptr), nullptr);
  }
}

// The points span x from -30 to 10 and y from -7 to 40. A margin of 50 on each side gives -80,
// -57, 60 and 90.
TEST(OvQMapPolyItemTest, PointsAreReadAndCoveredWithAMargin)
{
  OvQRobotAuxPolyData subject(0, nullptr);
  subject.setPoints(QPolygon({QPoint(10, 20), QPoint(-30, 40), QPoint(5, -7)}));
  subject.setInitialized(true);
  OvQMapPolyPoints item(&subject, nullptr, nullptr, 35);
  EXPECT_EQ(item.points(), subject.points());
  const OvQ::DoubleRect &bounds = item.boundingRect();
  EXPECT_EQ(bounds.left, -80);
  EXPECT_EQ(bounds.top, -57);
  EXPECT_EQ(bounds.right, 60);
  EXPECT_EQ(bounds.bottom, 90);

  // Hidden polygon items do not follow their subject; an empty point set
  // covers nothing.
  subject.setPoints(QPolygon());
  // Even a signal sent by hand leaves the three old points in place, as the hidden item does not
  // listen. The direct call below makes it read again.
  emit subject.dataChanged();
  EXPECT_EQ(item.points().size(), 3);
  item.handleDataChanged();
  EXPECT_TRUE(item.points().isEmpty());
  EXPECT_EQ(item.boundingRect().left, 0);
  EXPECT_EQ(item.boundingRect().right, 0);
}

// Setting the same value twice must do no harm. The call by name depends on setActive(bool)
// staying known to the meta-object; a renamed method would still compile and fail only at run
// time.
TEST(OvQMapPolyItemTest, ActiveFlagFollowsSetActiveAlsoThroughTheMetaObject)
{
  OvQMapPolyLine item(nullptr, nullptr, nullptr, 10);
  item.setActive(false);
  EXPECT_FALSE(item.isActive());
  item.setActive(false);
  EXPECT_FALSE(item.isActive());
  // The map view's preferences switch prototypes by name.
  ASSERT_GE(item.metaObject()->indexOfMethod("setActive(bool)"), 0);
  // A direct connection runs the call at once, so the flag can be checked without processing
  // events.
  ASSERT_TRUE(QMetaObject::invokeMethod(&item, "setActive", Qt::DirectConnection,
                                        Q_ARG(bool, true)));
  EXPECT_TRUE(item.isActive());
}

// The item owns neither object. Both go while it is alive, and its accessors must report null
// instead of a dangling pointer.
TEST(OvQMapPolyItemTest, SubjectAndPrefsReadNullOnceDeleted)
{
  auto *subject = new OvQRobotAuxPolyData(0, nullptr);
  auto *prefs = new OvQMapItemUserPrefs(QStringLiteral("drawing"), Qt::red, 4, false);
  OvQMapPolyDots item(subject, prefs, nullptr, 35);
  delete subject;
  delete prefs;
  EXPECT_EQ(item.subject(), nullptr);
  EXPECT_EQ(item.userPrefs(), nullptr);
}

// The manager gets from the registered item to its preferences and cuts their connections,
// including the one this test made, so the counter stays at 0.
TEST(OvQMapPolyItemTest, PrototypeManagerReachesThePrefsOfARegisteredItem)
{
  OvQMapPrototypeMgr mgr;
  auto *prefs = new OvQMapItemUserPrefs(QStringLiteral("drawing"), Qt::red, 4, false);
  auto *item = new OvQMapPolyPoints(nullptr, prefs, nullptr, 35);
  // As a child of the item, the preferences are deleted together with it by QObject.
  prefs->setParent(item);
  int changes = 0;
  QObject::connect(prefs, &OvQUserPrefs::prefsChanged, [&changes] { ++changes; });
  ASSERT_TRUE(mgr.registerType(QStringLiteral("drawing"), item, nullptr, QStringLiteral("Drawing"),
                               QString(), QString(), 1, false, true));
  mgr.disconnectPrototypePrefs();
  emit prefs->prefsChanged();
  EXPECT_EQ(changes, 0);

  // The manager releases the item, and with it the prefs it keeps.
  QPointer<OvQMapItemUserPrefs> guard(prefs);
  // The guard had to be set up before this call: a QPointer turns null when its object is
  // destroyed, so the deletion shows without reading freed memory.
  ASSERT_TRUE(mgr.unregisterType(QStringLiteral("drawing")));
  EXPECT_TRUE(guard.isNull());
}

namespace
{

// Used for both the robot data and, by default, the drawings, so that a drawing's robot has an
// item on the map.
const int MAP_POLY_ITEM_ROBOT_ID = 5;

/// A robot's drawing, initialized and current, with its points.
std::unique_ptr<OvQRobotAuxPolyData> makeDrawing(const QPolygon &points, int robotId = MAP_POLY_ITEM_ROBOT_ID)
{
  auto data = std::make_unique<OvQRobotAuxPolyData>(robotId, nullptr);
  data->setPoints(points);
  data->setInitialized(true);
  return data;
}

void expectRectPolyItem(const OvQ::DoubleRect &actual, const OvQ::DoubleRect &expected)
{
  EXPECT_DOUBLE_EQ(actual.left, expected.left);
  EXPECT_DOUBLE_EQ(actual.top, expected.top);
  EXPECT_DOUBLE_EQ(actual.right, expected.right);
  EXPECT_DOUBLE_EQ(actual.bottom, expected.bottom);
}

// Lets expected shapes be written as nested braces. Polygons compare point by point, so the order
// of the corners counts too.
QPolygonF polygonOf(std::initializer_list<QPointF> points)
{
  return QPolygonF(QList<QPointF>(points));
}

/// A map over map data with a view, and the robot item of robot 5 at the
/// robot's position on it.
class OvQMapPolyItemDrawTest : public ::testing::Test
{
protected:
  // The pose is set and the data initialized before the robot item is built, so the item starts
  // out at (0, 0) without any events.
  void SetUp() override
  {
    robotData.setName(QStringLiteral("robot"));
    robotData.setPose(0, 0, 0);
    robotData.setInitialized(true);
    // Created with new because the map owns it once it is added.
    robot = new OvQMapRobot(&robotData, nullptr, nullptr, 50);
    ASSERT_TRUE(map.addItem(robot, 50));
    view.updateScreenRect(QSize(400, 300));
  }

  // Runs while the fixture's members still exist, so that events posted by a test do not wait
  // until their objects are gone.
  void TearDown() override { processPostedEvents(); }

  /// The calls of painting the item through its entry point.
  QVector<PaintCall> paintItem(OvQMapItem *item, OvQMapView *onView = nullptr)
  {
    RecordingPaintDevice device(QSize(400, 300));
    {
      QPainter painter(&device);
      // The view is how an item finds its robot's item. Tests that leave it out get a painting
      // without the robot.
      item->paint(onView, item->boundingRect(), &painter, 1);
    }
    return device.calls();
  }

  /// The calls of drawing the item's symbol.
  QVector<PaintCall> drawSymbol(OvQMapCoordItem *item, double size = 14)
  {
    RecordingPaintDevice device(QSize(40, 40));
    {
      QPainter painter(&device);
      // The symbol is centred on (10, -10), so a size of 14 spans x from 3 to 17 and y from -17 to
      // -3. The second size is the first cut to an int.
      item->drawShape(OvQ::DoublePoint{10, -10}, size, static_cast<int>(size), &painter, 1);
    }
    return device.calls();
  }

  // Members are destroyed from the last to the first: the view goes before its map, the map before
  // its data, and these preferences last.
  OvQMapItemUserPrefs prefs{QStringLiteral("drawing"), QColor(Qt::red), 10, false};
  OvQMapData mapData;
  OvQMap map{&mapData, nullptr, "polyMap"};
  OvQMapView view{&map};
  OvQRobotData robotData{MAP_POLY_ITEM_ROBOT_ID, nullptr};
  OvQMapRobot *robot = nullptr; // the map's
};

} // namespace

// The margin is the diameter plus 50, here 60: x from -7 to 100 becomes -67 to 160. Corners are
// cut towards zero, so 100 - 5.5 = 94.5 gives 94, and -7 - 5.5 = -12.5 gives -12, not -13.
TEST_F(OvQMapPolyItemDrawTest, DotsAreFilledCirclesOfTheDiameterAtEveryPoint)
{
  auto data = makeDrawing(QPolygon({QPoint(100, 200), QPoint(-7, 3)}));
  OvQMapPolyDots dots(data.get(), &prefs, nullptr, 35);
  EXPECT_EQ(dots.dotDiameter(), 10);
  expectRectPolyItem(dots.boundingRect(), {-67, -57, 160, 260});

  const QVector<PaintCall> calls = paintItem(&dots);
  ASSERT_EQ(calls.size(), 2);
  // r = 5.5: the corner at the point less r, truncated.
  EXPECT_EQ(calls[0].kind, PaintCall::Ellipse);
  EXPECT_EQ(calls[0].rect, QRectF(94, 194, 10, 10));
  EXPECT_EQ(calls[1].rect, QRectF(-12, -2, 10, 10));
  EXPECT_FALSE(calls[0].hasPen());
  EXPECT_EQ(calls[0].brush.color(), QColor(Qt::red));
  EXPECT_EQ(calls[0].brush.style(), Qt::SolidPattern);

  OvQPolyData single;
  single.setPoints(QPolygon({QPoint(100, 200)}));
  single.setInitialized(true);
  OvQMapPolyDots one(&single, &prefs, nullptr, 35);
  // A single point has no extent of its own, so the rectangle is the margin alone: 100 - 60 = 40
  // to 160, and 140 to 260.
  expectRectPolyItem(one.boundingRect(), {40, 140, 160, 260});
}

// An arrow of size 10 has its tip on the point and its base 10 further from the robot, 2.5 to
// either side. With the robot at (0, 0), the point (100, 0) puts the base at x = 110, and 2.5 is
// cut to 2. The margin is 10 + 50 = 60.
TEST_F(OvQMapPolyItemDrawTest, ArrowsHaveTheirTipOnThePointAndLookAtTheRobot)
{
  auto data = makeDrawing(QPolygon({QPoint(100, 0), QPoint(0, -1000), QPoint(0, 0)}));
  OvQMapPolyArrows arrows(data.get(), &prefs, nullptr, 35);
  EXPECT_EQ(arrows.arrowSize(), 10);
  expectRectPolyItem(arrows.boundingRect(), {-60, -1060, 160, 60});

  const QVector<PaintCall> calls = paintItem(&arrows, &view);
  ASSERT_EQ(calls.size(), 3);
  EXPECT_EQ(calls[0].kind, PaintCall::Polygon);
  EXPECT_EQ(calls[0].points, polygonOf({{100, 0}, {110, 2}, {110, -2}}));
  EXPECT_FALSE(calls[0].hasPen());
  EXPECT_EQ(calls[0].brush.color(), QColor(Qt::red));
  // Straight below the robot: the base 10 further down, 5 wide.
  EXPECT_EQ(calls[1].points, polygonOf({{0, -1000}, {2, -1010}, {-2, -1010}}));
  // A point on the robot has no direction: its arrow stands on it, pointing
  // down.
  EXPECT_EQ(calls[2].points, polygonOf({{0, 0}, {-2, 10}, {2, 10}}));

  // The robot moves: the remembered robot item gives its new position.
  robotData.setPose(100, 100, 0);
  // The new pose reaches the robot item through posted events, so they have to run before the next
  // paint.
  processPostedEvents();
  const QVector<PaintCall> moved = paintItem(&arrows, &view);
  ASSERT_EQ(moved.size(), 3);
  // The robot at (100, 100) is now straight above the point. The base corners 102.5 and 97.5 are
  // cut to 102 and 97, which is why they lie unevenly around 100.
  EXPECT_EQ(moved[0].points, polygonOf({{100, 0}, {102, -10}, {97, -10}}));
}

TEST_F(OvQMapPolyItemDrawTest, ArrowsWithoutARobotItemLookAtTheMiddleOfTheDrawing)
{
  struct Case
  {
    const char *what;
    int robotId;
    bool withView;
  };
  // A drawing of no robot, and a drawing painted without a view to find the
  // robot through.
  const Case cases[] = {{"robot id 0", 0, true}, {"no view", MAP_POLY_ITEM_ROBOT_ID, false}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    auto data = makeDrawing(QPolygon({QPoint(100, 200)}), c.robotId);
    OvQMapPolyArrows arrows(data.get(), &prefs, nullptr, 35);
    // The middle of one point's rectangle is the point plus half a unit:
    // the arrow comes from there, s long.
    const QVector<PaintCall> calls = paintItem(&arrows, c.withView ? &view : nullptr);
    ASSERT_EQ(calls.size(), 1);
    // Seen from the middle (100.5, 200.5) the point lies on a diagonal, so the base centre is 7.07
    // further on each axis, at (92.93, 192.93). Half the width, 2.5, shifts the corners by 1.77 on
    // each axis to (94.70, 191.16) and (91.16, 194.70), which are then cut.
    EXPECT_EQ(calls[0].points, polygonOf({{100, 200}, {94, 191}, {91, 194}}));
  }
}

TEST_F(OvQMapPolyItemDrawTest, ALineThatConnectsToTheRobotStartsAtTheRobot)
{
  auto data = makeDrawing(QPolygon({QPoint(1000, 0), QPoint(1000, 1000), QPoint(2000, 1000)}));
  OvQMapPolyLine line(data.get(), &prefs, nullptr, 35);
  EXPECT_FALSE(line.connectsToRobot());
  EXPECT_EQ(line.penWidth(), 10);
  // Margin: pen width + 50. The item was measured before it read its
  // preferences; it measures again when it is shown and at every change.
  expectRectPolyItem(line.boundingRect(), {948, -52, 2052, 1052});
  // Measuring again moves the margin from 52, for a pen width of 2, to 10 + 50 = 60, so the left
  // edge goes from 948 to 940.
  line.handleDataChanged();
  expectRectPolyItem(line.boundingRect(), {940, -60, 2060, 1060});

  QVector<PaintCall> calls = paintItem(&line, &view);
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].kind, PaintCall::Polyline);
  EXPECT_EQ(calls[0].points, polygonOf({{1000, 0}, {1000, 1000}, {2000, 1000}}));
  EXPECT_EQ(calls[0].pen.color(), QColor(Qt::red));
  EXPECT_EQ(calls[0].pen.width(), 10);
  EXPECT_EQ(calls[0].pen.style(), Qt::SolidLine);

  // From here on a separate line from the robot to the first point is drawn before the polyline.
  // The paint above had the view as well and shows that the robot alone adds nothing.
  line.setConnectsToRobot(true);
  EXPECT_TRUE(line.connectsToRobot());
  robotData.setPose(-300, 200, 0);
  processPostedEvents();
  calls = paintItem(&line, &view);
  ASSERT_EQ(calls.size(), 2);
  EXPECT_EQ(calls[0].kind, PaintCall::Line);
  EXPECT_EQ(calls[0].points, polygonOf({{-300, 200}, {1000, 0}}));
  EXPECT_EQ(calls[1].kind, PaintCall::Polyline);

  // Once the robot item is known, the line covers it too.
  line.handleDataChanged();
  // Painting is what found the robot item, so the rectangle can include it only when measured
  // after a paint.
  expectRectPolyItem(line.boundingRect(), OvQ::unionRect({940, -60, 2060, 1060}, robot->boundingRect()));

  // The clone keeps connecting to the robot.
  std::unique_ptr<OvQMapCoordItem> clone(line.clone(nullptr));
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(static_cast<OvQMapPolyLine *>(clone.get())->connectsToRobot());
  // Takes over the copied subject, which the clone does not delete, and keeps it until the clone
  // is gone.
  std::unique_ptr<OvQCoordDataSubject> copy(clone->subject());
  clone.reset();
}

// The line remembers its robot item but must notice when that item goes: the connection is then
// left out and the rectangle shrinks back to the line's own points plus 60. A new item for the
// same robot is found at the next paint, without any call on the line.
TEST_F(OvQMapPolyItemDrawTest, ALineOutlivesItsRobotItemAndFindsTheNextOne)
{
  auto data = makeDrawing(QPolygon({QPoint(1000, 0), QPoint(1000, 500)}));
  OvQMapPolyLine line(data.get(), &prefs, nullptr, 35);
  line.setConnectsToRobot(true);
  // This paint makes the line find the robot item; without it the removal below would have nothing
  // to prove.
  ASSERT_EQ(paintItem(&line, &view).size(), 2);

  ASSERT_TRUE(map.removeItem(robot, true));
  QVector<PaintCall> calls = paintItem(&line, &view);
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].kind, PaintCall::Polyline);
  line.handleDataChanged();
  expectRectPolyItem(line.boundingRect(), {940, -60, 1060, 560});

  // The pose changes before the new item is built, so it starts at (500, 500) and no events need
  // to run.
  robotData.setPose(500, 500, 0);
  robot = new OvQMapRobot(&robotData, nullptr, nullptr, 50);
  ASSERT_TRUE(map.addItem(robot, 50));
  calls = paintItem(&line, &view);
  ASSERT_EQ(calls.size(), 2);
  EXPECT_EQ(calls[0].points, polygonOf({{500, 500}, {1000, 0}}));
}

// Without a first point the connection has no end, so it is left out too.
TEST_F(OvQMapPolyItemDrawTest, AnEmptyLineConnectedToTheRobotDrawsAndCoversNothing)
{
  auto data = makeDrawing(QPolygon());
  OvQMapPolyLine line(data.get(), &prefs, nullptr, 35);
  line.setConnectsToRobot(true);
  EXPECT_TRUE(paintItem(&line, &view).isEmpty());
  // The paint before this had the view, and still the robot's rectangle must not be added to an
  // empty line.
  line.handleDataChanged();
  expectRectPolyItem(line.boundingRect(), {0, 0, 0, 0});
}

// Points are taken two by two: the first with the second, the third with the fourth. The fifth,
// (50, 50), has no partner and is not drawn.
TEST_F(OvQMapPolyItemDrawTest, SegmentsJoinPairsOfPointsAndHaveAWiderMargin)
{
  OvQMapItemUserPrefs thin(QStringLiteral("thin"), Qt::green, 2, false);
  auto data = makeDrawing(
      QPolygon({QPoint(0, 0), QPoint(100, 0), QPoint(0, 100), QPoint(100, 100), QPoint(50, 50)}));
  OvQMapPolySegments segments(data.get(), &thin, nullptr, 35);
  OvQMapPolyLine line(data.get(), &thin, nullptr, 35);
  // Pen width 2: 2 x 2 + 50 against 2 + 50.
  expectRectPolyItem(segments.boundingRect(), {-54, -54, 154, 154});
  expectRectPolyItem(line.boundingRect(), {-52, -52, 152, 152});

  const QVector<PaintCall> calls = paintItem(&segments);
  ASSERT_EQ(calls.size(), 2);
  EXPECT_EQ(calls[0].kind, PaintCall::Line);
  EXPECT_EQ(calls[0].points, polygonOf({{0, 0}, {100, 0}}));
  EXPECT_EQ(calls[1].points, polygonOf({{0, 100}, {100, 100}}));
  EXPECT_EQ(calls[0].pen.width(), 2);
  EXPECT_EQ(calls[0].pen.color(), QColor(Qt::green));
}

// The margin is a plain 50 although the dimension is 10: 1 - 50 = -49 on the left and 5 + 50 = 55
// on the right.
TEST_F(OvQMapPolyItemDrawTest, PointsAreScreenPointsInTheItemColour)
{
  auto data = makeDrawing(QPolygon({QPoint(1, 2), QPoint(3, 4), QPoint(5, 6)}));
  OvQMapPolyPoints points(data.get(), &prefs, nullptr, 35);
  expectRectPolyItem(points.boundingRect(), {-49, -48, 55, 56});
  const QVector<PaintCall> calls = paintItem(&points);
  // All points go into one call, where dots take one call each.
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].kind, PaintCall::Points);
  EXPECT_EQ(calls[0].points, polygonOf({{1, 2}, {3, 4}, {5, 6}}));
  EXPECT_EQ(calls[0].pen.color(), QColor(Qt::red));
}

TEST_F(OvQMapPolyItemDrawTest, ADrawingThatIsNotCurrentDrawsNothingButKeepsItsRectangle)
{
  auto data = makeDrawing(QPolygon({QPoint(100, 200), QPoint(300, 400)}));
  for (const MapPolyItemKindCase &kind : kinds())
  {
    SCOPED_TRACE(kind.className);
    // The kind before left the data uninitialized, so it is made current again before the next
    // item reads it.
    data->setInitialized(true);
    std::unique_ptr<OvQMapPolyItem> item(kind.make(data.get(), &prefs, 35));
    // Shows that the item does draw with current data, so the empty painting below is due to the
    // flag alone.
    ASSERT_FALSE(paintItem(item.get(), &view).isEmpty());
    // A copy, not a reference to the item's own rectangle, so that a later change would show.
    const OvQ::DoubleRect before = item->boundingRect();
    data->setInitialized(false);
    EXPECT_TRUE(paintItem(item.get(), &view).isEmpty());
    expectRectPolyItem(item->boundingRect(), before);
  }
  // Without a subject nothing is drawn either.
  for (const MapPolyItemKindCase &kind : kinds())
  {
    SCOPED_TRACE(kind.className);
    std::unique_ptr<OvQMapPolyItem> item(kind.make(nullptr, &prefs, 35));
    EXPECT_TRUE(paintItem(item.get(), &view).isEmpty());
  }
}

// These items are hit anywhere in their rectangle even when not selected, unlike OvQMapLine. The
// pick (900, -40, 1000, -30) is far from both points and from the line between them, but inside
// the smallest margin of 50.
TEST_F(OvQMapPolyItemDrawTest, ThePickAreaCoversTheMarginAwayFromThePoints)
{
  auto data = makeDrawing(QPolygon({QPoint(0, 0), QPoint(1000, 1000)}));
  for (const MapPolyItemKindCase &kind : kinds())
  {
    SCOPED_TRACE(kind.className);
    std::unique_ptr<OvQMapPolyItem> item(kind.make(data.get(), &prefs, 35));
    EXPECT_TRUE(item->hitTest({900, -40, 1000, -30}, &view));
    EXPECT_FALSE(item->hitTest({2000, 2000, 2100, 2100}, &view));
  }
}

// Here 0 is a size like any other, while in OvQMapLine it keeps the width as it was.
TEST_F(OvQMapPolyItemDrawTest, ADimensionOf0SetsTheSizeToo)
{
  OvQMapItemUserPrefs zero(QStringLiteral("zero"), Qt::red, 0, false);
  auto data = makeDrawing(QPolygon({QPoint(0, 0)}));
  OvQMapPolyArrows arrows(data.get(), &zero, nullptr, 35);
  OvQMapPolyDots dots(data.get(), &zero, nullptr, 35);
  OvQMapPolyLine line(data.get(), &zero, nullptr, 35);
  OvQMapPolySegments segments(data.get(), &zero, nullptr, 35);
  EXPECT_EQ(arrows.arrowSize(), 0);
  EXPECT_EQ(dots.dotDiameter(), 0);
  EXPECT_EQ(line.penWidth(), 0);
  EXPECT_EQ(segments.penWidth(), 0);
  dots.handleDataChanged();
  // With a diameter of 0 only the fixed 50 of the margin is left.
  expectRectPolyItem(dots.boundingRect(), {-50, -50, 50, 50});

  // Preferences changed later are followed.
  zero.setDimension(7);
  // The items are hidden and no events have run: following only while visible holds for the
  // subject, not for the preferences.
  EXPECT_EQ(arrows.arrowSize(), 7);
  EXPECT_EQ(dots.dotDiameter(), 7);
  EXPECT_EQ(line.penWidth(), 7);
  EXPECT_EQ(segments.penWidth(), 7);
}

// None of these items has a subject, so a symbol comes from the icon size and the preferences
// alone.
TEST_F(OvQMapPolyItemDrawTest, SymbolsFollowTheSizeOfTheIcon)
{
  OvQMapPolyArrows arrows(nullptr, &prefs, nullptr, 35);
  QVector<PaintCall> calls = drawSymbol(&arrows);
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].kind, PaintCall::Polygon);
  // The arrow is 12 long and 6 wide around (10, -10), fitted to the icon although the preferences'
  // size is 10.
  EXPECT_EQ(calls[0].points, polygonOf({{10, -4}, {7, -16}, {13, -16}}));
  EXPECT_EQ(calls[0].brush.color(), QColor(Qt::red));

  // D = 10: dots of radius 2, three across 14.
  OvQMapPolyDots dots(nullptr, &prefs, nullptr, 35);
  calls = drawSymbol(&dots);
  ASSERT_EQ(calls.size(), 3);
  // The first dot starts at the icon's left edge, 10 - 7 = 3, and each next one 6 further. The top
  // is the radius away from the centre: -10 - 2 = -12.
  EXPECT_EQ(calls[0].rect, QRectF(3, -12, 4, 4));
  EXPECT_EQ(calls[1].rect, QRectF(9, -12, 4, 4));
  EXPECT_EQ(calls[2].rect, QRectF(15, -12, 4, 4));

  OvQMapPolyLine line(nullptr, &prefs, nullptr, 35);
  calls = drawSymbol(&line);
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].points, polygonOf({{3, -10}, {17, -10}}));
  EXPECT_EQ(calls[0].pen.width(), 10);

  // The segments' pen is no wider than the symbol less 2.
  OvQMapItemUserPrefs wide(QStringLiteral("wide"), Qt::red, 20, false);
  OvQMapPolySegments segments(nullptr, &wide, nullptr, 35);
  calls = drawSymbol(&segments);
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].points, polygonOf({{3, -10}, {17, -10}}));
  // The limit is 14 - 2 = 12, so the preferences' 20 is cut. The 10 of the narrow item below is
  // under it and stays.
  EXPECT_EQ(calls[0].pen.width(), 12);
  OvQMapPolySegments narrow(nullptr, &prefs, nullptr, 35);
  EXPECT_EQ(drawSymbol(&narrow)[0].pen.width(), 10);

  // Points: a sparse checker inside the square of side 6 around the point.
  OvQMapPolyPoints points(nullptr, &prefs, nullptr, 35);
  calls = drawSymbol(&points, 6);
  // Collects the points of all calls, so that only their order counts and not how they are split.
  // For side 6 the square's left edge is 10 - 3 = 7 and its top -10 + 3 = -7, so counting from 1
  // starts at (8, -8).
  QPolygonF drawn;
  for (const PaintCall &call : calls)
    drawn += call.points;
  // i = 1, 3 (left + i = 8, 10), j = 1 .. 4 (top - j = -8 .. -11): column 1
  // takes the odd rows, column 3 (a multiple of 3) the even ones.
  EXPECT_EQ(drawn, polygonOf({{8, -8}, {8, -10}, {10, -9}, {10, -11}}));
}
