// A map over data lines kept compact (as a loaded map hands them over) makes
// a line's item only when somebody asks for it. Every test runs the same
// steps on two maps, one over compact lines and one over the same lines
// added as objects, and expects the same answers: picking, tool tips,
// hiding, the layer's items, edits and removals of the lines' objects, and
// the pixels the views show.

#include "OvQMap.h"

#include "OvQLineData.h"
#include "OvQMapCoordItem.h"
#include "OvQMapData.h"
#include "OvQMapDataLine.h"
#include "OvQMapId.h"
#include "OvQMapItem.h"
#include "OvQMapView.h"

#include "QtWaitFor.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

namespace
{
/// 60 columns by 50 rows of lines 1,000 mm apart, each from (x, y) to
/// (x + 600, y + 300); the scan's extent ends short of the last ones.
const int kColumns = 60;
// 60 columns times 50 rows, so the indices run from 0 to 2,999; the tests work out their expected
// counts from this number.
const int kLines = 3000;
const int kLayer = OvQMap::FIRST_SCAN_LINES_LAYER;

QLine lineAt(int index)
{
  const int x = (index % kColumns) * 1000;
  const int y = (index / kColumns) * 1000;
  return QLine(x, y, x + 600, y + 300);
}

/// A small world rect around the point.
OvQ::DoubleRect around(double x, double y, double half = 5)
{
  return OvQ::DoubleRect{x - half, y - half, x + half, y + half};
}

// A line spans 600 by 300, so its middle lies on the segment and a pick there has to hit it; the
// small rect reaches no neighbour, as the next column starts 400 beyond the line's end.
OvQ::DoubleRect middleOf(const QLine &line)
{
  return around((line.x1() + line.x2()) / 2.0, (line.y1() + line.y2()) / 2.0);
}

// An item that is null or stands for something other than a line gives a null QLine. Two such
// items would compare equal, which is why expectSamePick() compares null-ness and type first.
QLine lineOf(OvQMapItem *item)
{
  auto *coordItem = qobject_cast<OvQMapCoordItem *>(item);
  auto *line = coordItem != nullptr ? qobject_cast<OvQLineData *>(coordItem->subject()) : nullptr;
  return line != nullptr ? QLine(line->startPoint(), line->endPoint()) : QLine();
}

/// Map data with the lines (compact or as objects), a map over it and a
/// shown view of the whole map.
struct Side
{
  // The data is marked initialized before the unlock and the map is built last, so it finds the
  // lines complete. The checks are EXPECT ones because a fatal gtest assertion returns from its
  // function, which a constructor does not permit.
  explicit Side(bool isCompact)
  {
    data = std::make_unique<OvQMapData>(OvQMapId(QStringLiteral("lines.map")));
    data->lock("test");
    data->setNumPoints(2, "");
    data->setMinPos(QPoint(0, 0), "");
    // The extent stops where the last line starts; that line ends at (59600, 49300), so the data's
    // rect has to grow for it.
    data->setMaxPos(QPoint(59000, 49000), "");
    data->setResolution(100, "");
    data->addPointToScan(QPoint(0, 0), "");
    data->addPointToScan(QPoint(59000, 49000), "");
    type = data->getDataLineType("");
    for (int i = 0; i < kLines; ++i)
    {
      const QLine line = lineAt(i);
      if (isCompact)
      {
        EXPECT_TRUE(data->addDataLine("", line.p1(), line.p2()));
        continue;
      }
      auto *object = new OvQLineData(line.p1(), line.p2());
      object->setType(type);
      EXPECT_TRUE(data->addObject(type, object, false, true));
    }
    data->setInitialized(true);
    data->unlock("test");
    processPostedEvents();
    map = std::make_unique<OvQMap>(data.get());
    view = makeView();
  }

  // The view was made over the map and the map over the data, so they go in that order. Resetting
  // them here lets events posted meanwhile run after all three are gone.
  ~Side()
  {
    view.reset();
    map.reset();
    data.reset();
    processPostedEvents();
  }

  // At 0.005 pixels a unit the 300 x 250 window covers 60,000 by 50,000 units around (30000,
  // 25000), which is the whole grid; one line is about 3 pixels wide.
  std::unique_ptr<OvQMapView> makeView()
  {
    auto made = std::make_unique<OvQMapView>(map.get());
    made->setLayerVisible(kLayer, true);
    made->setLayerSelectable(kLayer, true);
    made->setAutoFillBackground(false);
    made->resize(300, 250);
    made->show();
    QApplication::processEvents();
    made->setZoom(OvQ::DoublePoint{30000, 25000}, 0.005);
    return made;
  }

  OvQMapItem *pick(const OvQ::DoubleRect &rect, bool selectableOnly = false)
  {
    return map->findTopmostItem(view.get(), rect, selectableOnly, false);
  }

  QImage image() { return view->grab().toImage(); }

  // Used on the listed side, whose objects exist already; for a single object on the compact side
  // the tests call dataLineSubject(). The index counts the objects still in the data, so it shifts
  // down once an earlier one is taken out.
  OvQLineData *object(int index)
  {
    return qobject_cast<OvQLineData *>(data->objects(type, true).at(index));
  }

  std::unique_ptr<OvQMapData> data;
  std::unique_ptr<OvQMap> map;
  std::unique_ptr<OvQMapView> view;
  QString type;
};

// Images of different size give -1, which fails both a check for 0 and a check for more than 0, so
// a size mismatch cannot pass as either equal or changed.
int differingPixels(const QImage &a, const QImage &b)
{
  if (a.size() != b.size())
    return -1;
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y))
        ++count;
  return count;
}

// Counts pixels darker than mid grey. Two blank views would match perfectly, and this number tells
// whether lines were drawn at all.
int darkPixels(const QImage &image)
{
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128)
        ++count;
  return count;
}

class OvQMapCompactLinesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    compact = std::make_unique<Side>(true);
    listed = std::make_unique<Side>(false);
  }

  void TearDown() override
  {
    compact.reset();
    listed.reset();
  }

  /// Both maps answer a pick at the rect alike; the compact one's item.
  OvQMapItem *expectSamePick(const OvQ::DoubleRect &rect, bool selectableOnly = false)
  {
    // A pick on the compact side may make the line's item, so this helper can lower that map's
    // compact count. When the sides disagree on a hit, the mismatch is reported and the details
    // are skipped.
    OvQMapItem *fromCompact = compact->pick(rect, selectableOnly);
    OvQMapItem *fromListed = listed->pick(rect, selectableOnly);
    EXPECT_EQ(fromCompact == nullptr, fromListed == nullptr);
    if (fromCompact == nullptr || fromListed == nullptr)
      return fromCompact;
    EXPECT_EQ(typeid(*fromCompact), typeid(*fromListed));
    EXPECT_EQ(lineOf(fromCompact), lineOf(fromListed));
    EXPECT_EQ(fromCompact->layer(), fromListed->layer());
    EXPECT_EQ(fromCompact->map(), compact->map.get());
    EXPECT_EQ(fromCompact->isVisible(), fromListed->isVisible());
    EXPECT_EQ(fromCompact->isSelectable(), fromListed->isSelectable());
    auto *compactItem = qobject_cast<OvQMapCoordItem *>(fromCompact);
    auto *listedItem = qobject_cast<OvQMapCoordItem *>(fromListed);
    EXPECT_EQ(compactItem->hasToolTipText(), listedItem->hasToolTipText());
    EXPECT_EQ(compactItem->toolTipText(), listedItem->toolTipText());
    return fromCompact;
  }

  // Equal images are not enough, as both could be empty, so the second check asks for more than
  // 1,000 dark pixels. The helper therefore suits only states in which the lines are visible.
  void expectSameImage(const char *what)
  {
    SCOPED_TRACE(what);
    const QImage fromCompact = compact->image();
    const QImage fromListed = listed->image();
    EXPECT_EQ(differingPixels(fromCompact, fromListed), 0);
    EXPECT_GT(darkPixels(fromCompact), 1000) << "the lines show";
  }

  std::unique_ptr<Side> compact;
  std::unique_ptr<Side> listed;
};

TEST_F(OvQMapCompactLinesTest, TheMapShowsCompactLinesAsItsItemsWould)
{
  EXPECT_EQ(compact->map->compactLineCount(kLayer), kLines);
  EXPECT_EQ(compact->data->madeDataLines(compact->type, 0, nullptr), 0);
  EXPECT_EQ(listed->map->compactLineCount(kLayer), 0);
  EXPECT_EQ(compact->map->layerList(), listed->map->layerList());
  EXPECT_EQ(compact->map->isPictureLayer(kLayer), listed->map->isPictureLayer(kLayer));

  // The lines past the scan's extent grew it as each item would have.
  const OvQ::DoubleRect compactRect = compact->data->boundingRect("");
  const OvQ::DoubleRect listedRect = listed->data->boundingRect("");
  EXPECT_EQ(compactRect.right, listedRect.right);
  EXPECT_EQ(compactRect.bottom, listedRect.bottom);
  EXPECT_EQ(compactRect.left, listedRect.left);
  // Guards the comparisons above against both sides failing to grow: the last column ends at
  // 59,600, beyond the scan's 59,000.
  EXPECT_GT(compactRect.right, 59000);

  const OvQ::DoubleRect compactItems = compact->map->itemsBoundingRect(kLayer);
  const OvQ::DoubleRect listedItems = listed->map->itemsBoundingRect(kLayer);
  EXPECT_EQ(compactItems.left, listedItems.left);
  EXPECT_EQ(compactItems.top, listedItems.top);
  EXPECT_EQ(compactItems.right, listedItems.right);
  EXPECT_EQ(compactItems.bottom, listedItems.bottom);

  expectSameImage("whole map");
  compact->view->setPicturesEnabled(false);
  listed->view->setPicturesEnabled(false);
  expectSameImage("without pictures");
  EXPECT_EQ(compact->map->compactLineCount(kLayer), kLines) << "painting makes no item";
}

TEST_F(OvQMapCompactLinesTest, PickingMakesOnlyTheItemHit)
{
  struct Case
  {
    const char *name;
    OvQ::DoubleRect rect;
    bool hits;
  };
  // This line runs from (34000, 20000) to (34600, 20300). At an x offset of 550 the segment has a
  // y offset of 275, so the offset (550, 10) lies inside the bounding rect but well off the line;
  // (800, 700) lies past its end and short of the next column and row.
  const QLine line = lineAt(1234);
  const Case cases[] = {
      {"middle of a line", middleOf(line), true},
      {"start of the first line", around(0, 0), true},
      {"end of the last line", around(lineAt(kLines - 1).x2(), lineAt(kLines - 1).y2()), true},
      {"inside the line's margin, off the segment", around(line.x1() + 550, line.y1() + 10),
       false},
      {"between the lines", around(line.x1() + 800, line.y1() + 700), false},
      {"outside the map", around(-5000, -5000), false},
  };
  // Counts the items the picks should have made so far. The three hits are three different lines,
  // so the compact count goes 2999, 2998, 2997 and stays there through the misses.
  int hits = 0;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    OvQMapItem *item = expectSamePick(c.rect);
    EXPECT_EQ(item != nullptr, c.hits);
    if (item != nullptr)
    {
      ++hits;
      EXPECT_NE(qobject_cast<OvQMapDataLine *>(item), nullptr);
      EXPECT_EQ(compact->pick(c.rect), item) << "the same item the next time";
    }
    EXPECT_EQ(compact->map->compactLineCount(kLayer), kLines - hits);
    EXPECT_EQ(compact->data->madeDataLines(compact->type, 0, nullptr), hits);
  }
  expectSamePick(middleOf(line), true);

  // The view's own search, which its tool tip and pick handler use.
  const OvQ::DoublePoint screen =
      compact->view->worldToScreen(OvQ::DoublePoint{line.x1() + 300.0, line.y1() + 150.0});
  const QPoint pixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
  OvQMapItem *fromCompact = compact->view->itemAt(pixel, 3, true);
  OvQMapItem *fromListed = listed->view->itemAt(pixel, 3, true);
  ASSERT_NE(fromCompact, nullptr);
  ASSERT_NE(fromListed, nullptr);
  EXPECT_EQ(lineOf(fromCompact), lineOf(fromListed));
  // Compares with the line itself, because two sides that agree on a wrong line would satisfy the
  // check before.
  EXPECT_EQ(lineOf(fromCompact), line);
}

TEST_F(OvQMapCompactLinesTest, HidingOnePickedItemHidesOnlyItsLine)
{
  const QLine line = lineAt(1830);
  const QImage before = compact->image();
  OvQMapItem *compactItem = compact->pick(middleOf(line));
  OvQMapItem *listedItem = listed->pick(middleOf(line));
  ASSERT_NE(compactItem, nullptr);
  ASSERT_NE(listedItem, nullptr);
  // The hidden line now has an item, so the compact side must neither draw it from the compact
  // lines nor make a new item when it is picked there again.
  compactItem->setVisible(false);
  listedItem->setVisible(false);

  expectSameImage("one line hidden");
  EXPECT_GT(differingPixels(before, compact->image()), 0);
  EXPECT_EQ(expectSamePick(middleOf(line)), nullptr);
  EXPECT_NE(expectSamePick(middleOf(lineAt(1831))), nullptr) << "its neighbour stays";

  compactItem->setSelected(true);
  listedItem->setSelected(true);
  compactItem->setVisible(true);
  listedItem->setVisible(true);
  expectSameImage("shown again, selected");
  EXPECT_EQ(expectSamePick(middleOf(line)), compactItem);
}

TEST_F(OvQMapCompactLinesTest, HidingTheTypeHidesEveryLineWithoutMakingItems)
{
  // One line gets its item first, so the type is hidden with both kinds present: one made item and
  // 2,999 compact lines.
  OvQMapItem *picked = expectSamePick(middleOf(lineAt(900)));
  ASSERT_NE(picked, nullptr);
  const QImage shown = compact->image();
  for (Side *side : {compact.get(), listed.get()})
    side->map->setItemsOfTypeActive(side->type, false);
  EXPECT_FALSE(picked->isVisible());
  EXPECT_EQ(compact->map->compactLineCount(kLayer), kLines - 1);
  EXPECT_EQ(expectSamePick(middleOf(lineAt(900))), nullptr);
  EXPECT_EQ(expectSamePick(middleOf(lineAt(901))), nullptr);
  // expectSameImage() would fail here, as it asks for more than 1,000 dark pixels; with the lines
  // hidden the images must match and be nearly free of dark ones.
  EXPECT_EQ(differingPixels(compact->image(), listed->image()), 0);
  EXPECT_LT(darkPixels(compact->image()), 100);

  // A line's item made while the type is hidden is hidden too.
  OvQLineData *object = compact->data->dataLineSubject(compact->type, 901);
  // The object was made through the data, not through a pick on the map, so the map gets to make
  // the matching item when the posted events are delivered.
  processPostedEvents();
  OvQMapCoordItem *made = compact->map->findItemById(object->uniqueId());
  ASSERT_NE(made, nullptr);
  EXPECT_FALSE(made->isVisible());

  for (Side *side : {compact.get(), listed.get()})
    side->map->setItemsOfTypeActive(side->type, true);
  EXPECT_TRUE(made->isVisible());
  expectSameImage("shown again");
  EXPECT_EQ(differingPixels(shown, compact->image()), 0);
  EXPECT_EQ(expectSamePick(middleOf(lineAt(901))), made);
}

TEST_F(OvQMapCompactLinesTest, TheLayersItemsAreEveryLineInOrder)
{
  // Makes one item out of turn, so the full list has to fit it in at its line's place instead of
  // at the front or the end.
  OvQMapItem *picked = compact->pick(middleOf(lineAt(77)));
  ASSERT_NE(picked, nullptr);
  const QList<OvQMapItem *> compactItems = compact->map->itemsOfType(compact->type);
  const QList<OvQMapItem *> listedItems = listed->map->itemsOfType(listed->type);
  ASSERT_EQ(compactItems.size(), kLines);
  ASSERT_EQ(listedItems.size(), kLines);
  for (int i = 0; i < kLines; ++i)
  {
    ASSERT_EQ(lineOf(compactItems.at(i)), lineOf(listedItems.at(i))) << i;
    ASSERT_EQ(compactItems.at(i)->isVisible(), listedItems.at(i)->isVisible()) << i;
  }
  EXPECT_TRUE(compactItems.contains(picked)) << "the item made before is kept";
  EXPECT_EQ(compact->map->compactLineCount(kLayer), 0);

  // The layer's items stand for the map data's objects, in the same order.
  const QList<OvQCoordDataSubject *> objects = compact->data->objects(compact->type, true);
  ASSERT_EQ(objects.size(), kLines);
  // The two lists run in opposite directions: the item at 0 stands for object 2999 and the item at
  // 2999 for object 0.
  for (int i = 0; i < kLines; ++i)
    ASSERT_EQ(qobject_cast<OvQMapCoordItem *>(compactItems.at(kLines - 1 - i))->subject(),
              objects.at(i));
  expectSameImage("every item made");
  EXPECT_EQ(expectSamePick(middleOf(lineAt(77))), picked);
}

TEST_F(OvQMapCompactLinesTest, AnEditedObjectMovesItsItem)
{
  const int index = 2222;
  const QLine before = lineAt(index);
  const QLine after(before.p1() + QPoint(200, 500), before.p2() + QPoint(200, 500));
  // Only the one object is made on the compact side.
  OvQLineData *compactObject = compact->data->dataLineSubject(compact->type, index);
  OvQLineData *listedObject = listed->object(index);
  ASSERT_NE(compactObject, nullptr);
  processPostedEvents();
  EXPECT_EQ(compact->map->compactLineCount(kLayer), kLines - 1) << "its item follows it";

  compactObject->setPoints(after.p1(), after.p2());
  listedObject->setPoints(after.p1(), after.p2());
  processPostedEvents();

  OvQMapItem *moved = expectSamePick(middleOf(after));
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(qobject_cast<OvQMapCoordItem *>(moved)->subject(), compactObject);
  EXPECT_EQ(expectSamePick(middleOf(before)), nullptr);
  EXPECT_EQ(compact->map->findItemById(compactObject->uniqueId()), moved);
  expectSameImage("one line moved");
}

TEST_F(OvQMapCompactLinesTest, AnObjectTakenOutOfTheMapDataTakesItsLineOffTheMap)
{
  struct Case
  {
    const char *name;
    int index;
    bool pickFirst;
  };
  const Case cases[] = {{"line without an item", 400, false}, {"picked line", 1400, true}};
  int taken = 0;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    const QLine line = lineAt(c.index);
    if (c.pickFirst)
    {
      ASSERT_NE(compact->pick(middleOf(line)), nullptr);
    }
    std::unique_ptr<OvQLineData> compactObject(
        compact->data->dataLineSubject(compact->type, c.index));
    std::unique_ptr<OvQLineData> listedObject(listed->object(c.index - taken));
    ASSERT_TRUE(compact->data->takeObject(compactObject.get(), true));
    ASSERT_TRUE(listed->data->takeObject(listedObject.get(), true));
    processPostedEvents();
    ++taken;

    EXPECT_EQ(expectSamePick(middleOf(line)), nullptr);
    EXPECT_EQ(compact->map->findItemById(compactObject->uniqueId()), nullptr);
    EXPECT_EQ(compact->data->lineCount(""), kLines - taken);
    expectSameImage("line taken out");
  }
  EXPECT_EQ(compact->map->itemsOfType(compact->type).size(), kLines - taken);
  EXPECT_EQ(compact->data->objects(compact->type, true).size(), kLines - taken);
}

TEST_F(OvQMapCompactLinesTest, AnItemRemovedFromTheMapTakesItsLineWithIt)
{
  const QLine line = lineAt(2999);
  OvQMapItem *compactItem = compact->pick(middleOf(line));
  OvQMapItem *listedItem = listed->pick(middleOf(line));
  ASSERT_NE(compactItem, nullptr);
  // Selected first, so that taking the item off also has to drop it from the map's selection,
  // checked below as a count of 0.
  compact->map->selectItem(compactItem, true);
  EXPECT_TRUE(compact->map->takeItem(compactItem));
  EXPECT_TRUE(listed->map->takeItem(listedItem));
  // takeItem() gives the item back with neither map nor parent, so the test has to own it from
  // here on.
  std::unique_ptr<OvQMapItem> compactOwned(compactItem);
  std::unique_ptr<OvQMapItem> listedOwned(listedItem);
  EXPECT_EQ(compactItem->map(), nullptr);
  EXPECT_EQ(compactItem->parent(), nullptr);
  EXPECT_EQ(compact->map->selectedItemCount(), 0);

  EXPECT_EQ(expectSamePick(middleOf(line)), nullptr);
  expectSameImage("item taken off the map");
  EXPECT_EQ(compact->map->itemsOfType(compact->type).size(), kLines - 1);
}

TEST_F(OvQMapCompactLinesTest, EveryMapOverTheDataGetsTheItemsOfObjectsMadeByAnother)
{
  // Two maps over one data share its line objects but have an item each. The pick on the first map
  // makes the object, and the second must then count that line as compact no longer and have an
  // item for the same object.
  OvQMap second(compact->data.get());
  EXPECT_EQ(second.compactLineCount(kLayer), kLines);
  OvQMapItem *picked = compact->pick(middleOf(lineAt(5)));
  ASSERT_NE(picked, nullptr);
  processPostedEvents();
  EXPECT_EQ(second.compactLineCount(kLayer), kLines - 1);
  OvQCoordDataSubject *object = qobject_cast<OvQMapCoordItem *>(picked)->subject();
  OvQMapCoordItem *follower = second.findItemById(object->uniqueId());
  ASSERT_NE(follower, nullptr);
  EXPECT_EQ(follower->subject(), object);
  EXPECT_EQ(follower->map(), &second);

  // A third map made afterwards starts with that item too.
  OvQMap third(compact->data.get());
  EXPECT_EQ(third.compactLineCount(kLayer), kLines - 1);

  // New map data empties the map, the made items included.
  second.setMapData(listed->data.get());
  // The new data holds 3,000 lines as objects, so none are compact, and a total of exactly 3,000
  // leaves no room for the item of the old data.
  EXPECT_EQ(second.compactLineCount(kLayer), 0);
  EXPECT_EQ(second.itemsOfType(listed->type).size(), kLines);
}
} // namespace
