/*
 * Checks line, polygon, pose and rectangle data objects with GoogleTest: the values they store,
 * the geometry they compute and the signals they emit. Changes made through setters such as
 * setPoints reach listeners only once posted events are processed. Tests that count signals
 * therefore deliver what is pending, attach a QSignalSpy, make the change, process events again
 * and then compare the count. A rectangle holds local corners and a matrix that maps them to the
 * map, so its tests check both sides against each other. Rejected input shows up as ASSERT text,
 * which a QtMessageCapture created before the call picks up.
 */
#include "OvQLineData.h"
#include "OvQPolyData.h"
#include "OvQPoseData.h"
#include "OvQRectData.h"
#include "OvQWMatrix.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using Corners = std::vector<QPoint>;

// Returns the map corners in index order, so result[i] is the image of local corner i and result[i
// + 2] lies diagonally opposite result[i] for i below 2.
Corners globalCorners(OvQRectData &rect)
{
  Corners result;
  for (int i = 0; i < 4; ++i)
    result.push_back(rect.globalPoint(i));
  return result;
}

// Orders corners by x, then by y, so two boxes compare equal whichever corner comes first. The
// argument is taken by value, which leaves the caller's index order intact.
Corners sorted(Corners corners)
{
  std::sort(corners.begin(), corners.end(), [](const QPoint &a, const QPoint &b) {
    return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y();
  });
  return corners;
}

/// The centre of the map corners' bounding box, doubled to stay integral.
QPoint doubledCenter(const Corners &corners)
{
  // Seeding the bounds from the first corner requires a non-empty list. Corners (0,0), (1000,0),
  // (1000,500), (0,500) give (1000,500), twice the real centre (500,250).
  int x1 = corners[0].x(), x2 = x1, y1 = corners[0].y(), y2 = y1;
  for (const QPoint &p : corners) {
    x1 = std::min(x1, p.x());
    x2 = std::max(x2, p.x());
    y1 = std::min(y1, p.y());
    y2 = std::max(y2, p.y());
  }
  return QPoint(x1 + x2, y1 + y2);
}

// Compares corners index by index, so the same box starting from another corner fails. The
// tolerance applies to x and y separately.
void expectNear(const Corners &actual, const Corners &expected, int tolerance, const char *what)
{
  // A size mismatch leaves this function at once, before the loop could index past the end of the
  // expected list; the calling test itself carries on.
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_LE(std::abs(actual[i].x() - expected[i].x()), tolerance) << what << " corner " << i;
    EXPECT_LE(std::abs(actual[i].y() - expected[i].y()), tolerance) << what << " corner " << i;
  }
}

/// A (0,0)-(1000,500) rectangle at the given rotation, as the map makes
/// them: set up, then marked initialized, with its notices delivered.
std::unique_ptr<OvQRectData> mapRect(double rotation)
{
  auto rect = std::make_unique<OvQRectData>();
  rect->setRect(QPoint(0, 0), QPoint(1000, 500), rotation);
  rect->setInitialized(true);
  // Delivering the notices here means a spy attached to the returned rectangle starts counting
  // from zero.
  processPostedEvents();
  return rect;
}

// ---- lines -------------------------------------------------------------

TEST(OvQLineDataTest, ConstructorsAndSetters)
{
  // A default line already has both its points, at the origin, but does not count as initialized;
  // the constructor taking points below does.
  OvQLineData empty;
  EXPECT_FALSE(empty.isInitialized());
  EXPECT_EQ(empty.numPoints(), 2);
  EXPECT_EQ(empty.startPoint(), QPoint(0, 0));

  OvQLineData line(QPoint(1, 2), QPoint(3, 4), 6, true);
  EXPECT_TRUE(line.isInitialized());
  EXPECT_EQ(line.robotId(), 6);
  EXPECT_TRUE(line.objectFlag());
  EXPECT_EQ(line.startPoint(), QPoint(1, 2));
  EXPECT_EQ(line.endPoint(), QPoint(3, 4));
  // Anything still queued from construction has to go out before the spy is attached, or it would
  // be counted as a change.
  processPostedEvents();

  QSignalSpy changed(&line, &OvQDataSubject::dataChanged);
  // This setter stores the points without any dataChanged, even after events are processed, so a
  // caller who needs listeners to know must notify them separately.
  line.setPointsUnlocked(QPoint(7, 7), QPoint(8, 8));
  processPostedEvents();
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(line.endPoint(), QPoint(8, 8));

  // Events are processed after each setter because changes made between two deliveries can merge
  // into one notice; three separate deliveries are what make the count 3.
  line.setStartPoint(QPoint(-1, -1));
  processPostedEvents();
  line.setEndPoint(QPoint(-2, -2));
  processPostedEvents();
  line.setPoints(QPoint(5, 5), QPoint(6, 6));
  processPostedEvents();
  EXPECT_EQ(changed.count(), 3);
  EXPECT_EQ(line.points(), QPolygon(QList<QPoint>({QPoint(5, 5), QPoint(6, 6)})));
}

struct ClipCase
{
  // The result is 2 for a line left whole inside the box, 1 for one that was cut and 0 for one
  // entirely outside, whose points then stay as they were.
  const char *what;
  QPoint start;
  QPoint end;
  int result;
  QPoint clippedStart;
  QPoint clippedEnd;
};

TEST(OvQLineDataTest, ClipKeepsTheCutLine)
{
  const OvQ::DoubleRect box{0, 0, 100, 100};
  const ClipCase cases[] = {
      {"inside", {10, 10}, {90, 90}, 2, {10, 10}, {90, 90}},
      {"outside", {200, 200}, {300, 300}, 0, {200, 200}, {300, 300}},
      {"across the left edge", {-50, 50}, {50, 50}, 1, {0, 50}, {50, 50}},
      {"through both sides", {50, -100}, {50, 300}, 1, {50, 0}, {50, 100}},
  };
  for (const ClipCase &c : cases) {
    // Each case needs its own line because clip edits the points in place. The last case runs from
    // (50,-100) to (50,300) and is cut at both ends, to (50,0) and (50,100), yet still returns 1,
    // not one per cut.
    OvQLineData line(c.start, c.end);
    processPostedEvents();
    QSignalSpy changed(&line, &OvQDataSubject::dataChanged);
    EXPECT_EQ(OvQLineData::clip(&line, box), c.result) << c.what;
    EXPECT_EQ(line.startPoint(), c.clippedStart) << c.what;
    EXPECT_EQ(line.endPoint(), c.clippedEnd) << c.what;
    processPostedEvents();
    // Clipping moves points silently, so even the cut lines must produce no dataChanged.
    EXPECT_EQ(changed.count(), 0) << c.what;
  }

  // The capture has to exist before the call to see its message. A null line returns 0, the same
  // value as a line outside the box, so only the message tells them apart.
  QtMessageCapture qt;
  EXPECT_EQ(OvQLineData::clip(nullptr, box), 0);
  EXPECT_TRUE(qt.contains("ASSERT: \"lineData != NULL\""));
}

// ---- clones of every shape ---------------------------------------------

TEST(OvQShapesTest, ClonesCopyEverythingAndEmitNoInitialized)
{
  // The sources get values that differ from a fresh object, such as a name, a type, a heading and
  // a turned, shifted rectangle, so a field that clone forgets shows up as a mismatch.
  OvQLineData line(QPoint(1, 2), QPoint(3, 4), 2, true);
  line.setName(QStringLiteral("wall"));
  OvQPolyData poly(3);
  poly.setPoints(std::vector<QPoint>{QPoint(1, 1), QPoint(2, 2), QPoint(3, 1)});
  poly.setType(QStringLiteral("Points"));
  OvQPoseData pose(4, OvQPoseData::HEADING_OPTIONAL, true);
  pose.setPose(100, 200, 45);
  pose.setHasHeading(true);
  auto rect = mapRect(90);
  rect->translate(30, 40);
  rect->setDescription(QStringLiteral("no entry"));
  processPostedEvents();

  // Cloning through the base class pointer checks that the call reaches the concrete shape's own
  // clone; the class name comparison below would fail otherwise.
  std::vector<OvQCoordDataSubject *> sources = {&line, &poly, &pose, rect.get()};
  for (OvQCoordDataSubject *source : sources) {
    const char *what = source->metaObject()->className();
    // The copy has no parent, so the unique_ptr is its sole owner and nothing else deletes it.
    std::unique_ptr<OvQCoordDataSubject> copy(source->clone());
    ASSERT_NE(copy, nullptr) << what;
    // Both spies are attached before events are processed, so a notice left queued by cloning
    // would still be caught.
    QSignalSpy initialized(copy.get(), &OvQDataSubject::initialized);
    QSignalSpy changed(copy.get(), &OvQDataSubject::dataChanged);
    processPostedEvents();
    EXPECT_EQ(initialized.count(), 0) << what;
    EXPECT_EQ(changed.count(), 0) << what;
    EXPECT_TRUE(copy->isInitialized()) << what;
    EXPECT_STREQ(copy->metaObject()->className(), what);
    EXPECT_EQ(copy->parent(), nullptr) << what;
    EXPECT_EQ(copy->robotId(), source->robotId()) << what;
    EXPECT_EQ(copy->objectFlag(), source->objectFlag()) << what;
    EXPECT_EQ(copy->name(), source->name()) << what;
    EXPECT_EQ(copy->type(), source->type()) << what;
    EXPECT_EQ(copy->description(), source->description()) << what;
    EXPECT_EQ(copy->points(), source->points()) << what;

    // The copy's signals work once it is handed out.
    copy->setDescription(QStringLiteral("edited"));
    processPostedEvents();
    EXPECT_EQ(changed.count(), 1) << what;
  }

  // The loop above sees only what the common base offers. The heading of a pose and the matrix of
  // a rectangle need the concrete types.
  std::unique_ptr<OvQPoseData> poseCopy(pose.clone());
  EXPECT_EQ(poseCopy->headingMode(), OvQPoseData::HEADING_OPTIONAL);
  EXPECT_TRUE(poseCopy->hasHeading());
  EXPECT_EQ(poseCopy->th(), 45);

  std::unique_ptr<OvQRectData> rectCopy(rect->clone());
  EXPECT_EQ(rectCopy->localPoints(), rect->localPoints());
  EXPECT_EQ(rectCopy->rotation(), 90);
  EXPECT_EQ(*rectCopy->matrix(), *rect->matrix());
  // Map corners come from local points and matrix together, so this also proves that the earlier
  // move by (30,40) reached the copy.
  EXPECT_EQ(globalCorners(*rectCopy), globalCorners(*rect));
}

// ---- polygons ------------------------------------------------------------

TEST(OvQPolyDataTest, SetPointsReplacesAllAndNotifies)
{
  OvQPolyData poly(1, nullptr, "drawing");
  EXPECT_EQ(poly.objectName(), QStringLiteral("drawing"));
  EXPECT_FALSE(poly.objectFlag());
  EXPECT_EQ(poly.numPoints(), 0);
  QSignalSpy changed(&poly, &OvQDataSubject::dataChanged);

  poly.setPoints(QPolygon(QList<QPoint>({QPoint(1, 1), QPoint(2, 2), QPoint(3, 3)})));
  processPostedEvents();
  // The second call passes one point after three. A count of 1 shows that the list is replaced;
  // appending would give 4.
  poly.setPoints(std::vector<QPoint>{QPoint(9, 9)});
  processPostedEvents();
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(poly.numPoints(), 1);
  EXPECT_EQ(poly.point(0), QPoint(9, 9));

  // An empty list is valid input and clears the polygon.
  poly.setPoints(std::vector<QPoint>());
  EXPECT_EQ(poly.numPoints(), 0);
}

// ---- poses ---------------------------------------------------------------

struct HeadingModeCase
{
  // Expected results of three steps run in order on one pose: setTh(90), setHasHeading(true),
  // setHasHeading(false). Each step starts from the state the previous one left.
  const char *what;
  int mode;
  bool setThAllowed;
  bool hasHeadingAtStart;
  // The "Allowed" fields hold the return value and the "hasHeading" fields the resulting flag.
  // They can differ: with HEADING_NEVER, switching the heading off returns true although nothing
  // changes.
  bool headingOnAllowed;
  bool hasHeadingAfterOn;
  bool headingOffAllowed;
  bool hasHeadingAfterOff;
};

TEST(OvQPoseDataTest, HeadingModes)
{
  // An optional heading accepts an angle while its flag is still off. Mode 7 matches none of the
  // named modes: the angle is accepted, but both attempts to set the flag return false.
  const HeadingModeCase cases[] = {
      {"always", OvQPoseData::HEADING_ALWAYS, true, true, true, true, false, true},
      {"optional", OvQPoseData::HEADING_OPTIONAL, true, false, true, true, true, false},
      {"never", OvQPoseData::HEADING_NEVER, false, false, false, false, true, false},
      {"unknown mode", 7, true, false, false, false, false, false},
  };
  for (const HeadingModeCase &c : cases) {
    OvQPoseData pose(0, c.mode);
    EXPECT_EQ(pose.numPoints(), 1) << c.what;
    EXPECT_EQ(pose.headingMode(), c.mode) << c.what;
    EXPECT_EQ(pose.hasHeading(), c.hasHeadingAtStart) << c.what;
    processPostedEvents();
    QSignalSpy changed(&pose, &OvQDataSubject::dataChanged);

    EXPECT_EQ(pose.setTh(90), c.setThAllowed) << c.what;
    EXPECT_EQ(pose.th(), c.setThAllowed ? 90 : 0) << c.what;
    processPostedEvents();
    EXPECT_EQ(changed.count(), c.setThAllowed ? 1 : 0) << c.what;

    // Clearing the spy lets each step be counted alone.
    changed.clear();
    EXPECT_EQ(pose.setHasHeading(true), c.headingOnAllowed) << c.what;
    EXPECT_EQ(pose.hasHeading(), c.hasHeadingAfterOn) << c.what;
    processPostedEvents();
    // A notice follows a real change of the flag, not a successful call. HEADING_ALWAYS returns
    // true here but the flag was already set, so 0 is expected; HEADING_OPTIONAL goes from off to
    // on, so 1.
    EXPECT_EQ(changed.count(), c.hasHeadingAfterOn != c.hasHeadingAtStart ? 1 : 0) << c.what;

    changed.clear();
    EXPECT_EQ(pose.setHasHeading(false), c.headingOffAllowed) << c.what;
    EXPECT_EQ(pose.hasHeading(), c.hasHeadingAfterOff) << c.what;
    processPostedEvents();
    EXPECT_EQ(changed.count(), c.hasHeadingAfterOff != c.hasHeadingAfterOn ? 1 : 0) << c.what;
    // Switching the flag off does not reset the angle, so it is still there if the heading is
    // switched on again.
    EXPECT_EQ(pose.th(), c.setThAllowed ? 90 : 0) << c.what << ": the heading is kept";
  }
}

TEST(OvQPoseDataTest, SetHeadingModeKeepsTheHeadingFlag)
{
  OvQPoseData pose(0, OvQPoseData::HEADING_ALWAYS);
  processPostedEvents();
  QSignalSpy changed(&pose, &OvQDataSubject::dataChanged);
  // Setting the mode the pose already has is no change and sends nothing.
  pose.setHeadingMode(OvQPoseData::HEADING_ALWAYS);
  processPostedEvents();
  EXPECT_EQ(changed.count(), 0);
  pose.setHeadingMode(OvQPoseData::HEADING_NEVER);
  processPostedEvents();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(pose.headingMode(), OvQPoseData::HEADING_NEVER);
  // The flag survives the mode change, whereas a pose constructed with HEADING_NEVER starts
  // without it. Code must not derive one from the other.
  EXPECT_TRUE(pose.hasHeading());
}

TEST(OvQPoseDataTest, SetPoseNotifiesOnlyOnChange)
{
  OvQPoseData pose(0, OvQPoseData::HEADING_ALWAYS);
  pose.setPose(10, 20, 30);
  processPostedEvents();
  QSignalSpy changed(&pose, &OvQDataSubject::dataChanged);

  // setPose compares all three values with the stored ones first. Repeating them is silent, while
  // a change in the heading alone, 30 to 31 below, is enough for a notice.
  pose.setPose(10, 20, 30);
  processPostedEvents();
  EXPECT_EQ(changed.count(), 0);

  pose.setPose(10, 20, 31);
  processPostedEvents();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(pose.th(), 31);

  pose.setPose(11, 20, 31);
  processPostedEvents();
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(pose.x(), 11);
  EXPECT_EQ(pose.y(), 20);

  // The same position again still notifies, so callers that want silence on equal values have to
  // use setPose or compare themselves.
  pose.setPosition(11, 20);
  processPostedEvents();
  EXPECT_EQ(changed.count(), 3) << "setPosition does not compare";
}

TEST(OvQPoseDataTest, TransformTurnsOnlyAnExistingHeading)
{
  // This matrix maps (x, y) to (-y, x). The point (100,0) becomes (0,100), and a heading of 30
  // becomes 30 + 90 = 120.
  const OvQWMatrix quarterTurn(0, 1, -1, 0, 0, 0);

  OvQPoseData withHeading(0, OvQPoseData::HEADING_ALWAYS);
  withHeading.setPose(100, 0, 30);
  withHeading.transform(quarterTurn, false);
  EXPECT_EQ(withHeading.x(), 0);
  EXPECT_EQ(withHeading.y(), 100);
  EXPECT_NEAR(withHeading.th(), 120, 1e-6);

  OvQPoseData withoutHeading(0, OvQPoseData::HEADING_OPTIONAL);
  withoutHeading.setPose(100, 0, 30);
  ASSERT_FALSE(withoutHeading.hasHeading());
  processPostedEvents();
  QSignalSpy changed(&withoutHeading, &OvQDataSubject::dataChanged);
  // Without a heading the position still turns but the stored angle stays 30. The second argument
  // decides about the notice: false sends none, true sends one.
  withoutHeading.transform(quarterTurn, false);
  EXPECT_EQ(withoutHeading.th(), 30);
  EXPECT_EQ(withoutHeading.y(), 100);
  processPostedEvents();
  EXPECT_EQ(changed.count(), 0);
  withoutHeading.transform(quarterTurn, true);
  processPostedEvents();
  EXPECT_EQ(changed.count(), 1);
}

TEST(OvQPoseDataTest, DisplayNameIsTheNameWithoutTranslation)
{
  OvQPoseData pose(0, OvQPoseData::HEADING_NEVER);
  // The literal is split before the last letter because "e" is a hex digit and would otherwise be
  // read as part of the preceding escape.
  pose.setName(QString::fromLatin1("Gr\xfc\xdf" "e"));
  EXPECT_EQ(pose.displayName(), pose.name());
}

TEST(OvQPoseDataTest, CopyDataToNullPoseWarns)
{
  OvQPoseData pose(0, OvQPoseData::HEADING_NEVER);
  QtMessageCapture qt;
  pose.copyDataTo(static_cast<OvQPoseData *>(nullptr));
  EXPECT_TRUE(qt.contains("ASSERT: \"target != NULL\""));
}

// ---- rectangles ----------------------------------------------------------

struct SetRectCase
{
  double rotation;
  // Map corners in index order, beginning with the image of local corner 0.
  Corners global;
};

TEST(OvQRectDataTest, SetRectTurnsAboutTheOriginWithoutNotice)
{
  const SetRectCase cases[] = {
      {0, {{0, 0}, {1000, 0}, {1000, 500}, {0, 500}}},
      {90, {{0, 0}, {0, 1000}, {-500, 1000}, {-500, 0}}},
      {180, {{0, 0}, {-1000, 0}, {-1000, -500}, {0, -500}}},
      {270, {{0, 0}, {0, -1000}, {500, -1000}, {500, 0}}},
  };
  // Local points are the same at every rotation; only the matrix differs. At 90 degrees local
  // corner (1000,500) maps to (-500,1000). Local corner 0 is the origin, so it stays put in each
  // case.
  for (const SetRectCase &c : cases) {
    OvQRectData rect;
    QSignalSpy changed(&rect, &OvQDataSubject::dataChanged);
    rect.setRect(QPoint(0, 0), QPoint(1000, 500), c.rotation);
    processPostedEvents();
    EXPECT_EQ(changed.count(), 0) << c.rotation;
    EXPECT_EQ(rect.localPoints(), Corners({{0, 0}, {1000, 0}, {1000, 500}, {0, 500}}))
        << c.rotation;
    EXPECT_EQ(globalCorners(rect), c.global) << c.rotation;
    EXPECT_EQ(rect.rotation(), c.rotation);
    EXPECT_EQ(rect.firstGlobalCorner(), c.global[0]);
    EXPECT_EQ(rect.oppositeGlobalCorner(), c.global[2]);
  }
}

TEST(OvQRectDataTest, FourQuarterTurnsComeBack)
{
  for (double start : {0.0, 90.0, 180.0, 270.0}) {
    auto rect = mapRect(start);
    // Moving the rectangle away from the origin matters: a turn about the origin would then carry
    // the centre far off, and the check below would notice.
    rect->translate(250, -70);
    processPostedEvents();
    const Corners first = globalCorners(*rect);
    const QPoint center = doubledCenter(first);
    QSignalSpy turned(rect.get(), &OvQCoordDataSubject::rotationChanged);

    for (int turn = 1; turn <= 4; ++turn) {
      rect->rotate(90);
      processPostedEvents();
      // This must stop the test on failure, since reading the last entry of an empty spy is
      // invalid.
      ASSERT_EQ(turned.count(), turn) << start;
      double expected = start + 90 * turn;
      // Brings the angle into the range from 0 up to but excluding 360. Starting at 270, the
      // second turn gives 450 and so 90; exactly 360 becomes 0.
      while (expected >= 360)
        expected -= 360;
      EXPECT_EQ(turned.last().at(0).toDouble(), expected) << start;
      EXPECT_EQ(rect->rotation(), expected) << start;
      QPoint movedCenter = doubledCenter(globalCorners(*rect));
      // Both centres are doubled, so 4 here means 2 map units of rounding, x and y taken together.
      // Comparing with the centre before the first turn keeps drift from adding up unnoticed.
      EXPECT_LE((movedCenter - center).manhattanLength(), 4)
          << start << " turn " << turn << ": turns about its centre";
    }
    // After a full circle each corner is back at its own index, so the lists compare without
    // sorting.
    expectNear(globalCorners(*rect), first, 1, "after four turns");
  }
}

TEST(OvQRectDataTest, FullAndZeroTurnsChangeNothing)
{
  auto rect = mapRect(90);
  const Corners first = globalCorners(*rect);
  QSignalSpy turned(rect.get(), &OvQCoordDataSubject::rotationChanged);
  QSignalSpy changed(rect.get(), &OvQDataSubject::dataChanged);
  // Turns that end where they began are dropped entirely: neither signal is sent, and the corners
  // match exactly, without rounding.
  rect->rotate(360);
  rect->rotate(0);
  processPostedEvents();
  EXPECT_EQ(turned.count(), 0);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(globalCorners(*rect), first);
  EXPECT_EQ(rect->rotation(), 90);

  rect->rotate(-90);
  processPostedEvents();
  EXPECT_EQ(rect->rotation(), 0) << "negative turns are brought into range";
  EXPECT_EQ(turned.count(), 1);
}

struct SetRotationCase
{
  double from;
  double to;
  // The number of rotationChanged signals, not of quarter turns: going from 0 to 270 counts once,
  // and setting the current rotation counts zero.
  int turns;
};

TEST(OvQRectDataTest, SetRotationTurnsForward)
{
  const SetRotationCase cases[] = {
      {270, 0, 1}, {0, 90, 1}, {180, 90, 1}, {90, 90, 0}, {0, 270, 1},
  };
  for (const SetRotationCase &c : cases) {
    auto rect = mapRect(c.from);
    const QPoint center = doubledCenter(globalCorners(*rect));
    QSignalSpy turned(rect.get(), &OvQCoordDataSubject::rotationChanged);
    rect->setRotation(c.to);
    processPostedEvents();
    EXPECT_EQ(rect->rotation(), c.to) << c.from << " to " << c.to;
    EXPECT_EQ(turned.count(), c.turns) << c.from << " to " << c.to;
    EXPECT_LE((doubledCenter(globalCorners(*rect)) - center).manhattanLength(), 4);
  }
}

struct MoveCornerCase
{
  const char *what;
  int index;
  // Target in local coordinates, so one table serves both rotations; expected holds the local
  // corners after the move.
  QPoint local;
  Corners expected;
};

TEST(OvQRectDataTest, MoveCornerNeverTurnsInsideOut)
{
  // A dragged corner stops at its opposite corner, each axis on its own. Corner 0 sent to
  // (1200,100) stops at x 1000, the x of corner 2, while y still becomes 100: zero width, height
  // 400. Moving outward has no such limit.
  const MoveCornerCase cases[] = {
      {"corner 0 inward", 0, {200, 100}, {{200, 100}, {1000, 100}, {1000, 500}, {200, 500}}},
      {"corner 0 past corner 2 collapses the width", 0, {1200, 100},
       {{1000, 100}, {1000, 100}, {1000, 500}, {1000, 500}}},
      {"corner 1 past corner 3 collapses both", 1, {-100, 600},
       {{0, 500}, {0, 500}, {0, 500}, {0, 500}}},
      {"corner 2 inward", 2, {500, 300}, {{0, 0}, {500, 0}, {500, 300}, {0, 300}}},
      {"corner 2 outward", 2, {1500, 900}, {{0, 0}, {1500, 0}, {1500, 900}, {0, 900}}},
      {"corner 3 inward", 3, {200, 50}, {{200, 0}, {1000, 0}, {1000, 50}, {200, 50}}},
  };
  for (double rotation : {0.0, 90.0}) {
    for (const MoveCornerCase &c : cases) {
      auto rect = mapRect(rotation);
      QSignalSpy changed(rect.get(), &OvQDataSubject::dataChanged);
      // moveCorner takes a map position, so the local target goes through the matrix first. At 90
      // degrees (200,100) becomes (-100,200).
      OvQ::DoublePoint target =
          rect->matrix()->map(OvQ::DoublePoint{(double) c.local.x(), (double) c.local.y()});
      rect->moveCorner(c.index, QPoint((int) target.x, (int) target.y));
      EXPECT_EQ(rect->localPoints(), c.expected) << c.what << " at " << rotation;
      Corners expectedGlobal;
      // Mapping the expected local corners through the matrix as it is after the move checks that
      // local points, matrix and map corners still agree.
      rect->matrix()->mapPoints(&expectedGlobal, c.expected);
      EXPECT_EQ(globalCorners(*rect), expectedGlobal) << c.what << " at " << rotation;
      processPostedEvents();
      EXPECT_EQ(changed.count(), 1) << c.what;
    }
  }
}

struct GlobalCornersCase
{
  double rotation;
  // Index at which the first given corner ends up. It depends on the rotation because the local
  // corners keep their order while the box is turned.
  int indexOfFirst;
};

TEST(OvQRectDataTest, SetGlobalCornersSpansTheBoxAtEveryQuarterTurn)
{
  const QPoint p1(100, 200);
  const QPoint p2(400, -300);
  const GlobalCornersCase cases[] = {{0, 0}, {90, 3}, {180, 2}, {270, 1}};
  for (const GlobalCornersCase &c : cases) {
    auto rect = mapRect(c.rotation);
    QSignalSpy changed(rect.get(), &OvQDataSubject::dataChanged);
    rect->setGlobalCorners(p1, p2);
    Corners corners = globalCorners(*rect);
    // First the box itself is checked regardless of order, then the places of the two given
    // corners. At 90 degrees the first sits at index 3 and the second at (3 + 2) % 4 = 1.
    EXPECT_EQ(sorted(corners), sorted({p1, p2, QPoint(p1.x(), p2.y()), QPoint(p2.x(), p1.y())}))
        << c.rotation;
    EXPECT_EQ(corners[c.indexOfFirst], p1) << c.rotation;
    EXPECT_EQ(corners[(c.indexOfFirst + 2) % 4], p2) << c.rotation;
    EXPECT_EQ(rect->rotation(), c.rotation);
    processPostedEvents();
    EXPECT_EQ(changed.count(), 1);
  }
}

TEST(OvQRectDataTest, SetGlobalCornersIgnoresOtherRotations)
{
  for (double rotation : {45.0, 360.0}) {
    auto rect = mapRect(rotation);
    const Corners before = globalCorners(*rect);
    QtMessageCapture qt;
    rect->setGlobalCorners(QPoint(1, 1), QPoint(9, 9));
    EXPECT_EQ(globalCorners(*rect), before) << rotation;
    // Both rotations leave the rectangle alone, but only 45 gives a message: 45 % 90 is 45, while
    // 360 % 90 is 0 and meets the asserted condition.
    EXPECT_EQ(qt.contains("ASSERT: \"((int) myRotation % 90) == 0\""), rotation == 45)
        << rotation;
  }
}

TEST(OvQRectDataTest, TranslateMovesTheMapCornersOnly)
{
  auto rect = mapRect(90);
  const Corners local = rect->localPoints();
  QSignalSpy changed(rect.get(), &OvQDataSubject::dataChanged);
  rect->translate(10, 20);
  rect->translate(5, 5);
  // The two moves add up to (15,25), so (-500,1000) becomes (-485,1025). They sit in the matrix,
  // which is why the local points stay equal.
  EXPECT_EQ(globalCorners(*rect), Corners({{15, 25}, {15, 1025}, {-485, 1025}, {-485, 25}}));
  EXPECT_EQ(rect->localPoints(), local);
  processPostedEvents();
  EXPECT_EQ(changed.count(), 1) << "coalesced";

  rect->translateUnlocked(-15, -25);
  // No events are processed between the call and this check, so the second signal must have been
  // emitted during the call itself.
  EXPECT_EQ(changed.count(), 2) << "emitted at once";
  EXPECT_EQ(globalCorners(*rect), Corners({{0, 0}, {0, 1000}, {-500, 1000}, {-500, 0}}));
}

TEST(OvQRectDataTest, NormalizeKeepsMapCornersAndMovesTheLocalOrigin)
{
  auto rect = mapRect(90);
  rect->translate(10, 20);
  processPostedEvents();
  const Corners global = globalCorners(*rect);
  QSignalSpy changed(rect.get(), &OvQDataSubject::dataChanged);

  // The matrix offset is folded into the local points. With (x, y) mapping to (-y, x), map corner
  // (10,20) needs local point (20,-10), which becomes corner 0.
  rect->normalizeLocalCoords();
  EXPECT_EQ(rect->matrix()->dx(), 0);
  EXPECT_EQ(rect->matrix()->dy(), 0);
  EXPECT_EQ(globalCorners(*rect), global);
  EXPECT_EQ(rect->localPoints(), Corners({{20, -10}, {1020, -10}, {1020, 490}, {20, 490}}));
  processPostedEvents();
  EXPECT_EQ(changed.count(), 0);

  // Later edits start from the normalized state without a jump.
  rect->translate(0, 0);
  EXPECT_EQ(globalCorners(*rect), global);
}

TEST(OvQRectDataTest, TransformTurnsAndMovesTheRectangle)
{
  auto turned = mapRect(0);
  // The matrix's turn is added to the rectangle's rotation, here 0 to 90. The pure shift below
  // leaves the rotation at 0.
  turned->transform(OvQWMatrix(0, 1, -1, 0, 0, 0), false);
  EXPECT_EQ(turned->rotation(), 90);
  EXPECT_EQ(globalCorners(*turned), Corners({{0, 0}, {0, 1000}, {-500, 1000}, {-500, 0}}));

  auto moved = mapRect(0);
  QSignalSpy changed(moved.get(), &OvQDataSubject::dataChanged);
  moved->transform(OvQWMatrix(1, 0, 0, 1, 100, 50), true);
  EXPECT_EQ(moved->rotation(), 0);
  EXPECT_EQ(globalCorners(*moved), Corners({{100, 50}, {1100, 50}, {1100, 550}, {100, 550}}));
  processPostedEvents();
  EXPECT_EQ(changed.count(), 1);
}

TEST(OvQRectDataTest, CenterAndLocalRect)
{
  auto rect = mapRect(90);
  EXPECT_EQ(rect->center(), QPoint(-250, 500));

  OvQRectData odd;
  // The corners are given in reverse order. localRect still reports the smaller values as left and
  // top, and the centre rounds down: 999 / 2 is 499 and 499 / 2 is 249.
  odd.setRect(QPoint(999, 499), QPoint(0, 0), 0);
  EXPECT_EQ(odd.center(), QPoint(499, 249)) << "integer division";
  OvQ::DoubleRect local = odd.localRect();
  EXPECT_EQ(local.left, 0);
  EXPECT_EQ(local.top, 0);
  EXPECT_EQ(local.right, 999);
  EXPECT_EQ(local.bottom, 499);
}

TEST(OvQRectDataTest, CopyDataToOtherShapeWarns)
{
  auto rect = mapRect(0);
  OvQPolyData poly;
  QtMessageCapture qt;
  // A target of another shape is refused with a message before anything is written, so the polygon
  // remains empty and uninitialized.
  rect->copyDataTo(&poly);
  EXPECT_TRUE(qt.contains("ASSERT: \"targetRect != NULL\""));
  EXPECT_EQ(poly.numPoints(), 0);
  EXPECT_FALSE(poly.isInitialized());
}

} // namespace
