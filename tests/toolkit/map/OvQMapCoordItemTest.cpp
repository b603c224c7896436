/*
 * Exercises what a map item standing for a data subject does for itself, with TestCoordItem as the
 * concrete item. A test changes a pose or the prefs, triggers the item by signal or by a direct
 * handleDataChanged(), and reads back its area, tool tip, colour or number of updates. Where
 * repainting matters the item sits on a RecordingMap, which notes the requested rectangles, or on
 * a real map. Items built with a map belong to it; the others belong to the test, which takes them
 * off again if it put them on a map with setMap().
 */
#include "MapTestItems.h"
#include "RecordingMap.h"

#include "LogCapture.h"
#include "OvConfigArg.h"
#include "OvQMapCoordItem.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQPoseData.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QTransform>

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace
{

/// The rectangle a TestCoordItem of the default size covers at (x, y).
OvQ::DoubleRect squareAt(double x, double y)
{
  const double half = TestCoordItem::DEFAULT_SIZE / 2;
  return {x - half, y - half, x + half, y + half};
}

// Wraps the raw pointer so that the test owns the pose. Poses from here are already initialized,
// so an item reads them in its constructor.
std::unique_ptr<OvQPoseData> pose(int x, int y, const QString &name = QString())
{
  return std::unique_ptr<OvQPoseData>(makeTestPose(x, y, QStringLiteral("TestPose"), name));
}

} // namespace

TEST(OvQMapCoordItemTest, ToolTipTextIsNameAndDescription)
{
  struct Case
  {
    const char *name;
    const char *description;
    const char *text;
  };
  // The colon and line break appear only when both parts are there; a lone description stands
  // without them.
  const Case cases[] = {{"Goal1", "", "Goal1"},
                        {"Goal1", "Dock", "Goal1:\nDock"},
                        {"", "Dock", "Dock"},
                        {"", "", ""}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(std::string(c.name) + "/" + c.description);
    auto data = pose(0, 0);
    data->setName(QLatin1String(c.name));
    data->setDescription(QLatin1String(c.description));
    TestCoordItem item(data.get(), nullptr, nullptr, 0);
    EXPECT_EQ(item.toolTipText(), QLatin1String(c.text));
    const bool hasText = *c.text != '\0';
    EXPECT_EQ(item.hasToolTipText(), hasText);
    EXPECT_EQ(item.wantsToolTip(), hasText);
  }
}

TEST(OvQMapCoordItemTest, ToolTipTextListsParametersByType)
{
  const std::string thirty(30, 'x');
  // The 31st character is a z so that the cut shows: 30 characters pass whole, while 31 are
  // shortened to the first 30 plus three dots and the z is gone.
  const std::string thirtyOne = std::string(30, 'y') + "z";
  struct Case
  {
    const char *label;
    OvConfigArg arg;
    QString line; // empty: no line
  };
  // Doubles come out with six significant digits, so 1234567.0 reads 1.23457e+06. An empty string
  // value and a description holder give no line at all, which the empty QString stands for.
  const std::vector<Case> cases = {
      {"int", OvConfigArg("Speed", 250), QStringLiteral("Speed = 250")},
      {"negative int", OvConfigArg("Offset", -3), QStringLiteral("Offset = -3")},
      {"double", OvConfigArg("Ratio", 0.5), QStringLiteral("Ratio = 0.5")},
      {"large double", OvConfigArg("Big", 1234567.0), QStringLiteral("Big = 1.23457e+06")},
      {"true", OvConfigArg("Loud", true), QStringLiteral("Loud = true")},
      {"false", OvConfigArg("Quiet", false), QStringLiteral("Quiet = false")},
      {"string", OvConfigArg("Label", "hello", ""), QStringLiteral("Label = hello")},
      {"string of 30", OvConfigArg("Thirty", thirty.c_str(), ""),
       QStringLiteral("Thirty = ") + QString::fromStdString(thirty)},
      {"string of 31", OvConfigArg("ThirtyOne", thirtyOne.c_str(), ""),
       QStringLiteral("ThirtyOne = ") + QString(30, QLatin1Char('y')) + QStringLiteral("...")},
      {"empty string", OvConfigArg("Empty", "", ""), QString()},
      {"comment", OvConfigArg("a comment", OvConfigArg::DESCRIPTION_HOLDER), QString()},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    auto data = pose(0, 0, QStringLiteral("Goal1"));
    std::list<OvConfigArg> params{c.arg};
    data->setParams(&params);
    TestCoordItem item(data.get(), nullptr, nullptr, 0);
    QString expected = QStringLiteral("Goal1");
    if (!c.line.isEmpty())
      expected += QStringLiteral("\n         ") + c.line;
    EXPECT_EQ(item.toolTipText(), expected);
  }
}

TEST(OvQMapCoordItemTest, ToolTipTextWalksAtMostTwentyParameters)
{
  // Parameters without a line count too: 25 parameters of which the second
  // is an empty string give the lines of parameters 1 and 3 to 20.
  auto data = pose(0, 0);
  std::list<OvConfigArg> params;
  for (int i = 1; i <= 25; ++i)
  {
    const std::string name = "P" + std::to_string(i);
    if (i == 2)
      params.emplace_back(name.c_str(), "", "");
    else
      params.emplace_back(name.c_str(), i);
  }
  data->setParams(&params);
  TestCoordItem item(data.get(), nullptr, nullptr, 0);
  QString expected;
  // QString::arg() fills both %1 marks with the same number, so i = 3 gives "P3 = 3"; skipping 2
  // leaves 19 lines.
  for (int i = 1; i <= 20; ++i)
  {
    if (i != 2)
      expected += QStringLiteral("\n         P%1 = %1").arg(i);
  }
  EXPECT_EQ(item.toolTipText(), expected);
  // Without a name or description there is text, but no tool tip wanted.
  EXPECT_FALSE(item.hasToolTipText());
}

TEST(OvQMapCoordItemTest, ToolTipTextIsCachedUntilTheDataChanges)
{
  auto data = pose(0, 0, QStringLiteral("Before"));
  TestCoordItem item(data.get(), nullptr, nullptr, 0);
  // This read fills the cache. Without it the next check would prove nothing, as the text would be
  // built for the first time after the rename.
  EXPECT_EQ(item.toolTipText(), QLatin1String("Before"));
  data->setName(QStringLiteral("After"));
  EXPECT_EQ(item.toolTipText(), QLatin1String("Before"));
  item.handleDataChanged();
  EXPECT_EQ(item.toolTipText(), QLatin1String("After"));
}

TEST(OvQMapCoordItemTest, ItemWithoutSubjectHasNoToolTipAndNoArea)
{
  TestCoordItem item(nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(item.subject(), nullptr);
  EXPECT_TRUE(item.toolTipText().isEmpty());
  EXPECT_FALSE(item.hasToolTipText());
  EXPECT_FALSE(item.connectSubject());
  EXPECT_EQ(item.realItem(), &item);
  expectRect(item.boundingRect(), OvQ::DoubleRect());
}

TEST(OvQMapCoordItemTest, ItemReadsAnInitializedSubjectAtOnceAndALaterOneWhenItIsReady)
{
  auto ready = pose(1000, 2000);
  TestCoordItem readyItem(ready.get(), nullptr, nullptr, 0);
  EXPECT_EQ(readyItem.updateCount(), 1);
  expectRect(readyItem.boundingRect(), squareAt(1000, 2000));

  // Built directly and left uninitialized, so the item must ignore the pose already set in it
  // until setInitialized(true) announces the data.
  OvQPoseData later(0, OvQPoseData::HEADING_OPTIONAL);
  later.setPose(-500, 300, 0);
  TestCoordItem laterItem(&later, nullptr, nullptr, 0);
  EXPECT_EQ(laterItem.updateCount(), 0);
  expectRect(laterItem.boundingRect(), OvQ::DoubleRect());
  later.setInitialized(true);
  ASSERT_TRUE(processEventsUntil([&] { return laterItem.updateCount() > 0; }));
  expectRect(laterItem.boundingRect(), squareAt(-500, 300));
  // Connecting again does not double the connections.
  laterItem.connectSubject();
  // Counted after the second connectSubject(), so that only the next signal is measured: one
  // connection adds 1, a doubled one would add 2.
  const int count = laterItem.updateCount();
  emit later.dataChanged();
  EXPECT_EQ(laterItem.updateCount(), count + 1);
}

TEST(OvQMapCoordItemTest, DataChangeRepaintsDeferredOnlyInTheRobotLayers)
{
  struct Case
  {
    int layer;
    bool deferred;
  };
  // The cases sit on both sides of the limits: of the layers tried, 21 to 99 defer the repaint,
  // while 20, 100 and the negative one repaint at once.
  const Case cases[] = {{20, false}, {21, true}, {50, true}, {99, true}, {100, false}, {-40, false}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.layer);
    RecordingMap map(nullptr);
    auto data = pose(0, 0);
    TestCoordItem item(data.get(), nullptr, nullptr, c.layer);
    item.setMap(&map);
    // Cleared once the item is on the map, so that a dirty flag seen later comes from the data
    // change alone.
    map.setBoundsDirty(false);
    data->setPose(1000, 0, 0);
    emit data->dataChanged();
    expectRect(item.boundingRect(), squareAt(1000, 0));
    if (c.deferred)
    {
      EXPECT_TRUE(map.updatedRects().isEmpty());
      EXPECT_FALSE(map.isBoundsDirty());
      // The old and the new area wait for the map's timer.
      expectRect(map.scheduledRect(), OvQ::unionRect(squareAt(0, 0), squareAt(1000, 0)));
    }
    else
    {
      // The old area first, then the new one.
      ASSERT_EQ(map.updatedRects().size(), 2);
      expectRect(map.updatedRects()[0], squareAt(0, 0));
      expectRect(map.updatedRects()[1], squareAt(1000, 0));
      EXPECT_TRUE(map.isBoundsDirty());
      expectRect(map.scheduledRect(), OvQ::DoubleRect());
    }
    // The item lives on the stack, so it is taken off the map before both are destroyed.
    item.setMap(nullptr);
  }
}

TEST(OvQMapCoordItemTest, OnARealMapRobotLayersWaitForTheTimerAndOthersMarkTheBounds)
{
  // The poses are declared after the map and so are destroyed before it, while the map still holds
  // their items; an item has to cope with losing its subject.
  OvQMap map(nullptr);
  auto mapObject = pose(0, 0);
  auto robotPart = pose(0, 0);
  // Items made with a map are added to it and owned by it.
  auto *mapItem = new TestCoordItem(mapObject.get(), nullptr, &map, 20);
  auto *robotItem = new TestCoordItem(robotPart.get(), nullptr, &map, 50);
  ASSERT_EQ(mapItem->map(), &map);
  EXPECT_EQ(mapItem->layer(), 20);
  EXPECT_EQ(mapItem->parent(), &map);
  ASSERT_EQ(robotItem->map(), &map);

  map.setBoundsDirty(false);
  robotPart->setPose(100, 0, 0);
  emit robotPart->dataChanged();
  EXPECT_FALSE(map.isBoundsDirty());
  EXPECT_NE(map.findChild<QTimer *>(QStringLiteral("MapUpdateTimer")), nullptr);
  // Just the repaint waits: the item's own area is already the new one, with no events processed
  // in between.
  expectRect(robotItem->boundingRect(), squareAt(100, 0));

  mapObject->setPose(0, 100, 0);
  emit mapObject->dataChanged();
  EXPECT_TRUE(map.isBoundsDirty());
  expectRect(mapItem->boundingRect(), squareAt(0, 100));
}

TEST(OvQMapCoordItemTest, ItemObservingOnlyWhenVisibleListensOnlyWhileShownInAView)
{
  OvQMap map(nullptr);
  auto data = pose(0, 0);
  TestCoordItem item(data.get(), nullptr, nullptr, 35, true);
  // Initialized subjects are read once, but not followed.
  EXPECT_EQ(item.updateCount(), 1);
  emit data->dataChanged();
  EXPECT_EQ(item.updateCount(), 1);

  // Visible, but on no map: nothing to look at.
  item.setVisible(true);
  emit data->dataChanged();
  EXPECT_EQ(item.updateCount(), 1);

  // On a map without a visible view.
  item.setMap(&map);
  OvQMapView view(&map);
  view.resize(200, 200);
  item.setVisible(true);
  emit data->dataChanged();
  EXPECT_EQ(item.updateCount(), 1);

  // With a visible view: connected and caught up at once.
  view.show();
  ASSERT_TRUE(map.isVisibleInAnyView());
  data->setPose(500, 0, 0);
  // Repeating setVisible(true) is what makes the item look again for a visible view. It then
  // connects and reads the pose once, giving exactly 2 updates, so the move to 500 made while it
  // was not listening is not lost.
  item.setVisible(true);
  EXPECT_EQ(item.updateCount(), 2);
  expectRect(item.boundingRect(), squareAt(500, 0));
  item.setVisible(true); // never a second connection
  const int count = item.updateCount();
  emit data->dataChanged();
  EXPECT_EQ(item.updateCount(), count + 1);

  item.setVisible(false);
  emit data->dataChanged();
  EXPECT_EQ(item.updateCount(), count + 1);
  item.setMap(nullptr);
}

TEST(OvQMapCoordItemTest, ItemKeepsItsGeometryWhenTheSubjectIsDestroyed)
{
  auto *data = makeTestPose(300, 400, QStringLiteral("TestPose"), QStringLiteral("Gone"));
  TestCoordItem item(data, nullptr, nullptr, 0);
  item.setColor(QColor(0, 0, 200));
  EXPECT_EQ(item.toolTipText(), QLatin1String("Gone"));
  // destroy() does not delete the object on the spot; the guard set up after it turns null once
  // the deletion has happened. The test holds a raw pointer because it must not delete the pose a
  // second time.
  data->destroy();
  QPointer<OvQPoseData> guard(data);
  ASSERT_TRUE(processEventsUntil([&] {
    // Deferred deletions may not be carried out by merely processing events outside a running
    // event loop, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return guard.isNull();
  }));
  EXPECT_EQ(item.subject(), nullptr);
  EXPECT_TRUE(item.toolTipText().isEmpty());
  EXPECT_FALSE(item.hasToolTipText());
  // The tool tip goes with the subject, cached text included, but the area and the colour are the
  // item's own and last.
  expectRect(item.boundingRect(), squareAt(300, 400));
  EXPECT_FALSE(item.connectSubject());

  // The transform below takes (300, 400) to pixel (5, 5), as 300 x 0.05 - 10 = 5 and 400 x 0.05 -
  // 15 = 5, so that pixel must have the item's colour. Painting has to work here without a subject
  // and without a view.
  QImage image(10, 10, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  // Map the item's square onto the image.
  painter.setWorldTransform(QTransform(0.05, 0, 0, 0.05, -10, -15));
  item.paint(nullptr, OvQ::DoubleRect(), &painter, 1);
  painter.end();
  EXPECT_EQ(image.pixelColor(5, 5), QColor(0, 0, 200));
}

TEST(OvQMapCoordItemTest, PrefsGiveTheColourAndAreFollowed)
{
  OvQMapItemUserPrefs first(QStringLiteral("first"), QColor(10, 20, 30), 4, false);
  OvQMapItemUserPrefs second(QStringLiteral("second"), QColor(40, 50, 60), 4, false);
  TestCoordItem item(nullptr, &first, nullptr, 0);
  EXPECT_EQ(item.userPrefs(), &first);
  EXPECT_EQ(item.color(), QColor(10, 20, 30));
  first.setColor(OvQMapItemUserPrefs::COLOR, QColor(11, 21, 31));
  EXPECT_EQ(item.color(), QColor(11, 21, 31));

  {
    // Null prefs are refused with a message and the former ones stay in use.
    QtMessageCapture messages;
    item.setUserPrefs(nullptr);
    EXPECT_TRUE(messages.contains(QStringLiteral("\"prefs != NULL\"")));
  }
  EXPECT_EQ(item.userPrefs(), &first);

  item.setUserPrefs(&second);
  EXPECT_EQ(item.userPrefs(), &second);
  EXPECT_EQ(item.color(), QColor(40, 50, 60));
  first.setColor(OvQMapItemUserPrefs::COLOR, QColor(1, 2, 3));
  EXPECT_EQ(item.color(), QColor(40, 50, 60)) << "the old prefs are no longer followed";
  second.setColor(OvQMapItemUserPrefs::COLOR, QColor(4, 5, 6));
  EXPECT_EQ(item.color(), QColor(4, 5, 6));
}

TEST(OvQMapCoordItemTest, PrefsReadNullOnceDeleted)
{
  auto *prefs = new OvQMapItemUserPrefs(QStringLiteral("gone"), Qt::red, 4, false);
  TestCoordItem item(nullptr, prefs, nullptr, 0);
  delete prefs;
  EXPECT_EQ(item.userPrefs(), nullptr);
  // Handling a change after the prefs are gone must not reset the colour; the last one known
  // stays.
  item.handlePrefsChanged();
  EXPECT_EQ(item.color(), QColor(Qt::red));
}

TEST(OvQMapCoordItemTest, ItemsSharingPrefsFollowThemUntilTheyGoOrThePrefsAreCutOff)
{
  auto *prefs = new OvQMapItemUserPrefs(QStringLiteral("shared"), Qt::red, 4, false);
  std::vector<std::unique_ptr<TestCoordItem>> items;
  // 200 items listen to one prefs object and 180 of them go, leaving indices 0, 10, 20 up to 190.
  // Losing that many receivers must not cost the remaining 20 their updates.
  for (int i = 0; i < 200; ++i)
    items.push_back(std::make_unique<TestCoordItem>(nullptr, prefs, nullptr, 0));
  // Most of them go, the first and every tenth stay.
  for (size_t i = 1; i < items.size(); ++i)
    if (i % 10 != 0)
      items[i].reset();
  prefs->setColor(OvQMapItemUserPrefs::COLOR, QColor(1, 2, 3));
  for (const auto &item : items)
  {
    if (item != nullptr)
    {
      EXPECT_EQ(item->color(), QColor(1, 2, 3));
    }
  }

  // One that switches to other prefs and back listens once, not twice.
  OvQMapItemUserPrefs other(QStringLiteral("other"), Qt::blue, 4, false);
  items[10]->setUserPrefs(&other);
  items[10]->setUserPrefs(prefs);
  int changes = 0;
  // This connection counts how often the prefs signal, which has to be once for one setColor(); it
  // does not count what the items receive.
  QObject::connect(prefs, &OvQUserPrefs::prefsChanged, [&changes] { ++changes; });
  prefs->setColor(OvQMapItemUserPrefs::COLOR, QColor(4, 5, 6));
  EXPECT_EQ(items[10]->color(), QColor(4, 5, 6));
  EXPECT_EQ(items[20]->color(), QColor(4, 5, 6));
  EXPECT_EQ(changes, 1);

  // Cut off from every receiver, as the prototype manager does: nobody
  // follows; an item made afterwards follows alone.
  QObject::disconnect(prefs, nullptr, nullptr, nullptr);
  auto late = std::make_unique<TestCoordItem>(nullptr, prefs, nullptr, 0);
  prefs->setColor(OvQMapItemUserPrefs::COLOR, QColor(7, 8, 9));
  EXPECT_EQ(items[0]->color(), QColor(4, 5, 6));
  EXPECT_EQ(late->color(), QColor(7, 8, 9));

  // Prefs deleted before their items.
  delete prefs;
  EXPECT_EQ(late->userPrefs(), nullptr);
  // The late item and the surviving ones now outlive their prefs, so their destruction has to
  // manage without them.
  late.reset();
  items.clear();
}

TEST(OvQMapCoordItemTest, CopyStateGivesLayerAndSelectableAndHidesTheTarget)
{
  auto data = pose(0, 0);
  TestCoordItem source(data.get(), nullptr, nullptr, 42);
  source.setSelectable(false);
  source.setVisible(true);
  source.setSelected(true);
  TestCoordItem target(nullptr, nullptr, nullptr, 7);
  target.setVisible(true);
  // Visibility and selection are not taken over: the source is visible and selected, yet the
  // target, made visible beforehand, ends up neither.
  source.copyStateTo(&target);
  EXPECT_EQ(target.layer(), 42);
  EXPECT_FALSE(target.isSelectable());
  EXPECT_FALSE(target.isVisible());
  EXPECT_FALSE(target.isSelected());

  QtMessageCapture messages;
  source.copyStateTo(nullptr);
  EXPECT_TRUE(messages.contains(QStringLiteral("\"target != NULL\"")));
}

TEST(OvQMapCoordItemTest, CloneStartsHiddenOnNoMapWithTheLayer)
{
  RecordingMap map(nullptr);
  OvQMapItemUserPrefs prefs(QStringLiteral("clone"), QColor(10, 20, 30), 4, false);
  auto data = pose(0, 0);
  auto other = pose(700, 800);
  TestCoordItem prototype(data.get(), &prefs, nullptr, 42);
  prototype.setMap(&map);
  prototype.setVisible(true);
  // The prototype gives its prefs and layer, but the clone's area comes from the pose passed in,
  // and neither the prototype's map nor its visibility is passed on. The caller owns the result.
  std::unique_ptr<OvQMapCoordItem> clone(prototype.clone(other.get()));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->subject(), other.get());
  EXPECT_EQ(clone->map(), nullptr);
  EXPECT_EQ(clone->layer(), 42);
  EXPECT_FALSE(clone->isVisible());
  EXPECT_EQ(clone->userPrefs(), &prefs);
  EXPECT_EQ(clone->color(), QColor(10, 20, 30));
  expectRect(clone->boundingRect(), squareAt(700, 800));
  expectRect(clone->extentRect(nullptr), squareAt(700, 800));
  prototype.setMap(nullptr);
}

TEST(OvQMapCoordItemTest, LiveCountFollowsConstructionAndIsLogged)
{
  // Other items may be alive in the same process, so the test compares with the count at its start
  // instead of with zero.
  const int before = OvQMapCoordItem::objectCount();
  {
    TestCoordItem item(nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(OvQMapCoordItem::objectCount(), before + 1);
    LogCapture log;
    OvQMapCoordItem::printObjectCount();
    EXPECT_TRUE(log.contains("OvQMapCoordItem current object count = " +
                             std::to_string(before + 1)));
  }
  EXPECT_EQ(OvQMapCoordItem::objectCount(), before);
}
