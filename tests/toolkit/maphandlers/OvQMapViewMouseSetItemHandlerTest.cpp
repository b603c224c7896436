// Placing a mark item with press, drag and release, through real mouse
// events on a shown view.
#include "MapViewHandlerTestSupport.h"

#include "OvQInputCodes.h"
#include "OvQMapItemEditorUserPrefs.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapPose.h"
#include "OvQMapPoseUpdater.h"
#include "OvQMapViewMouseSetItemHandler.h"
#include "OvQPoseData.h"
#include "QtMessageCapture.h"

#include <QSignalSpy>

#include <cmath>
#include <vector>

namespace {

/// Completes with the answer the test sets and remembers the items.
class RecordingSetItemHandler : public OvQMapViewMouseSetItemHandler
{
public:
  using OvQMapViewMouseSetItemHandler::OvQMapViewMouseSetItemHandler;

  bool complete(OvQMapCoordItem *mapItem) override
  {
    completed.push_back(mapItem);
    return answer;
  }

  // Not owned. The pointers are only counted and compared.
  std::vector<OvQMapCoordItem *> completed;
  // Returned by complete() and passed on by the handler as the argument of markCompleted.
  bool answer = true;
};

// Three different colours, so that the colour found in myItemPrefs tells which look is applied at
// the moment.
const QColor NORMAL_COLOR(Qt::blue);
const QColor PLACING_COLOR(Qt::green);
const QColor OUTSIDE_COLOR(Qt::red);

} // namespace

// Sets up a hidden pose on the map, an updater that places it and a handler that drives the
// updater with the left button. The tests read the outcome in three places: myPoseData for
// position and heading, myItemPrefs for the current look, and the handler's record and signal for
// the completion.
class MapViewMouseSetItemHandlerTest : public MapViewHandlerTest
{
protected:
  void SetUp() override
  {
    MapViewHandlerTest::SetUp();
    showView();
    // Pixel (150, 100) shows the world origin; a pixel is a world unit.
    myPoseData = std::make_unique<OvQPoseData>(0, OvQPoseData::HEADING_OPTIONAL);
    myPose = new OvQMapPose(myPoseData.get(), &myItemPrefs, nullptr, 25, false);
    // Hidden and without a position at first, so a visible or initialized pose proves that a press
    // was accepted.
    myPose->setVisible(false);
    ASSERT_TRUE(myMap->addItem(myPose, 25));

    // Look 0 is the normal one, look 1 is shown while placing and look 2 while the mouse is
    // outside the view.
    myEditorPrefs = std::make_unique<OvQMapItemEditorUserPrefs>(&myItemPrefs, false);
    myEditorPrefs->getItemPrefs(1)->setColor(OvQMapItemUserPrefs::COLOR, PLACING_COLOR);
    myEditorPrefs->getItemPrefs(2)->setColor(OvQMapItemUserPrefs::COLOR, OUTSIDE_COLOR);
    myEditorPrefs->getItemPrefs(2)->setBrushStyle(Qt::NoBrush);
    myUpdater.setEditorPrefs(myEditorPrefs.get());
    myUpdater.setMapItem(myPose);

    myHandler = std::make_unique<RecordingSetItemHandler>(myView.get(), OvQInputCodes::LEFT_BUTTON, 0);
    myHandler->setUpdater(&myUpdater);
    myHandler->install(myView.get());
  }

  void TearDown() override
  {
    // The handler goes before the base fixture tears down, so it is gone whatever happens to the
    // view there.
    myHandler.reset();
    MapViewHandlerTest::TearDown();
  }

  // The order of these members matters: they are destroyed in reverse, so the handler goes before
  // the updater it points to, and the updater before the preferences and the pose data.
  OvQMapItemUserPrefs myItemPrefs{QStringLiteral("setItemTest"), NORMAL_COLOR, 400, false};
  std::unique_ptr<OvQPoseData> myPoseData;
  OvQMapPose *myPose = nullptr; // the map's
  std::unique_ptr<OvQMapItemEditorUserPrefs> myEditorPrefs;
  OvQMapPoseUpdater myUpdater;
  std::unique_ptr<RecordingSetItemHandler> myHandler;
};

TEST_F(MapViewMouseSetItemHandlerTest, PressPlacesDragTurnsReleaseCompletes)
{
  QSignalSpy completed(myHandler.get(), &OvQMapViewMouseSetItemHandler::markCompleted);
  QTest::mousePress(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
  EXPECT_TRUE(myPose->isVisible());
  EXPECT_TRUE(myPoseData->isInitialized());
  // Pixel (170, 80) is 20 right of and 20 above the middle. The world's y axis points up, hence
  // +20 for both.
  EXPECT_EQ(myPoseData->x(), 20);
  EXPECT_EQ(myPoseData->y(), 20);
  EXPECT_FALSE(myPoseData->hasHeading());
  EXPECT_EQ(myItemPrefs.getColor(OvQMapItemUserPrefs::COLOR), PLACING_COLOR);

  QTest::mouseMove(myView.get(), QPoint(170, 40));
  // Straight up from the press pixel is 90 degrees: headings count counterclockwise from east.
  EXPECT_NEAR(myPoseData->th(), 90, 1e-9);
  EXPECT_TRUE(myPoseData->hasHeading());
  EXPECT_TRUE(myHandler->completed.empty());

  // The release turns the pose by itself, with no move to this pixel before it: 50 pixels left of
  // the press is 180 degrees.
  QTest::mouseRelease(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 80));
  EXPECT_NEAR(myPoseData->th(), 180, 1e-9);
  ASSERT_EQ(myHandler->completed.size(), 1u);
  EXPECT_EQ(myHandler->completed[0], myPose);
  ASSERT_EQ(completed.count(), 1);
  EXPECT_TRUE(completed[0][0].toBool());
  // The pose stays where it was pressed, shown with the normal look.
  EXPECT_EQ(myPoseData->x(), 20);
  EXPECT_EQ(myPoseData->y(), 20);
  EXPECT_TRUE(myPose->isVisible());
  EXPECT_EQ(myItemPrefs.getColor(OvQMapItemUserPrefs::COLOR), NORMAL_COLOR);

  // The gesture is over: further moves and releases change nothing.
  QTest::mouseMove(myView.get(), QPoint(170, 140));
  // Called directly, as a second release that still names the handler's button. A gesture still
  // alive would turn the pose to 270 degrees and complete again.
  myHandler->handleMouseReleased(QPoint(170, 140), OvQInputCodes::LEFT_BUTTON, OvQInputCodes::LEFT_BUTTON);
  EXPECT_NEAR(myPoseData->th(), 180, 1e-9);
  EXPECT_EQ(myHandler->completed.size(), 1u);
  EXPECT_EQ(completed.count(), 1);
}

TEST_F(MapViewMouseSetItemHandlerTest, CompleteAnswerIsEmitted)
{
  myHandler->answer = false;
  QSignalSpy completed(myHandler.get(), &OvQMapViewMouseSetItemHandler::markCompleted);
  QTest::mouseClick(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
  ASSERT_EQ(completed.count(), 1);
  // A refusal from complete() still ends the gesture with a signal; only its argument changes.
  EXPECT_FALSE(completed[0][0].toBool());
  EXPECT_EQ(myHandler->completed.size(), 1u);
  // A click never turns the pose: the release is on the press pixel.
  EXPECT_FALSE(myPoseData->hasHeading());
}

TEST_F(MapViewMouseSetItemHandlerTest, PressBeyondThePosesCoordinatesStartsNothing)
{
  // Pixel (150, 100) shows the centre given to the view.
  QSignalSpy completed(myHandler.get(), &OvQMapViewMouseSetItemHandler::markCompleted);
  // The pose holds whole numbers, and a 32-bit int ends at 2147483647. The last point is just 3
  // beyond that, the others are far out on each side of both axes.
  const OvQ::DoublePoint beyond[] = {point(3e9, 0), point(-3e9, 0), point(0, 3e9), point(0, -3e9),
                                     point(2147483650.0, 0)};
  for (const OvQ::DoublePoint &centre : beyond)
  {
    SCOPED_TRACE(::testing::Message() << centre.x << ", " << centre.y);
    myView->setZoom(centre, 1);
    QTest::mouseClick(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
    EXPECT_FALSE(myPose->isVisible());
    EXPECT_FALSE(myPoseData->isInitialized());
  }
  EXPECT_TRUE(myHandler->completed.empty());
  EXPECT_EQ(completed.count(), 0);

  // A point just within them is placed as it is.
  myView->setZoom(point(2147483000.5, -2147483000.5), 1);
  QTest::mouseClick(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
  EXPECT_EQ(myHandler->completed.size(), 1u);
  // The fraction is dropped towards zero on both axes. Rounding down would give -2147483001 for y.
  EXPECT_EQ(myPoseData->x(), 2147483000);
  EXPECT_EQ(myPoseData->y(), -2147483000);
}

TEST_F(MapViewMouseSetItemHandlerTest, OnlyItsButtonWithExactlyItsStateStartsAGesture)
{
  struct Case
  {
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
  };
  const Case cases[] = {
      {Qt::RightButton, Qt::NoModifier},
      {Qt::LeftButton, Qt::ShiftModifier},
      {Qt::LeftButton, Qt::ControlModifier},
      {Qt::MiddleButton, Qt::NoModifier},
  };
  QSignalSpy completed(myHandler.get(), &OvQMapViewMouseSetItemHandler::markCompleted);
  for (const Case &c : cases)
  {
    SCOPED_TRACE(::testing::Message() << "button " << c.button << " modifiers " << c.modifiers.toInt());
    QTest::mouseClick(myView.get(), c.button, c.modifiers, QPoint(170, 80));
  }
  // One look after the loop covers all the rows, because an accepted click would leave the pose
  // visible and initialized, with an entry in the record.
  EXPECT_FALSE(myPose->isVisible());
  EXPECT_FALSE(myPoseData->isInitialized());
  EXPECT_EQ(completed.count(), 0);
  EXPECT_TRUE(myHandler->completed.empty());
}

TEST_F(MapViewMouseSetItemHandlerTest, ReleaseOutsideCancelsAndHides)
{
  QSignalSpy completed(myHandler.get(), &OvQMapViewMouseSetItemHandler::markCompleted);
  QTest::mousePress(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
  QTest::mouseMove(myView.get(), QPoint(-30, 80));
  // Leaving the view does not end the gesture. The pose stays visible in the outside look until
  // the button is let go.
  EXPECT_EQ(myItemPrefs.getColor(OvQMapItemUserPrefs::COLOR), OUTSIDE_COLOR);
  EXPECT_EQ(myItemPrefs.getBrushStyle(), Qt::NoBrush);
  EXPECT_TRUE(myPose->isVisible());
  QTest::mouseRelease(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(-30, 80));
  EXPECT_FALSE(myPose->isVisible());
  // A cancelled gesture does not ask complete() at all, yet markCompleted is still emitted, with
  // false, so a listener learns of the end.
  EXPECT_TRUE(myHandler->completed.empty());
  ASSERT_EQ(completed.count(), 1);
  EXPECT_FALSE(completed[0][0].toBool());
  EXPECT_EQ(myItemPrefs.getColor(OvQMapItemUserPrefs::COLOR), NORMAL_COLOR);
  // The fixture sets no brush for the normal look, so the expected value is read from look 0.
  EXPECT_EQ(myItemPrefs.getBrushStyle(), myEditorPrefs->getItemPrefs(0)->getBrushStyle());
}

TEST_F(MapViewMouseSetItemHandlerTest, ComingBackInsideRestoresThePlacingLook)
{
  QSignalSpy completed(myHandler.get(), &OvQMapViewMouseSetItemHandler::markCompleted);
  QTest::mousePress(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
  QTest::mouseMove(myView.get(), QPoint(170, 500));
  EXPECT_EQ(myItemPrefs.getColor(OvQMapItemUserPrefs::COLOR), OUTSIDE_COLOR);
  // The view's edges count as inside.
  QTest::mouseMove(myView.get(), QPoint(VIEW_WIDTH, 80));
  EXPECT_EQ(myItemPrefs.getColor(OvQMapItemUserPrefs::COLOR), PLACING_COLOR);
  EXPECT_NEAR(myPoseData->th(), 0, 1e-9);
  QTest::mouseRelease(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, VIEW_HEIGHT));
  EXPECT_EQ(myHandler->completed.size(), 1u);
  // Straight down is reported as 270, not as -90.
  EXPECT_NEAR(myPoseData->th(), 270, 1e-9);
  ASSERT_EQ(completed.count(), 1);
  EXPECT_TRUE(completed[0][0].toBool());
}

TEST_F(MapViewMouseSetItemHandlerTest, LeavingTheViewWhilePlacingShowsTheOutsideLook)
{
  // Sent by hand, so the test does not depend on the real cursor. Without a gesture it must leave
  // the look alone; the same event is sent again after the press.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(myView.get(), &leave);
  EXPECT_EQ(myItemPrefs.getColor(OvQMapItemUserPrefs::COLOR), NORMAL_COLOR);

  QTest::mousePress(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
  QCoreApplication::sendEvent(myView.get(), &leave);
  EXPECT_EQ(myItemPrefs.getColor(OvQMapItemUserPrefs::COLOR), OUTSIDE_COLOR);
  // Back inside: the next move restores the placing look.
  QTest::mouseMove(myView.get(), QPoint(180, 80));
  EXPECT_EQ(myItemPrefs.getColor(OvQMapItemUserPrefs::COLOR), PLACING_COLOR);
  QTest::mouseRelease(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(180, 80));
  EXPECT_EQ(myHandler->completed.size(), 1u);
}

TEST_F(MapViewMouseSetItemHandlerTest, ReleaseOfAnyButtonEndsTheGesture)
{
  QSignalSpy completed(myHandler.get(), &OvQMapViewMouseSetItemHandler::markCompleted);
  QTest::mousePress(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
  // The right button is let go while the left one, which began the gesture, is still down. This
  // completes the gesture as a release of the left button would.
  myHandler->handleMouseReleased(QPoint(170, 80), OvQInputCodes::LEFT_BUTTON | OvQInputCodes::RIGHT_BUTTON,
                                 OvQInputCodes::RIGHT_BUTTON);
  EXPECT_EQ(myHandler->completed.size(), 1u);
  EXPECT_EQ(completed.count(), 1);
  // The real release of the left button now finds no gesture and must not complete a second time.
  QTest::mouseRelease(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
  EXPECT_EQ(completed.count(), 1);
}

TEST_F(MapViewMouseSetItemHandlerTest, HeadingFollowsTheWorldOnATurnedView)
{
  myView->setUserDegreesRotated(90);
  QTest::mousePress(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
  const OvQ::DoublePoint pressed = myView->screenToWorld(point(150, 100));
  const OvQ::DoublePoint released = myView->screenToWorld(point(200, 100));
  QTest::mouseRelease(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
  ASSERT_TRUE(myPoseData->hasHeading());
  // The pose keeps the pressed point cut to whole numbers, so the angle is taken from there and
  // not from the exact point. The released point keeps its fraction.
  double expected = std::atan2(released.y - int(pressed.y), released.x - int(pressed.x)) * 180 / M_PI;
  // atan2 gives angles from -180 to 180. Those below -90 are moved up by a full turn, so -120
  // becomes 240.
  if (expected < -90)
    expected += 360;
  EXPECT_NEAR(myPoseData->th(), expected, 1e-6);
  // Dragging right on a view turned by 90 degrees is not dragging east.
  EXPECT_GT(std::abs(myPoseData->th()), 45);
}

TEST_F(MapViewMouseSetItemHandlerTest, WorldPointsComeFromTheView)
{
  myView->setZoom(point(1000, -500), 0.5);
  // No press is needed for the conversion. At zoom 0.5 the 10 pixels right of and above the middle
  // are 20 world units, so (1000, -500) becomes (1020, -480).
  const OvQ::DoublePoint press = myHandler->pressWorldPoint(QPoint(160, 90));
  EXPECT_DOUBLE_EQ(press.x, 1020);
  EXPECT_DOUBLE_EQ(press.y, -480);
  const OvQ::DoublePoint release = myHandler->releaseWorldPoint(QPoint(140, 110));
  EXPECT_DOUBLE_EQ(release.x, 980);
  EXPECT_DOUBLE_EQ(release.y, -520);
}

TEST_F(MapViewMouseSetItemHandlerTest, ClearSelectionForItsButton)
{
  OvQPoseData otherData(0, OvQPoseData::HEADING_OPTIONAL);
  otherData.setInitialized(true);
  auto *other = new OvQMapPose(&otherData, &myItemPrefs, myMap, 10, false);
  ASSERT_TRUE(myMap->selectItem(other, false));
  myView->setFocusItem(other);
  QSignalSpy selection(myMap, &OvQMap::selectionChanged);

  // The handler was built for the left button, so a call for the right one leaves the selection as
  // it is.
  myHandler->clearSelection(0, OvQInputCodes::RIGHT_BUTTON, true);
  EXPECT_EQ(myMap->selectedItemCount(), 1);

  // The Shift state does not matter here, only the button does. With false as the last argument
  // the focus item is kept.
  myHandler->clearSelection(OvQInputCodes::SHIFT_BUTTON, OvQInputCodes::LEFT_BUTTON, false);
  EXPECT_EQ(myMap->selectedItemCount(), 0);
  EXPECT_EQ(selection.count(), 1);
  EXPECT_EQ(myView->focusItem(), other);

  // Selected again, because the call above emptied the selection and the next one needs something
  // to clear.
  myMap->selectItem(other, false);
  myHandler->clearSelection(0, OvQInputCodes::LEFT_BUTTON, true);
  EXPECT_EQ(myMap->selectedItemCount(), 0);
  EXPECT_EQ(myView->focusItem(), nullptr);
  // The pose was built on the address of otherData, so it must leave the map before that local
  // goes out of scope.
  myMap->removeItem(other);
}

TEST_F(MapViewMouseSetItemHandlerTest, MissingPiecesAreReportedAndNothingHappens)
{
  QtMessageCapture capture;
  // Without an updater the press is only reported, and no gesture begins.
  myHandler->setUpdater(nullptr);
  QTest::mousePress(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"(myMapViewPtr) && (myUpdater != NULL)\"")));

  myHandler->setUpdater(&myUpdater);
  myUpdater.setMapItem(nullptr);
  // Emptied so that what follows can come only from the second press.
  capture.clear();
  QTest::mousePress(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"mapItem != NULL\"")));
  // A release after a refused press must not complete anything.
  QTest::mouseRelease(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
  EXPECT_FALSE(myPose->isVisible());
  EXPECT_FALSE(myPoseData->isInitialized());
  EXPECT_TRUE(myHandler->completed.empty());
}

TEST_F(MapViewMouseSetItemHandlerTest, ItemDestroyedMidGestureEndsNothingAndCrashesNothing)
{
  QSignalSpy completed(myHandler.get(), &OvQMapViewMouseSetItemHandler::markCompleted);
  QTest::mousePress(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(170, 80));
  // Destroys the pose while the button is down, so the fixture's own pointer is cleared right
  // after.
  myMap->removeItem(myPose);
  myPose = nullptr;
  // Begins after the press, so the message found below comes from the move or the release.
  QtMessageCapture capture;
  QTest::mouseMove(myView.get(), QPoint(180, 80));
  QTest::mouseRelease(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(180, 80));
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"mapItem != NULL\"")));
  EXPECT_TRUE(myHandler->completed.empty());
  // Unlike a release outside the view, which emits false, a gesture whose item is gone emits
  // nothing.
  EXPECT_EQ(completed.count(), 0);
}

TEST_F(MapViewMouseSetItemHandlerTest, ViewIsGuarded)
{
  EXPECT_EQ(myHandler->mapView(), myView.get());
  myHandler->uninstall(myView.get());
  // Destroys the view while the handler lives on. The handler's pointer to it must turn null by
  // itself, and later calls must report that instead of using it.
  myView.reset();
  EXPECT_EQ(myHandler->mapView(), nullptr);
  QtMessageCapture capture;
  myHandler->clearSelection(0, OvQInputCodes::LEFT_BUTTON, true);
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"(myMapViewPtr) && (myMapViewPtr->map())\"")));
}
