// Picking the coordinate item under a click.
#include "MapViewHandlerTestSupport.h"

#include "../map/MapTestItems.h"
#include "OvQInputCodes.h"
#include "OvQMapViewMouseItemPickHandler.h"
#include "QtMessageCapture.h"

class MapViewMouseItemPickHandlerTest : public MapViewHandlerTest
{
protected:
  void SetUp() override
  {
    MapViewHandlerTest::SetUp();
    showView();
    myPose.reset(makeTestPose(0, 0));
    // A square of 200 world units about the origin, under pixel (150, 100).
    myItem = new TestCoordItem(myPose.get(), nullptr, myMap, 10);
    myItem->setVisible(true);
  }

  std::unique_ptr<OvQPoseData> myPose;
  TestCoordItem *myItem = nullptr; // the map's
};

TEST_F(MapViewMouseItemPickHandlerTest, PicksOnlyForItsButtonAndModifiers)
{
  OvQMapViewMouseItemPickHandler handler(myView.get(), OvQInputCodes::LEFT_BUTTON, 0);
  struct Case
  {
    QPoint pixel;
    int state;
    int button;
    bool picked;
  };
  const Case cases[] = {
      {QPoint(150, 100), 0, OvQInputCodes::LEFT_BUTTON, true},
      // Mouse buttons in the state do not take part, modifiers do.
      {QPoint(150, 100), OvQInputCodes::RIGHT_BUTTON, OvQInputCodes::LEFT_BUTTON, true},
      {QPoint(150, 100), 0, OvQInputCodes::RIGHT_BUTTON, false},
      {QPoint(150, 100), OvQInputCodes::SHIFT_BUTTON, OvQInputCodes::LEFT_BUTTON, false},
      // Two pixels of slack around the click: the item's edge at world x 100
      // (pixel 250) is found from pixel 252, not from 254.
      {QPoint(252, 100), 0, OvQInputCodes::LEFT_BUTTON, true},
      {QPoint(254, 100), 0, OvQInputCodes::LEFT_BUTTON, false},
      {QPoint(10, 10), 0, OvQInputCodes::LEFT_BUTTON, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.pixel.x() << "," << c.pixel.y() << " state " << c.state << " button "
                                      << c.button);
    EXPECT_EQ(handler.pickItem(c.pixel, c.state, c.button), c.picked ? myItem : nullptr);
  }
}

TEST_F(MapViewMouseItemPickHandlerTest, ModifiedHandlerPicksWithItsModifiers)
{
  OvQMapViewMouseItemPickHandler handler(myView.get(), OvQInputCodes::RIGHT_BUTTON,
                                         OvQInputCodes::SHIFT_BUTTON | OvQInputCodes::CONTROL_BUTTON);
  EXPECT_EQ(handler.pickItem(QPoint(150, 100), 0x300 | OvQInputCodes::LEFT_BUTTON, OvQInputCodes::RIGHT_BUTTON),
            myItem);
  EXPECT_EQ(handler.pickItem(QPoint(150, 100), OvQInputCodes::SHIFT_BUTTON, OvQInputCodes::RIGHT_BUTTON),
            nullptr);
}

TEST_F(MapViewMouseItemPickHandlerTest, ItemsThatAreNotCoordinateItemsAreNotPicked)
{
  auto *plain = new TestMapItem(QStringLiteral("plain"), myMap, 11, OvQ::DoubleRect{-50, -50, 50, 50});
  plain->setVisible(true);
  OvQMapViewMouseItemPickHandler handler(myView.get(), OvQInputCodes::LEFT_BUTTON, 0);
  // The plain item lies on top and is what the map finds.
  EXPECT_EQ(handler.pickItem(QPoint(150, 100), 0, OvQInputCodes::LEFT_BUTTON), nullptr);
  EXPECT_EQ(handler.pickItem(QPoint(240, 100), 0, OvQInputCodes::LEFT_BUTTON), myItem);
}

TEST_F(MapViewMouseItemPickHandlerTest, WithoutViewOrMapItAssertsAndPicksNothing)
{
  QtMessageCapture messages;
  OvQMapViewMouseItemPickHandler handler(myView.get(), OvQInputCodes::LEFT_BUTTON, 0);
  myView->setMap(nullptr);
  EXPECT_EQ(handler.pickItem(QPoint(150, 100), 0, OvQInputCodes::LEFT_BUTTON), nullptr);
  // A click the handler does not serve returns before looking.
  EXPECT_EQ(handler.pickItem(QPoint(150, 100), 0, OvQInputCodes::RIGHT_BUTTON), nullptr);

  myView.reset();
  EXPECT_EQ(handler.pickItem(QPoint(150, 100), 0, OvQInputCodes::LEFT_BUTTON), nullptr);
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"(myMapViewPtr) && (myMapViewPtr->map())\"")), 2);
}
