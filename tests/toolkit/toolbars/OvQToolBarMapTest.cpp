/*
 * Tests the map tool bar's zoom and pan buttons, with the pan palette beside it where both must
 * behave alike. The bar gets its view from the map actions it is built with, and its two builder
 * methods then add the buttons; the help texts are fixed at that moment, from the keyboard zoom
 * modifier in force. Later events change what the buttons do: tracking a robot disables panning,
 * an activated window lends its view or disables the bar, and deleted objects leave handlers that
 * just warn. Clicks are judged by the centre and zoom of the view.
 */
#include "OvQToolBarMap.h"

#include "OvQEnv.h"
#include "OvQKeyboardUserPrefs.h"
#include "OvQMapRobot.h"
#include "OvQToolBarMapPan.h"
#include "OvQToolButton.h"
#include "OvQTriangleButton.h"
#include "OvQTriangleButtonBox.h"

#include "HeldButtonSupport.h"
#include "MapToolBarTestSupport.h"
#include "QtMessageCapture.h"

#include <QKeySequence>

#include <cmath>

namespace
{
// The expected help for the Shift modifier, compared as a whole, so the double spaces count too.
// It matches just the buttons that were built while Shift was the zoom modifier.
const QString ZOOM_HELP_SHIFT =
    QStringLiteral("<p>The map window may also be zoomed directly:</p>"
                   "<p><b>Mouse:</b> Zoom in by clicking Shift-right button; zoom out with Shift-left button.  "
                   "(It is also possible to zoom by simply moving the mouse wheel.)  </p>"
                   "<p><b>Keyboard:</b> Zoom in by pressing Shift-Up arrow; zoom out by pressing Shift-Down "
                   "arrow.  </p>");
// The part shared by the four pan buttons; each expectation puts its own first paragraph in front.
// It names no modifier, so the zoom setting does not affect it.
const QString PAN_HELP =
    QStringLiteral("<p>The map window may also be panned directly: </p>"
                   "<p><b>Mouse:</b> Transfer focus to the map by clicking on it.  While holding down the right "
                   "mouse button, drag the mouse in the desired direction.</li></p>"
                   "<p><b>Keyboard:</b> Transfer focus to the map using the tab key.  Press any arrow key to pan "
                   "in the corresponding direction.</li></p>"
                   "<p>Note that this button is disabled when the <b>Center Robot</b> button is on.  </p>");

/// Sets the environment's keyboard zoom modifier for the life of the object.
class ZoomStateOverride
{
public:
  explicit ZoomStateOverride(int state)
    : myPrefs(OvQEnv::getIt()->getKeyboardUserPrefs()), myOldState(myPrefs->getZoomState())
  {
    myPrefs->setZoomState(state);
  }
  // Restoring in the destructor also covers a test that a fatal assertion ends early.
  ~ZoomStateOverride() { myPrefs->setZoomState(myOldState); }

private:
  OvQKeyboardUserPrefs *myPrefs;
  int myOldState;
};

QString warningHead(const QString &condition)
{
  // Rebuilds the start of the message a failed check logs: the condition view gives ASSERT:
  // "view", with the quotes.
  return QStringLiteral("ASSERT: \"%1\"").arg(condition);
}

class ToolBarMapTest : public MapToolBarTest
{
protected:
  /// The bar with both sets of buttons, in the shown window.
  OvQToolBarMap *makeBar()
  {
    // The window owns the bar. It need not be shown yet: tests that measure movement or press at a
    // position call showWindow() after this.
    auto *bar = new OvQToolBarMap(mapActions, QStringLiteral("ToolBar/Map"), window.get(), "map");
    // Zoom before pan gives the zoom buttons indexes 0 and 1 and the pan buttons 2 to 5.
    bar->addZoomButtons();
    bar->addPanButtons();
    return bar;
  }
};

TEST_F(ToolBarMapTest, TheBuildersAddRepeatingZoomAndPanButtonsInOrder)
{
  // Held for the whole test, so it covers addZoomButtons() below, where the modifier is read.
  ZoomStateOverride shift(OvQKeyboardUserPrefs::SHIFT_MASK);
  auto *bar = new OvQToolBarMap(mapActions, QStringLiteral("ToolBar/Map"), window.get(), "map");
  EXPECT_EQ(view.data(), bar->mapView());
  EXPECT_EQ(mapActions.data(), bar->getMapActions());
  // The constructor adds no buttons; a bar stays empty until the builders are called.
  EXPECT_EQ(0, bar->getButtonCount());
  bar->addZoomButtons();
  bar->addPanButtons();

  struct Case
  {
    OvQToolButton *button;
    const char *text;
    const char *toolTip;
    QString whatsThis;
  };
  // The order of the rows is itself an expectation: the loop compares each row's position with the
  // button's index, so zoom out is 0 and pan right is 5.
  const Case cases[] = {
      {bar->getZoomOutButton(), "Reduce", "Zoom out from map",
       QStringLiteral("<p>Press this button to zoom out from the map. </p>") + ZOOM_HELP_SHIFT},
      {bar->getZoomInButton(), "Magnify", "Zoom in to map",
       QStringLiteral("<p>Press this button to zoom in to the map. </p>") + ZOOM_HELP_SHIFT},
      {bar->getPanButton(OvQToolBarMap::PAN_UP), "Pan Up", "Pan map up",
       QStringLiteral("<p>Press this button to pan (scroll) up in the map window.  </p>") + PAN_HELP},
      {bar->getPanButton(OvQToolBarMap::PAN_DOWN), "Pan Down", "Pan map down",
       QStringLiteral("<p>Press this button to pan (scroll) down in the map window.  </p>") + PAN_HELP},
      {bar->getPanButton(OvQToolBarMap::PAN_LEFT), "Pan Left", "Pan map left",
       QStringLiteral("<p>Press this button to pan (scroll) to the left in the map window.  </p>") + PAN_HELP},
      {bar->getPanButton(OvQToolBarMap::PAN_RIGHT), "Pan Right", "Pan map right",
       QStringLiteral("<p>Press this button to pan (scroll) to the right in the map window.  </p>") + PAN_HELP},
  };
  ASSERT_EQ(6, bar->getButtonCount());
  for (int index = 0; index < 6; ++index)
  {
    const Case &c = cases[index];
    SCOPED_TRACE(c.text);
    ASSERT_NE(nullptr, c.button);
    EXPECT_EQ(index, bar->getButtonIndex(c.button));
    EXPECT_EQ(QString::fromLatin1(c.text), bar->getButtonText(index));
    EXPECT_EQ(QString::fromLatin1(c.toolTip), c.button->toolTip());
    EXPECT_EQ(c.whatsThis, c.button->whatsThis());
    EXPECT_TRUE(c.button->autoRepeat());
    // The buttons take no shortcut of their own, although the map can be panned and zoomed by the
    // keys their help describes.
    EXPECT_TRUE(c.button->shortcut().isEmpty());
    EXPECT_TRUE(c.button->isEnabled());
  }
  // The directions run from 0 to 3, so 4 is the first number without a button and yields null.
  EXPECT_EQ(nullptr, bar->getPanButton(4));
}

TEST_F(ToolBarMapTest, EachButtonPansByAStepOrZoomsAboutTheCentre)
{
  OvQToolBarMap *bar = makeBar();
  showWindow();
  struct Case
  {
    OvQToolButton *button;
    double xSteps;
    double ySteps;
    double zoom;
  };
  // Expected movement in pan steps and the zoom afterwards, starting from zoom 1. Panning leaves
  // the zoom alone, and zooming leaves the centre alone.
  const Case cases[] = {
      {bar->getPanButton(OvQToolBarMap::PAN_UP), 0, 1, 1},
      {bar->getPanButton(OvQToolBarMap::PAN_DOWN), 0, -1, 1},
      {bar->getPanButton(OvQToolBarMap::PAN_LEFT), -1, 0, 1},
      {bar->getPanButton(OvQToolBarMap::PAN_RIGHT), 1, 0, 1},
      {bar->getZoomInButton(), 0, 0, 1.1},
      {bar->getZoomOutButton(), 0, 0, 0.9},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.button->text().toStdString());
    // The centre is kept off the origin on purpose. Zooming by 1.1 about the origin would draw the
    // centre's x from 100 to about 90.9, so the zero steps expected of the zoom buttons prove that
    // they zoom about the centre.
    view->setZoom(OvQ::DoublePoint{100, -50}, 1);
    const OvQ::DoublePoint before = view->center();
    c.button->click();
    const Steps steps = stepsSince(before);
    EXPECT_NEAR(c.xSteps, steps.x, 0.01);
    EXPECT_NEAR(c.ySteps, steps.y, 0.01);
    EXPECT_NEAR(c.zoom, view->zoom(), 1e-12);
  }

  // A zoom step in and one out do not cancel.
  view->setZoom(OvQ::DoublePoint{0, 0}, 2);
  bar->getZoomInButton()->click();
  bar->getZoomOutButton()->click();
  // Each step multiplies the current zoom: 2 * 1.1 = 2.2, and 2.2 * 0.9 = 1.98, which is 2 * 0.99.
  EXPECT_NEAR(2 * 0.99, view->zoom(), 1e-12);
}

TEST_F(ToolBarMapTest, AHeldPanOrZoomButtonStopsRepeatingWhenAModalBoxTakesTheInput)
{
  OvQToolBarMap *bar = makeBar();
  auto *palette = new OvQToolBarMapPan(mapActions, QStringLiteral("ToolBar/MapPan"), window.get(), "mapPan");
  showWindow();
  OvQTriangleButton *paletteLeft = palette->getButtonBox()->getButton(OvQToolBarMapPan::LEFT_BUTTON);
  struct Case
  {
    const char *label;
    // The common base class lets tool buttons and the palette's triangle go through the same
    // steps.
    QAbstractButton *button;
    QPoint at;
  };
  // Built after showWindow(), so the press points come from the sizes the layout gave the buttons.
  const Case cases[] = {
      {"zoom in", bar->getZoomInButton(), bar->getZoomInButton()->rect().center()},
      {"zoom out", bar->getZoomOutButton(), bar->getZoomOutButton()->rect().center()},
      {"pan left", bar->getPanButton(OvQToolBarMap::PAN_LEFT),
       bar->getPanButton(OvQToolBarMap::PAN_LEFT)->rect().center()},
      {"the pan palette's left arrow", paletteLeft, paletteLeft->getPolygon().boundingRect().center()},
  };
  // Where the view is, as text: centre and zoom.
  auto place = [this] {
    return QStringLiteral("%1 %2 %3").arg(view->center().x).arg(view->center().y).arg(view->zoom()).toStdString();
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    view->setZoom(OvQ::DoublePoint{0, 0}, 1);
    const std::string before = place();
    QTest::mousePress(c.button, Qt::LeftButton, Qt::NoModifier, c.at);
    // A palette arrow acts at the press, a tool button at its first repeat;
    // held, either repeats.
    ASSERT_TRUE(processEventsUntil([&] { return place() != before; }));
    const std::string first = place();
    ASSERT_TRUE(processEventsUntil([&] { return place() != first; }));

    std::string boxUp;
    std::string boxAnswered;
    // Starts as true, so that just a reading taken while the box is up can satisfy the check
    // below.
    bool isDownWhileUp = true;
    ASSERT_TRUE(runModalBox(window.get(), [&] {
      boxUp = place();
      // Four repeat intervals leave time for several more steps if the repeat were still running;
      // equal places before and after mean that it stopped.
      letIntervalsPass(c.button->autoRepeatInterval(), 4);
      boxAnswered = place();
      isDownWhileUp = c.button->isDown();
    }));
    EXPECT_EQ(boxUp, boxAnswered);
    EXPECT_FALSE(isDownWhileUp);
    // The mouse, still down, moves over the button: no new press.
    QTest::mouseMove(c.button, c.at + QPoint(1, 1));
    // Waits as long again after the box is answered, since the repeat could also resume once the
    // input returns to the window.
    letIntervalsPass(c.button->autoRepeatInterval(), 4);
    EXPECT_EQ(boxUp, place());
    QTest::mouseRelease(c.button, Qt::LeftButton, Qt::NoModifier, c.at);
    // The box already let the button up, so this late release must not count as a click and add a
    // step.
    EXPECT_EQ(boxUp, place());
  }
}

TEST_F(ToolBarMapTest, TheZoomHelpNamesTheModifierOfTheMomentTheButtonsAreMade)
{
  struct Case
  {
    int state;
    const char *prefix;
  };
  // Shift and Ctrl appear as a prefix to the button and key names. The third state adds none, so
  // its help reads "clicking right button".
  const Case cases[] = {{OvQKeyboardUserPrefs::SHIFT_MASK, "Shift-"},
                        {OvQKeyboardUserPrefs::CONTROL_MASK, "Ctrl-"},
                        {OvQKeyboardUserPrefs::META_MASK, ""}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.prefix);
    auto *bar = new OvQToolBarMap(mapActions, QStringLiteral("ToolBar/Map"), window.get(), "map");
    {
      // The override ends with this block, before the help is read. The text must therefore have
      // been composed when the buttons were made, not when it is asked for.
      ZoomStateOverride modifier(c.state);
      bar->addZoomButtons();
    }
    const QString prefix = QString::fromLatin1(c.prefix);
    for (OvQToolButton *button : {bar->getZoomInButton(), bar->getZoomOutButton()})
    {
      const QString help = button->whatsThis();
      // arg() fills both places marked %1 at once: with "Ctrl-" the text sought is "clicking
      // Ctrl-right button; zoom out with Ctrl-left button".
      EXPECT_TRUE(help.contains(QStringLiteral("clicking %1right button; zoom out with %1left button").arg(prefix)))
          << help.toStdString();
      EXPECT_TRUE(help.contains(QStringLiteral("pressing %1Up arrow; zoom out by pressing %1Down arrow").arg(prefix)))
          << help.toStdString();
      // A percent sign left in the help would mean a placeholder that was not filled in.
      EXPECT_FALSE(help.contains(QLatin1Char('%')));
    }
    delete bar;
  }
}

TEST_F(ToolBarMapTest, WhileTheViewTracksARobotThePanButtonsOfBothBarsAreDisabled)
{
  OvQMapRobot robot(nullptr, nullptr, nullptr, 50);
  // Tracking already when the pan buttons are made.
  view->setTrackingRobot(&robot);
  OvQToolBarMap *bar = makeBar();
  auto *palette = new OvQToolBarMapPan(mapActions, QStringLiteral("ToolBar/MapPan"), window.get(), "mapPan");
  // Goes over all four directions of both bars. The same index serves the bar and the palette,
  // which is enough here because all four share one expected state. Zooming stays possible while
  // the view follows a robot, so those buttons must be enabled either way.
  const auto expectPanEnabled = [&](bool isEnabled) {
    for (int direction = 0; direction < OvQToolBarMap::PAN_DIRECTION_COUNT; ++direction)
    {
      EXPECT_EQ(isEnabled, bar->getPanButton(direction)->isEnabled()) << "bar direction " << direction;
      EXPECT_EQ(isEnabled, palette->getButtonBox()->getButton(direction)->isEnabled()) << "arrow " << direction;
    }
    EXPECT_TRUE(bar->getZoomInButton()->isEnabled());
    EXPECT_TRUE(bar->getZoomOutButton()->isEnabled());
  };
  expectPanEnabled(false);

  view->setTrackingRobot(nullptr);
  expectPanEnabled(true);
  // The robot item going ends the tracking.
  auto *leaving = new OvQMapRobot(nullptr, nullptr, nullptr, 50);
  view->setTrackingRobot(leaving);
  expectPanEnabled(false);
  // Nobody calls setTrackingRobot(nullptr) here; the deletion alone has to end the tracking and
  // enable the buttons of both bars.
  delete leaving;
  expectPanEnabled(true);
}

TEST_F(ToolBarMapTest, WithoutMapActionsOrOnceTheViewIsGoneTheHandlersOnlyWarn)
{
  QtMessageCapture capture;
  auto *orphan = new OvQToolBarMap(nullptr, QStringLiteral("ToolBar/Map"), window.get(), "orphan");
  EXPECT_EQ(1, capture.count(warningHead(QStringLiteral("mapActions"))));
  // The builders work without a view too; the buttons exist and warn when they are used.
  orphan->addZoomButtons();
  orphan->addPanButtons();
  EXPECT_EQ(nullptr, orphan->mapView());
  // No view counts as not tracking.
  EXPECT_TRUE(orphan->getPanButton(OvQToolBarMap::PAN_UP)->isEnabled());
  // Drops the messages from construction, so the count of two is one for the pan click and one for
  // the zoom click.
  capture.clear();
  orphan->getPanButton(OvQToolBarMap::PAN_UP)->click();
  orphan->getZoomInButton()->click();
  EXPECT_EQ(2, capture.count(warningHead(QStringLiteral("view"))));

  OvQToolBarMap *bar = makeBar();
  ASSERT_EQ(view.data(), bar->mapView());
  // The view and the actions go while the bar lives on. The bar must then report null for both,
  // and the fixture's guarded pointers turn null as well, so its destructor does not touch the
  // view again.
  delete view.data();
  delete mapActions.data();
  EXPECT_EQ(nullptr, bar->mapView());
  EXPECT_EQ(nullptr, bar->getMapActions());
  capture.clear();
  bar->getPanButton(OvQToolBarMap::PAN_LEFT)->click();
  bar->getZoomOutButton()->click();
  EXPECT_EQ(2, capture.count(warningHead(QStringLiteral("view"))));
}

TEST_F(ToolBarMapTest, AnActivatedWindowLendsItsViewAndAnyOtherWindowDisablesTheBar)
{
  OvQToolBarMap *bar = makeBar();
  auto *palette = new OvQToolBarMapPan(mapActions, QStringLiteral("ToolBar/MapPan"), window.get(), "mapPan");
  OvQMapView otherView(myMap);
  otherView.resize(300, 200);
  otherView.setZoom(OvQ::DoublePoint{0, 0}, 1);
  // Declared after the view it refers to, so it is destroyed first.
  TestMapWindow otherWindow(&otherView);
  QWidget plainWindow;
  OvQMapRobot robot(nullptr, nullptr, nullptr, 50);

  // A window that offers no map view leaves both bars without one, and then the zoom buttons are
  // disabled too, unlike while a robot is tracked.
  bar->handleWindowActivated(&plainWindow);
  palette->handleWindowActivated(&plainWindow);
  EXPECT_EQ(nullptr, bar->mapView());
  EXPECT_EQ(nullptr, palette->mapView());
  for (int i = 0; i < bar->getButtonCount(); ++i)
    EXPECT_FALSE(bar->isButtonEnabled(i)) << i;
  for (int i = 0; i < OvQTriangleButtonBox::BUTTON_COUNT; ++i)
    EXPECT_FALSE(palette->getButtonBox()->getButton(i)->isEnabled()) << i;

  // A map window arriving after the plain one must bring everything back: the view is replaced and
  // the buttons are enabled again.
  bar->handleWindowActivated(&otherWindow);
  palette->handleWindowActivated(&otherWindow);
  EXPECT_EQ(&otherView, bar->mapView());
  EXPECT_EQ(&otherView, palette->mapView());
  for (int i = 0; i < bar->getButtonCount(); ++i)
    EXPECT_TRUE(bar->isButtonEnabled(i)) << i;
  for (int i = 0; i < OvQTriangleButtonBox::BUTTON_COUNT; ++i)
    EXPECT_TRUE(palette->getButtonBox()->getButton(i)->isEnabled()) << i;

  // The buttons pan the lent view only.
  const OvQ::DoublePoint first = view->center();
  const OvQ::DoublePoint other = otherView.center();
  bar->getPanButton(OvQToolBarMap::PAN_RIGHT)->click();
  palette->getButtonBox()->getButton(OvQToolBarMapPan::RIGHT_BUTTON)->click();
  // Compared exactly, since neither click may move the first view at all.
  EXPECT_EQ(first.x, view->center().x);
  EXPECT_LT(other.x, otherView.center().x);

  // Only the lent view's tracking counts now.
  view->setTrackingRobot(&robot);
  EXPECT_TRUE(bar->getPanButton(OvQToolBarMap::PAN_UP)->isEnabled());
  EXPECT_TRUE(palette->getButtonBox()->getButton(OvQToolBarMapPan::UP_BUTTON)->isEnabled());
  view->setTrackingRobot(nullptr);
  // The same robot now counts, because the lent view is the one tracking it. Panning is disabled
  // on both bars while zoom in stays enabled.
  otherView.setTrackingRobot(&robot);
  EXPECT_FALSE(bar->getPanButton(OvQToolBarMap::PAN_UP)->isEnabled());
  EXPECT_FALSE(palette->getButtonBox()->getButton(OvQToolBarMapPan::UP_BUTTON)->isEnabled());
  EXPECT_TRUE(bar->getZoomInButton()->isEnabled());
  // Ends the tracking while the robot and the view both still exist; the robot, declared later, is
  // destroyed first.
  otherView.setTrackingRobot(nullptr);
}
} // namespace
