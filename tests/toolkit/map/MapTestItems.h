#ifndef TOLVANE_TESTS_MAPTESTITEMS_H
#define TOLVANE_TESTS_MAPTESTITEMS_H

#include <gtest/gtest.h>

// Small concrete map items for the map tests: the real ones (poses, rects,
// lines, ...) are built elsewhere, and the map, the view, the handlers and
// the prototype registry only need something that has a bounding rectangle,
// paints a visible mark and says when it was drawn.
//
// Every test item appends to one shared log (mapTestLog()):
//   "<name>:draw"  from draw()           (ordinary layers, through paint())
//   "<name>:bg"    from drawBackground() (background layers, through paintBackground())
//   "<name>:shape" from drawShape()      (TestCoordItem only; legend pixmaps)
// and remembers the detail level and the colour it drew with (the colour
// paint() lent it for the item's state). Clear the log at the start of a
// test.

#include "OvQ.h"
#include "OvQMapCoordItem.h"
#include "OvQMapItem.h"
#include "OvQMapView.h"
#include "OvQPoseData.h"

#include <QColor>
#include <QPainter>
#include <QString>
#include <QStringList>

/// The log every test item writes to, oldest first.
inline QStringList &mapTestLog()
{
  static QStringList log;
  return log;
}

/// A plain item with a settable bounding rectangle. draw() and
/// drawBackground() fill the bounding rectangle with the item's (state)
/// colour, so that a grabbed view shows the item.
class TestMapItem : public OvQMapItem
{
public:
  /// With a map the map adds the item to the layer (see OvQMapItem).
  TestMapItem(const QString &name, OvQMap *map, int layer,
              const OvQ::DoubleRect &rect = OvQ::DoubleRect())
    : OvQMapItem(map, layer), myName(name), myRect(rect)
  {
    computeBoundingRect();
  }

  /// Changes the bounding rectangle; no repaint.
  void setRect(const OvQ::DoubleRect &rect)
  {
    myRect = rect;
    computeBoundingRect();
  }
  void setDrawOnTop(bool isOnTop) { myIsOnTop = isOnTop; }

  void computeBoundingRect() override { myBoundingRect = myRect; }
  bool drawOnTop() override { return myIsOnTop; }

  void draw(OvQMapView *, const OvQ::DoubleRect &, QPainter *painter, int detailLevel) override
  {
    note(QStringLiteral(":draw"), detailLevel);
    fill(painter);
  }
  void drawBackground(OvQMapView *, const OvQ::DoubleRect &, QPainter *painter,
                      int detailLevel) override
  {
    note(QStringLiteral(":bg"), detailLevel);
    fill(painter);
  }

  const QString &name() const { return myName; }
  /// The detail level of the last draw or background draw; 0 before any.
  int lastDetailLevel() const { return myLastDetailLevel; }
  /// color() as the last draw saw it.
  const QColor &lastDrawColor() const { return myLastDrawColor; }
  int drawCount() const { return myDrawCount; }

private:
  void note(const QString &what, int detailLevel)
  {
    mapTestLog().append(myName + what);
    myLastDetailLevel = detailLevel;
    myLastDrawColor = color();
    ++myDrawCount;
  }
  void fill(QPainter *painter)
  {
    if (painter != nullptr)
      painter->fillRect(OvQ::toRect(boundingRect()), color());
  }

  QString myName;
  OvQ::DoubleRect myRect;
  bool myIsOnTop = false;
  int myLastDetailLevel = 0;
  QColor myLastDrawColor;
  int myDrawCount = 0;
};

/// A coordinate item over pose data: a filled square of side size() centred
/// on the pose's position, in the item colour (the prefs' first colour when
/// there are prefs). Its geometry comes only from the subject: before the
/// subject is read (or without one) the bounding rectangle is all zero.
///
/// clone() accepts pose data or null (the clone then shows no subject) and
/// refuses other subjects; clones keep the name, size and prefs. The
/// constructor connects the subject, as every concrete item does.
class TestCoordItem : public OvQMapCoordItem
{
public:
  static constexpr double DEFAULT_SIZE = 200;

  TestCoordItem(OvQPoseData *pose, OvQMapItemUserPrefs *prefs, OvQMap *map, int layer,
                bool observesOnlyWhenVisible = false, const QString &name = QStringLiteral("coord"),
                double size = DEFAULT_SIZE)
    : OvQMapCoordItem(pose, prefs, map, layer, observesOnlyWhenVisible), myName(name),
      mySize(size)
  {
    connectSubject();
  }

  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override
  {
    OvQPoseData *pose = qobject_cast<OvQPoseData *>(subject);
    if (subject != nullptr && pose == nullptr)
      return nullptr;
    auto *item = new TestCoordItem(pose, userPrefs(), nullptr, layer(), observesOnlyWhenVisible(),
                                   myName, mySize);
    copyStateTo(item);
    item->connectSubject();
    return item;
  }

  void updateFromSubject() override
  {
    ++myUpdateCount;
    OvQPoseData *pose = qobject_cast<OvQPoseData *>(subject());
    if (pose == nullptr)
      return;
    myX = pose->x();
    myY = pose->y();
    myHasPosition = true;
  }

  void computeBoundingRect() override
  {
    if (!myHasPosition)
    {
      myBoundingRect = OvQ::DoubleRect();
      return;
    }
    const double half = mySize / 2;
    myBoundingRect = {myX - half, myY - half, myX + half, myY + half};
  }

  /// The square at the pose, drawn as the shape without logging ":shape".
  void draw(OvQMapView *, const OvQ::DoubleRect &, QPainter *painter, int detailLevel) override
  {
    note(QStringLiteral(":draw"), detailLevel);
    if (myHasPosition)
      drawSquare({static_cast<double>(myX), static_cast<double>(myY)}, mySize, painter);
  }

  /// Logs only; the item has no background of its own.
  void drawBackground(OvQMapView *, const OvQ::DoubleRect &, QPainter *, int detailLevel) override
  {
    note(QStringLiteral(":bg"), detailLevel);
  }

  /// A filled square of side size centred on the point, no pen.
  void drawShape(const OvQ::DoublePoint &point, double size, int, QPainter *painter,
                 int detailLevel) override
  {
    note(QStringLiteral(":shape"), detailLevel);
    drawSquare(point, size, painter);
  }

  const QString &name() const { return myName; }
  double size() const { return mySize; }
  /// How often updateFromSubject() ran.
  int updateCount() const { return myUpdateCount; }
  int lastDetailLevel() const { return myLastDetailLevel; }
  const QColor &lastDrawColor() const { return myLastDrawColor; }
  int x() const { return myX; }
  int y() const { return myY; }

private:
  void note(const QString &what, int detailLevel)
  {
    mapTestLog().append(myName + what);
    myLastDetailLevel = detailLevel;
    myLastDrawColor = color();
  }
  void drawSquare(const OvQ::DoublePoint &point, double size, QPainter *painter)
  {
    if (painter == nullptr)
      return;
    const double half = size / 2;
    painter->setPen(Qt::NoPen);
    painter->setBrush(color());
    painter->drawRect(
        OvQ::toRect({point.x - half, point.y - half, point.x + half, point.y + half}));
  }

  QString myName;
  double mySize;
  int myX = 0;
  int myY = 0;
  bool myHasPosition = false;
  int myUpdateCount = 0;
  int myLastDetailLevel = 0;
  QColor myLastDrawColor;
};

/// A coordinate item over a subject of any kind that draws nothing, for
/// drawing types whose real items a test does not need (the data lines of
/// the tile creation tests). clone() accepts any subject; the bounding
/// rectangle is all zero.
class TestSubjectItem : public OvQMapCoordItem
{
public:
  TestSubjectItem(OvQCoordDataSubject *subject, OvQMap *map, int layer)
    : OvQMapCoordItem(subject, nullptr, map, layer, false)
  {
    connectSubject();
  }

  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override
  {
    auto *item = new TestSubjectItem(subject, nullptr, layer());
    copyStateTo(item);
    return item;
  }
  void updateFromSubject() override {}
  void computeBoundingRect() override { myBoundingRect = OvQ::DoubleRect(); }
};

/// Pose data at (x, y) of the type, already initialized, so that items
/// connected to it read it at once. The caller deletes it.
inline OvQPoseData *makeTestPose(int x, int y, const QString &type = QStringLiteral("TestPose"),
                                 const QString &name = QString())
{
  auto *pose = new OvQPoseData(0, OvQPoseData::HEADING_OPTIONAL);
  pose->setType(type);
  if (!name.isNull())
    pose->setName(name);
  pose->setPose(x, y, 0);
  pose->setInitialized(true);
  return pose;
}

/// Checks all four edges of a world rectangle.
inline void expectRect(const OvQ::DoubleRect &actual, const OvQ::DoubleRect &expected)
{
  EXPECT_EQ(actual.left, expected.left);
  EXPECT_EQ(actual.top, expected.top);
  EXPECT_EQ(actual.right, expected.right);
  EXPECT_EQ(actual.bottom, expected.bottom);
}

#endif // TOLVANE_TESTS_MAPTESTITEMS_H
