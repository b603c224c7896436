/*
 * Checks the base class of map items: state flags, the look they give while painting, repaint
 * requests, geometry tests and text drawing. Painting lends the item a temporary colour, draws an
 * outline if the item is selected or highlighted, calls the virtual draw method and then puts the
 * colour back. Small item classes record what draw() sees, images show the pixels that result, and
 * a recording map collects the areas an item asks to have repainted. Most checks run from tables
 * whose rows sit on both sides of a limit.
 */
#include "MapTestItems.h"
#include "RecordingMap.h"
#include "RecordingPainter.h"

#include "LogCapture.h"
#include "OvQMap.h"
#include "OvQMapItem.h"
#include "OvQMapView.h"

#include <QImage>
#include <QMetaObject>
#include <QPainter>
#include <QTransform>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

OvQ::DoubleRect rect(double left, double top, double right, double bottom)
{
  return {left, top, right, bottom};
}

/// An item that paints nothing of its own, so that the outline stays visible,
/// and notes the colour that draw() and drawBackground() see.
class SilentItem : public OvQMapItem
{
public:
  SilentItem() : OvQMapItem(nullptr, 0) {}
  // Left empty so that nothing replaces the rectangle handed to setRect().
  void computeBoundingRect() override {}
  void setRect(const OvQ::DoubleRect &rect) { myBoundingRect = rect; }
  void draw(OvQMapView *, const OvQ::DoubleRect &, QPainter *, int level) override
  {
    seen.push_back({QStringLiteral("draw"), color(), level});
  }
  void drawBackground(OvQMapView *, const OvQ::DoubleRect &, QPainter *, int level) override
  {
    seen.push_back({QStringLiteral("bg"), color(), level});
  }

  // The colour is noted during the call because the look is gone by the time paint() returns.
  struct Seen
  {
    QString what;
    QColor color;
    int level;
  };
  std::vector<Seen> seen;
};

/// An item that keeps the base draw().
class UndrawnItem : public OvQMapItem
{
public:
  UndrawnItem() : OvQMapItem(nullptr, 0) {}
  void computeBoundingRect() override {}
};

/// A view whose zoom the test chooses.
class FixedZoomView : public OvQMapView
{
public:
  FixedZoomView(OvQMap *map, double zoom) : OvQMapView(map), myZoom(zoom) {}
  // Overriding the virtual getter fixes the zoom without setting up the size or visible area of
  // the view.
  double zoom() override { return myZoom; }

private:
  double myZoom;
};

QImage whiteImage()
{
  QImage image(60, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

} // namespace

TEST(OvQMapItemTest, NewItemIsSelectableAndEnabledButHiddenBlackAndWithoutArea)
{
  // Compared with a starting count, not with zero, since other items may be alive in the process.
  const int before = OvQMapItem::objectCount();
  {
    TestMapItem item(QStringLiteral("i"), nullptr, 35);
    EXPECT_EQ(OvQMapItem::objectCount(), before + 1);
    EXPECT_TRUE(item.isSelectable());
    EXPECT_TRUE(item.isEnabled());
    EXPECT_FALSE(item.isVisible());
    EXPECT_FALSE(item.isActive());
    EXPECT_FALSE(item.isSelected());
    EXPECT_FALSE(item.isHighlighted());
    EXPECT_EQ(item.color(), QColor(Qt::black));
    expectRect(item.boundingRect(), OvQ::DoubleRect());
    EXPECT_EQ(item.map(), nullptr);
    EXPECT_EQ(item.parent(), nullptr);
    EXPECT_EQ(item.layer(), 35);
    EXPECT_FALSE(item.drawOnTop());
  }
  EXPECT_EQ(OvQMapItem::objectCount(), before);
}

TEST(OvQMapItemTest, LayerWithoutMapIsKeptOnlyAboveTheNullLayer)
{
  struct Case
  {
    int given;
    int kept;
  };
  // The limit is exclusive: -100 and -101 both become 0, while -99 is kept.
  const Case cases[] = {{-101, 0}, {-100, 0}, {-99, -99}, {0, 0}, {100, 100}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.given);
    TestMapItem item(QStringLiteral("i"), nullptr, c.given);
    EXPECT_EQ(item.layer(), c.kept);
  }
}

TEST(OvQMapItemTest, StateLookIsLentToDrawAndTakenBackAfterwards)
{
  const QColor red(255, 0, 0);
  const QColor white(255, 255, 255);
  const QColor black(0, 0, 0);
  // A default QColor is invalid, which the loop below tests with isValid().
  const QColor none; // no outline
  struct Case
  {
    const char *label;
    bool selected;
    bool highlighted;
    bool enabled;
    QColor color;
    QColor drawn;
    QColor outline;
  };
  // The order of precedence is selected, highlighted, disabled. Selection keeps the item's colour
  // and adds an outline, highlighting lightens it and adds another, disabling greys it without
  // one. For red the weighted brightness is (11 * 255) >> 5 = 87, which is below 160 and so gives
  // a factor of 150.
  const Case cases[] = {
      {"plain", false, false, true, red, red, none},
      {"selected", true, false, true, red, red, QColor(255, 0, 255)},
      {"selection wins over highlight", true, true, true, red, red, QColor(255, 0, 255)},
      {"selection wins over disabled", true, false, false, red, red, QColor(255, 0, 255)},
      {"highlighted black", false, true, true, black, QColor(128, 128, 128), QColor(0, 0, 128)},
      {"highlighted white", false, true, true, white, white.lighter(105), QColor(0, 0, 128)},
      {"highlight wins over disabled", false, true, false, red, red.lighter(150),
       QColor(0, 0, 128)},
      {"disabled red", false, false, false, red, QColor::fromHsv(0, 70, 150), none},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    // paint() and paintBackground() must lend the same look, so each row runs through both.
    for (bool background : {false, true})
    {
      SCOPED_TRACE(background ? "paintBackground" : "paint");
      SilentItem item;
      item.setRect(rect(10, 10, 40, 40));
      item.setColor(c.color);
      item.setSelected(c.selected);
      item.setHighlighted(c.highlighted);
      item.setEnabled(c.enabled);

      QImage image = whiteImage();
      QPainter painter(&image);
      if (background)
        item.paintBackground(nullptr, rect(0, 0, 60, 60), &painter, 3);
      else
        item.paint(nullptr, rect(0, 0, 60, 60), &painter, 3);
      // The painter has to finish with the image before its pixels are read.
      painter.end();

      ASSERT_EQ(item.seen.size(), 1u);
      EXPECT_EQ(item.seen[0].what, QLatin1String(background ? "bg" : "draw"));
      EXPECT_EQ(item.seen[0].color, c.drawn);
      EXPECT_EQ(item.seen[0].level, 3);
      EXPECT_EQ(item.color(), c.color) << "the look outlasted the call";

      // The outline runs along the bounding rectangle; inside stays white.
      const QColor edge = image.pixelColor(10, 25);
      const QColor inside = image.pixelColor(25, 25);
      EXPECT_EQ(inside, QColor(Qt::white));
      if (c.outline.isValid())
      {
        EXPECT_EQ(edge, c.outline);
        EXPECT_EQ(image.pixelColor(25, 10), c.outline);
      }
      else
      {
        EXPECT_EQ(edge, QColor(Qt::white));
      }
    }
  }
}

TEST(OvQMapItemTest, TheOutlineIsOneScreenPixelWideAtEveryZoom)
{
  SilentItem item;
  item.setRect(rect(1000, 1000, 4000, 4000));
  item.setSelected(true);
  RecordingPaintDevice device;
  {
    // A map painter: millimetres, here a tenth of a pixel each.
    QPainter painter(&device);
    // The rectangle is 3000 units wide and comes out as 300 pixels. A pen one unit wide would
    // shrink to a tenth of a pixel with it; a cosmetic pen ignores the scale and stays at one
    // pixel.
    painter.scale(0.1, 0.1);
    item.paint(nullptr, rect(0, 0, 6000, 6000), &painter, 1);
  }
  // The item's own draw() paints nothing, so the one call recorded is the outline.
  ASSERT_EQ(device.calls().size(), 1);
  const PaintCall &outline = device.calls()[0];
  EXPECT_EQ(outline.kind, PaintCall::Rect);
  EXPECT_EQ(outline.pen.color(), QColor(255, 0, 255));
  EXPECT_EQ(outline.pen.width(), 1);
  EXPECT_TRUE(outline.pen.isCosmetic());
}

// The outline comes before draw(), so an item that fills its rectangle hides part of it. A marker
// that must stay on top has to be painted by the item's own draw().
TEST(OvQMapItemTest, ItemPaintsOverItsOutline)
{
  TestMapItem item(QStringLiteral("over"), nullptr, 0, rect(10, 10, 40, 40));
  item.setColor(QColor(0, 200, 0));
  item.setSelected(true);
  QImage image = whiteImage();
  QPainter painter(&image);
  item.paint(nullptr, rect(0, 0, 60, 60), &painter, 1);
  painter.end();
  // The fill covers the outline's left and top edges.
  EXPECT_EQ(image.pixelColor(10, 25), QColor(0, 200, 0));
  EXPECT_EQ(image.pixelColor(25, 25), QColor(0, 200, 0));
}

TEST(OvQMapItemTest, LighterColorLightensDarkColoursMore)
{
  SilentItem item;
  // For a grey the brightness is its level.
  struct Case
  {
    int grey;
    int factor;
  };
  // The pairs sit on the steps of the scale: 220 and up gives 105, 210 to 219 gives 115, 200 to
  // 209 gives 120, 180 to 199 gives 125, 160 to 179 gives 145, and anything darker gives 150.
  const Case cases[] = {{255, 105}, {220, 105}, {219, 115}, {210, 115}, {209, 120}, {200, 120},
                        {199, 125}, {180, 125}, {179, 145}, {160, 145}, {159, 150}, {1, 150}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.grey);
    const QColor grey(c.grey, c.grey, c.grey);
    EXPECT_EQ(item.lighterColor(grey), grey.lighter(c.factor));
  }
  // Black is a special case: lighter() multiplies the brightness, and zero times any factor stays
  // black, so a fixed grey is returned.
  EXPECT_EQ(item.lighterColor(QColor(0, 0, 0)), QColor(128, 128, 128));
  // Green weighs most: (16 * 255) >> 5 = 127.
  EXPECT_EQ(item.lighterColor(QColor(0, 255, 0)), QColor(0, 255, 0).lighter(150));
  // (16 * 255 + 11 * 255) >> 5 = 215.
  EXPECT_EQ(item.lighterColor(QColor(255, 255, 0)), QColor(255, 255, 0).lighter(115));
}

TEST(OvQMapItemTest, DisabledColorKeepsOnlyTheHue)
{
  SilentItem item;
  // Pure blue has saturation and value 255; they become 70 and 150 while the hue stays.
  const QColor greyed = item.disabledColor(QColor(0, 0, 255));
  EXPECT_EQ(greyed.hsvHue(), QColor(0, 0, 255).hsvHue());
  EXPECT_EQ(greyed.hsvSaturation(), 70);
  EXPECT_EQ(greyed.value(), 150);
  EXPECT_EQ(item.selectedColor(), QColor(255, 0, 255));
  EXPECT_EQ(item.highlightedColor(), QColor(0, 0, 128));
}

TEST(OvQMapItemTest, StateSettersRepaintOnlyWhenTheValueChanges)
{
  RecordingMap map(nullptr);
  TestMapItem item(QStringLiteral("flags"), nullptr, 10, rect(1, 2, 3, 4));
  item.setMap(&map);

  // Holds a setter and its getter as member pointers, so that one loop can put the four flags
  // through the same steps.
  struct Setter
  {
    const char *name;
    void (OvQMapItem::*set)(bool);
    bool (OvQMapItem::*get)() const;
  };
  const Setter setters[] = {{"selected", &OvQMapItem::setSelected, &OvQMapItem::isSelected},
                            {"selectable", &OvQMapItem::setSelectable, &OvQMapItem::isSelectable},
                            {"highlighted", &OvQMapItem::setHighlighted, &OvQMapItem::isHighlighted},
                            {"enabled", &OvQMapItem::setEnabled, &OvQMapItem::isEnabled}};
  for (const Setter &setter : setters)
  {
    SCOPED_TRACE(setter.name);
    const bool value = (item.*setter.get)();
    // Clearing at the start of a round also drops the repaint caused by restoring the flag at the
    // end of the round before. Setting the value the item already has must then record nothing,
    // and the opposite value exactly one area.
    map.clearRecords();
    (item.*setter.set)(value);
    EXPECT_TRUE(map.updatedRects().isEmpty());
    (item.*setter.set)(!value);
    EXPECT_EQ((item.*setter.get)(), !value);
    ASSERT_EQ(map.updatedRects().size(), 1);
    expectRect(map.updatedRects()[0], rect(1, 2, 3, 4));
    // The other flags are untouched.
    (item.*setter.set)(value);
  }

  map.clearRecords();
  item.setVisible(true);
  item.setColor(Qt::red);
  EXPECT_TRUE(map.updatedRects().isEmpty()) << "setVisible and setColor never repaint";
  // Hidden again so that show() has something to change. As setVisible() is silent, the single
  // record below comes from show().
  item.setVisible(false);
  item.show();
  EXPECT_TRUE(item.isVisible());
  EXPECT_EQ(map.updatedRects().size(), 1);
  item.setMap(nullptr);
}

TEST(OvQMapItemTest, SetActiveIsTheVisibleFlagAndRepaintsOnChange)
{
  RecordingMap map(nullptr);
  TestMapItem item(QStringLiteral("active"), nullptr, 10, rect(1, 2, 3, 4));
  item.setActive(true);
  EXPECT_TRUE(item.isVisible());
  EXPECT_TRUE(item.isActive());
  item.setMap(&map);
  // The flag is already true from before the item had a map, so there is no change and no repaint.
  item.setActive(true);
  EXPECT_TRUE(map.updatedRects().isEmpty());
  // The map view's preferences switch prototypes by name.
  ASSERT_TRUE(QMetaObject::invokeMethod(&item, "setActive", Qt::DirectConnection,
                                        Q_ARG(bool, false)));
  EXPECT_FALSE(item.isVisible());
  EXPECT_EQ(map.updatedRects().size(), 1);
  // Both names work on one flag, so isActive() follows setVisible() too.
  item.setVisible(true);
  EXPECT_TRUE(item.isActive());
  item.setMap(nullptr);
}

TEST(OvQMapItemTest, UpdateRepaintsTheDrawnAreaOnceThenTheBoundingRectangle)
{
  RecordingMap map(nullptr);
  TestMapItem item(QStringLiteral("drawn"), nullptr, 10, rect(0, 0, 10, 10));
  item.setMap(&map);
  item.addDrawnRect(rect(100, 100, 110, 120));
  item.addDrawnRect(rect(-50, 200, -40, 210));
  item.addDrawnRect(OvQ::DoubleRect()); // no rectangle: changes nothing
  // The first request covers where the item was last drawn, so that old traces are cleared, and
  // the second where it is now. The drawn area is the union of the added rectangles: left -50 and
  // bottom 210 come from the second, top 100 and right 110 from the first. Had the empty one been
  // joined in, top would be 0.
  item.update();
  ASSERT_EQ(map.updatedRects().size(), 2);
  expectRect(map.updatedRects()[0], rect(-50, 100, 110, 210));
  expectRect(map.updatedRects()[1], rect(0, 0, 10, 10));

  map.clearRecords();
  // The drawn area was used up by the first update, so the bounding rectangle is all that is left.
  item.update();
  ASSERT_EQ(map.updatedRects().size(), 1);
  expectRect(map.updatedRects()[0], rect(0, 0, 10, 10));
  item.setMap(nullptr);
}

TEST(OvQMapItemTest, ScheduleUpdateLeavesTheAreasToTheMapsTimer)
{
  RecordingMap map(nullptr);
  TestMapItem item(QStringLiteral("drawn"), nullptr, 10, rect(0, 0, 10, 10));
  item.setMap(&map);
  item.addDrawnRect(rect(100, 100, 110, 120));
  // Drawn area and bounding rectangle are merged into one pending area: (0, 0, 10, 10) joined with
  // (100, 100, 110, 120) gives (0, 0, 110, 120).
  item.scheduleUpdate();
  EXPECT_TRUE(map.updatedRects().isEmpty());
  expectRect(map.scheduledRect(), rect(0, 0, 110, 120));

  // The drawn area went with the first request.
  map.handleScheduleUpdateTimeout();
  map.clearRecords();
  item.scheduleUpdate();
  expectRect(map.scheduledRect(), rect(0, 0, 10, 10));
  map.handleScheduleUpdateTimeout();
  item.setMap(nullptr);
}

// Without a map there is nobody to ask for a repaint. The calls have to return normally and the
// flags must change all the same.
TEST(OvQMapItemTest, ItemOnNoMapRequestsNothing)
{
  TestMapItem item(QStringLiteral("alone"), nullptr, 10, rect(0, 0, 10, 10));
  item.addDrawnRect(rect(5, 5, 20, 20));
  item.update();
  item.scheduleUpdate();
  item.show();
  item.setSelected(true);
  EXPECT_TRUE(item.isVisible());
  EXPECT_TRUE(item.isSelected());
}

TEST(OvQMapItemTest, IntersectsAndIsInsideIncludeTheEdges)
{
  TestMapItem item(QStringLiteral("edges"), nullptr, 0, rect(10, 20, 30, 40));
  struct Case
  {
    const char *label;
    OvQ::DoubleRect area;
    bool intersects;
    bool inside;
  };
  // Touching counts as intersecting: an area that starts at x = 30 meets the item's right edge at
  // 30, one that starts at 30.5 does not. Being inside means that the area holds the whole item,
  // so the small area within the item intersects it but is not a case of the item being inside.
  const Case cases[] = {
      {"equal", rect(10, 20, 30, 40), true, true},
      {"larger", rect(0, 0, 100, 100), true, true},
      {"touches the right edge", rect(30, 0, 50, 100), true, false},
      {"touches the top edge", rect(0, 0, 100, 20), true, false},
      {"just past the right edge", rect(30.5, 0, 50, 100), false, false},
      {"inside it", rect(15, 25, 20, 30), true, false},
      {"one edge short", rect(10, 20, 29.9, 40), true, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(item.intersects(c.area), c.intersects);
    EXPECT_EQ(item.hitTest(c.area, nullptr), c.intersects);
    EXPECT_EQ(item.isInside(c.area, nullptr), c.inside);
  }
}

TEST(OvQMapItemTest, WorldToPixelsScalesByTheViewsZoom)
{
  OvQMap map(nullptr);
  FixedZoomView view(&map, 0.25);
  // The length is multiplied by the zoom, 400 * 0.25 = 100, and a negative length keeps its sign.
  EXPECT_DOUBLE_EQ(OvQMapItem::worldToPixels(&view, 400), 100);
  EXPECT_DOUBLE_EQ(OvQMapItem::worldToPixels(&view, -8), -2);
}

TEST(OvQMapItemTest, DrawTextComesOutUprightUnderAFlippedView)
{
  QImage image(120, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  // A view's transformation: world y grows upward, 100 pixels high.
  painter.setWorldTransform(QTransform(1, 0, 0, -1, 0, 100));
  painter.setPen(Qt::black);
  // drawText() has to flip the painter to undo the view's mirroring; this copy shows that the flip
  // does not leak out to the caller.
  const QTransform before = painter.worldTransform();
  // The fractions are cut off, not rounded: 50.7 counts as 50, which puts the baseline at row 50
  // and not 49.
  OvQMapItem::drawText(&painter, 10.9, 50.7, QStringLiteral("HHHH"));
  EXPECT_EQ(painter.worldTransform(), before) << "the painter state is restored";
  painter.end();

  // The baseline sits at screen row 100 - 50 = 50; upright capitals lie above
  // it.
  int above = 0;
  int below = 0;
  // A capital H has no part below the baseline, so a dark pixel under row 50 would mean that the
  // text came out mirrored.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 120; ++x)
      if (image.pixelColor(x, y) != QColor(Qt::white))
        (y <= 50 ? above : below) += 1;
  EXPECT_GT(above, 0) << "no text drawn (no font?)";
  EXPECT_EQ(below, 0);
}

TEST(OvQMapItemTest, BoxedTextHasABoxOnlyWhileHighlightedOrSelected)
{
  struct Case
  {
    const char *label;
    bool highlighted;
    bool selected;
    bool boxed;
  };
  const Case cases[] = {{"plain", false, false, false},
                        {"highlighted", true, false, true},
                        {"selected", false, true, true}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    TestMapItem item(QStringLiteral("label"), nullptr, 0);
    item.setHighlighted(c.highlighted);
    item.setSelected(c.selected);
    QImage image = whiteImage();
    QPainter painter(&image);
    // The text is empty so that the box alone can colour a pixel. The left edge moves from 10 to
    // 11, which is why column 10 stays white even with a box.
    item.drawBoxedText(&painter, rect(10, 10, 50, 40), QString(), QColor(0, 0, 255));
    painter.end();
    EXPECT_EQ(image.pixelColor(30, 25), c.boxed ? QColor(0, 0, 255) : QColor(Qt::white));
    // The box is the rectangle shrunk by one pixel on every side.
    EXPECT_EQ(image.pixelColor(10, 25), QColor(Qt::white));
    if (c.boxed)
    {
      EXPECT_EQ(image.pixelColor(11, 25), QColor(0, 0, 255));
    }
  }
}

TEST(OvQMapItemTest, BaseDrawOnlyLogsThatItWasNotOverridden)
{
  LogCapture log;
  UndrawnItem item;
  item.setColor(Qt::red);
  QImage image = whiteImage();
  QPainter painter(&image);
  // The base draw() logs and the base drawBackground() is silent, so both calls together leave a
  // single entry.
  item.paint(nullptr, rect(0, 0, 60, 60), &painter, 1);
  item.paintBackground(nullptr, rect(0, 0, 60, 60), &painter, 1);
  painter.end();
  EXPECT_EQ(log.count("OvQMapItem::draw() should be overridden"), 1u);
  EXPECT_EQ(image.pixelColor(30, 30), QColor(Qt::white));
}

TEST(OvQMapItemTest, FlipMatrixTurnsYAndTheCountIsLogged)
{
  // The matrix maps (x, y) to (x, -y) with no shift, turning between world coordinates that grow
  // upward and screen rows that grow downward.
  const OvQWMatrix &flip = OvQMapItem::flipMatrix();
  EXPECT_EQ(flip.m11(), 1);
  EXPECT_EQ(flip.m12(), 0);
  EXPECT_EQ(flip.m21(), 0);
  EXPECT_EQ(flip.m22(), -1);
  EXPECT_EQ(flip.dx(), 0);
  EXPECT_EQ(flip.dy(), 0);
  LogCapture log;
  TestMapItem item(QStringLiteral("count"), nullptr, 0);
  OvQMapItem::printObjectCount();
  // The expected text is built from the current count, as the number depends on how many items are
  // alive at this moment.
  EXPECT_TRUE(log.contains("OvQMapItem current object count = " +
                           std::to_string(OvQMapItem::objectCount())));
}
