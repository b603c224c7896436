// The mouse handler base: what install and uninstall connect.
#include "MapViewHandlerTestSupport.h"

#include "OvQInputCodes.h"
#include "OvQMapViewMouseHandler.h"
#include "QtMessageCapture.h"

#include <QStringList>

namespace {
/// Notes every slot the view's signals reach.
class RecordingMouseHandler : public OvQMapViewMouseHandler
{
public:
  // Records each mouse slot call as text, so that a test can count or compare what install()
  // connected. Presses and releases keep position, state and button, while the other calls leave
  // only a name. The tests first drive the view with real events, then emit its signals directly
  // for an exact sequence, and finally check that uninstall() silences the handler.
  void handleMousePressed(QPoint position, int state, int button) override
  {
    calls << QStringLiteral("pressed %1,%2 %3 %4").arg(position.x()).arg(position.y()).arg(state).arg(button);
  }
  void handleMouseReleased(QPoint position, int state, int button) override
  {
    calls << QStringLiteral("released %1,%2 %3 %4").arg(position.x()).arg(position.y()).arg(state).arg(button);
  }
  void handleMouseMoved(QPoint, int, int) override { calls << QStringLiteral("moved"); }
  void handleMouseDoubleClicked(QPoint, int, int) override { calls << QStringLiteral("doubleClicked"); }
  void handleMouseLeft() override { calls << QStringLiteral("left"); }
  void handleMouseEntered() override { calls << QStringLiteral("entered"); }

  QStringList calls;
};
}

class MapViewMouseHandlerTest : public MapViewHandlerTest
{
};

TEST_F(MapViewMouseHandlerTest, InstallConnectsEverySignalOnceHoweverOftenItIsCalled)
{
  showView();
  RecordingMouseHandler handler;
  handler.install(myView.get());
  handler.install(myView.get());

  // Real events may bring a move or an enter of their own before the press;
  // what counts is that each event arrives once.
  QTest::mousePress(myView.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 20));
  QTest::mouseRelease(myView.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 20));
  // The state of a press is the one before the event, Shift alone, 256. At the release the left
  // button is still counted, 256 + 1 = 257.
  EXPECT_EQ(handler.calls.count(QStringLiteral("pressed 10,20 256 1")), 1);
  EXPECT_EQ(handler.calls.count(QStringLiteral("released 10,20 257 1")), 1);

  handler.calls.clear();
  // Emitting by hand leaves out stray enter or move events, so the whole list can be compared in
  // order.
  emit myView->mouseMoved(QPoint(1, 1), 0, 0);
  emit myView->mouseDoubleClicked(QPoint(1, 1), 0, 1);
  emit myView->mouseLeft();
  emit myView->mouseEntered();
  EXPECT_EQ(handler.calls, QStringList({QStringLiteral("moved"), QStringLiteral("doubleClicked"),
                                        QStringLiteral("left"), QStringLiteral("entered")}));

  handler.calls.clear();
  // One uninstall is enough after two installs, because the second install added no connections.
  handler.uninstall(myView.get());
  QTest::mouseClick(myView.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
  emit myView->mouseLeft();
  EXPECT_TRUE(handler.calls.isEmpty());
}

TEST_F(MapViewMouseHandlerTest, NullViewIsRefusedWithAnAssertion)
{
  RecordingMouseHandler handler;
  QtMessageCapture messages;
  handler.install(nullptr);
  handler.uninstall(nullptr);
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"mapView != NULL\"")), 2);
}
