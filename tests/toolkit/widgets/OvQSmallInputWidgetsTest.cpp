// The combo box with named icons, the line edit of fixed width and chosen
// context menu, the slider, and the shaped buttons and their box.
#include <gtest/gtest.h>

#include "OvQComboBox.h"
#include "OvQLineEdit.h"
#include "OvQPopupMenu.h"
#include "OvQRectButton.h"
#include "OvQSlider.h"
#include "OvQTriangleButton.h"
#include "OvQTriangleButtonBox.h"

#include "TestIconFolders.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using Folders = TestIconFolders;

/// Counts the reloads of a combo box.
class CountingComboBox : public OvQComboBox
{
public:
  using OvQComboBox::OvQComboBox;
  int refreshes = 0;
  void refreshPixmaps() override
  {
    // Raised before the base reload runs, so the count tells how often a reload was asked for,
    // whatever the base class then does.
    ++refreshes;
    OvQComboBox::refreshPixmaps();
  }
};

// Goes through the item's icon, so the answer tells which of the two folders the picture was
// loaded from.
QColor itemColor(const QComboBox &box, int index)
{
  return Folders::colorOf(box.itemIcon(index));
}

class ComboBoxTest : public ::testing::Test
{
protected:
  // Both icons are added before a folder is chosen, and the first folder is in use before a test
  // makes its box. A later switch to the second one is therefore the first change that box sees.
  void SetUp() override
  {
    myFolders.addIcon("robot/", "go.png");
    myFolders.addIcon("map/", "stop.png");
    myFolders.use(Folders::FIRST);
  }

  Folders myFolders;
};

} // namespace

TEST_F(ComboBoxTest, NamedItemsComeBackFromTheNewFolderWithTheirTexts)
{
  CountingComboBox box;
  EXPECT_EQ(box.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
  EXPECT_FALSE(box.isEditable());
  box.insertPixmapItem("go.png", "robot/", "Go");
  box.insertPixmapItem("stop.png", "map/");
  // This item comes from the plain Qt call and has no icon name behind it, so a reload must leave
  // its icon null and its text alone.
  box.addItem("plain");
  ASSERT_EQ(box.count(), 3);
  EXPECT_EQ(itemColor(box, 0), Folders::color(Folders::FIRST));

  myFolders.use(Folders::SECOND);
  EXPECT_EQ(box.refreshes, 1);
  EXPECT_EQ(itemColor(box, 0), Folders::color(Folders::SECOND));
  EXPECT_EQ(box.itemText(0), QString("Go"));
  EXPECT_EQ(itemColor(box, 1), Folders::color(Folders::SECOND));
  EXPECT_EQ(box.itemText(1), QString());
  EXPECT_TRUE(box.itemIcon(2).isNull());
  EXPECT_EQ(box.itemText(2), QString("plain"));

  // Each box connects its own reload, once.
  CountingComboBox other(true);
  EXPECT_TRUE(other.isEditable());
  other.insertPixmapItem("go.png", "robot/");
  myFolders.use(Folders::FIRST);
  // The first box has seen both switches, the other one just the second, having been made in
  // between. The first box took two named items, so a connection made per item instead of per box
  // would have given more than 2 here.
  EXPECT_EQ(box.refreshes, 2);
  EXPECT_EQ(other.refreshes, 1);
}

TEST_F(ComboBoxTest, ReloadNeverPaintsARecordOverAnotherItem)
{
  struct Case
  {
    const char *name;
    // Run once the box holds its first named item, to take that item away before the second one is
    // added.
    std::function<void(OvQComboBox &)> change;
  };
  const Case cases[] = {
      {"cleared", [](OvQComboBox &box) { box.clear(); }},
      {"removed", [](OvQComboBox &box) { box.removeItem(0); }},
      {"removed and replaced by a plain item",
       [](OvQComboBox &box) {
         box.removeItem(0);
         // The plain item now stands at index 0, where the removed icon item stood. A record kept
         // by a bare index would paint its icon here on the next reload.
         box.addItem("plain");
       }},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // The round before ended on the second folder, so the first one is put back before a new box
    // is made.
    myFolders.use(Folders::FIRST);
    OvQComboBox box;
    box.insertPixmapItem("go.png", "robot/", "Go");
    c.change(box);
    // It is 0, 0 and 1 for the three cases, which puts the "Stop" item at index 0, 0 and 1. What
    // stands before it must come through the reload without an icon.
    const int plainItems = box.count();
    box.insertPixmapItem("stop.png", "map/", "Stop");
    const int stopIndex = box.count() - 1;

    myFolders.use(Folders::SECOND);
    EXPECT_EQ(itemColor(box, stopIndex), Folders::color(Folders::SECOND));
    EXPECT_EQ(box.itemText(stopIndex), QString("Stop"));
    for (int index = 0; index < plainItems; ++index)
    {
      EXPECT_TRUE(box.itemIcon(index).isNull());
      EXPECT_EQ(box.itemText(index), QString("plain"));
    }
  }
}

TEST_F(ComboBoxTest, RecordsFollowTheirItemsWhenOthersAreInsertedOrRemoved)
{
  OvQComboBox box;
  box.addItem("first");
  box.insertPixmapItem("go.png", "robot/", "Go");
  box.insertPixmapItem("stop.png", "map/", "Stop");
  // The list goes from first, Go, Stop to front, first, Go, Stop, and after the removal to front,
  // Go, Stop. "Go" thus moves from 1 to 2 and back to 1, and its record has to make both moves.
  box.insertItem(0, "front");
  box.removeItem(1);
  ASSERT_EQ(box.count(), 3);

  myFolders.use(Folders::SECOND);
  EXPECT_EQ(box.itemText(0), QString("front"));
  EXPECT_TRUE(box.itemIcon(0).isNull());
  EXPECT_EQ(box.itemText(1), QString("Go"));
  EXPECT_EQ(itemColor(box, 1), Folders::color(Folders::SECOND));
  EXPECT_EQ(box.itemText(2), QString("Stop"));
  EXPECT_EQ(itemColor(box, 2), Folders::color(Folders::SECOND));
}

namespace {

// Works the width out anew from the edit's present font and style: the wider of "A" and "0", half
// a character to spare, and the frame on both sides. With a character of 9 pixels, a frame of 2
// and 5 characters this is 49.5 + 4 = 53.5, which the cast cuts to 53.
int expectedWidth(const OvQLineEdit &edit, int numChars)
{
  QFontMetrics metrics(edit.font());
  int charWidth = std::max(metrics.horizontalAdvance("A"), metrics.horizontalAdvance("0"));
  QStyleOptionFrame option;
  option.initFrom(&edit);
  int frame = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit);
  return static_cast<int>(charWidth * (numChars + 0.5) + 2 * frame);
}

/// Closes the menu as soon as it shows, counting how often it did.
void closeOnShow(QMenu &menu, int &shown)
{
  // The lambda keeps a reference to the counter, so the counter must outlive the last showing of
  // the menu. With the menu as context object the connection ends when the menu does.
  QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu, &shown] {
    ++shown;
    // The signal comes before the menu is on screen, when closing would be too early. The zero
    // timer fires from the event loop that runs once the menu is up, so a menu that waits for a
    // choice does not hold up the test.
    QTimer::singleShot(0, &menu, &QMenu::close);
  });
}

// The event is sent, not posted, so the widget has handled it by the time this returns and the
// caller can check the result at once.
void sendContextMenu(QWidget &widget)
{
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), widget.mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(&widget, &event);
}

} // namespace

TEST(LineEditTest, KeepsTheWidthOfItsCharactersAndFollowsTheFont)
{
  OvQLineEdit edit(nullptr, "edit", 5);
  const int width = expectedWidth(edit, 5);
  EXPECT_EQ(edit.minimumWidth(), width);
  EXPECT_EQ(edit.maximumWidth(), width);
  edit.setText("a much longer text than five characters");
  // The width depends on the character count given to the constructor, not on the text, so a
  // longer text changes nothing.
  EXPECT_EQ(edit.maximumWidth(), width);

  QFont larger = edit.font();
  larger.setPointSize(larger.pointSize() * 3);
  edit.setFont(larger);
  EXPECT_GT(edit.maximumWidth(), width);
  // The expected width is computed again with the larger font; the first value no longer applies.
  EXPECT_EQ(edit.maximumWidth(), expectedWidth(edit, 5));
  EXPECT_EQ(edit.minimumWidth(), edit.maximumWidth());

  // A count of zero fixes no width: the limits stay at Qt's own defaults.
  OvQLineEdit free(nullptr, "free", 0);
  EXPECT_EQ(free.minimumWidth(), 0);
  EXPECT_EQ(free.maximumWidth(), QWIDGETSIZE_MAX);
}

TEST(LineEditTest, ContextMenuIsTheCallersOrNone)
{
  OvQLineEdit edit("text");
  edit.show();
  // The standard menu is made for the caller, who deletes it. Once a menu has been set, the same
  // call answers that very menu, which still belongs to whoever made it.
  QMenu *standard = edit.createPopupMenu();
  ASSERT_NE(standard, nullptr);
  delete standard;

  edit.disablePopupMenu();
  EXPECT_EQ(edit.createPopupMenu(), nullptr);
  sendContextMenu(edit);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

  // The guarded pointer turns null if the menu is destroyed, which lets the test see below that
  // showing it once did not delete it.
  QPointer<OvQPopupMenu> menu = new OvQPopupMenu(nullptr, "menu");
  menu->addAction("Copy all");
  int shown = 0;
  closeOnShow(*menu, shown);
  // Setting a menu also ends the disabled state from above, since the next context menu event
  // shows it.
  edit.setPopupMenu(menu);
  sendContextMenu(edit);
  EXPECT_EQ(shown, 1);
  ASSERT_FALSE(menu.isNull());
  EXPECT_EQ(menu->getAssociatedObject(), &edit);
  // Still the one action added here: the line edit puts none of its own into the caller's menu.
  EXPECT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(edit.createPopupMenu(), menu.data());
  delete menu.data();
  // A deleted menu is forgotten; the line edit stays without a menu.
  EXPECT_EQ(edit.createPopupMenu(), nullptr);
}

TEST(SliderTest, RangeConstructorSetsTicksAndLineStepsMove)
{
  // The third argument comes back as the tick interval and the fourth as the start value.
  OvQSlider slider(0, 100, 20, 50, Qt::Horizontal);
  EXPECT_EQ(slider.tickPosition(), QSlider::TicksBelow);
  EXPECT_EQ(slider.tickInterval(), 20);
  EXPECT_EQ(slider.value(), 50);
  slider.setSingleStep(3);
  slider.addLineStep();
  EXPECT_EQ(slider.value(), 53);
  slider.subtractLineStep();
  slider.subtractLineStep();
  // One step up from 50 gives 53, two steps down give 53 - 6 = 47.
  EXPECT_EQ(slider.value(), 47);

  OvQSlider plain(Qt::Vertical);
  EXPECT_EQ(plain.tickPosition(), QSlider::NoTicks);
}

TEST(TriangleButtonTest, SizeAndTrapezoidFollowTheDirection)
{
  struct Case
  {
    int direction;
    QSize size;
    QPolygon polygon;
  };
  // With a depth of 45 and a short side of 12 the slanted sides run at 45 degrees, so the long
  // side is 45 + 12 + 45 = 102 and the short one lies between 45 and 57. The long side is at the
  // top, bottom, left and right for directions 0 to 3, and the last two swap width and height.
  const Case cases[] = {
      {0, QSize(102, 45), QPolygon({{0, 0}, {45, 45}, {57, 45}, {102, 0}})},
      {1, QSize(102, 45), QPolygon({{102, 45}, {57, 0}, {45, 0}, {0, 45}})},
      {2, QSize(45, 102), QPolygon({{0, 102}, {45, 57}, {45, 45}, {0, 0}})},
      {3, QSize(45, 102), QPolygon({{45, 0}, {0, 45}, {0, 57}, {45, 102}})},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.direction);
    OvQTriangleButton button(c.direction, 45, 12);
    EXPECT_EQ(button.size(), c.size);
    EXPECT_EQ(button.minimumSize(), c.size);
    EXPECT_EQ(button.maximumSize(), c.size);
    button.show();
    EXPECT_EQ(button.getPolygon(), c.polygon);
  }
}

TEST(TriangleButtonTest, ClicksOutsideTheTrapezoidDoNothing)
{
  OvQTriangleButton button(OvQTriangleButton::TOP, 45, 12);
  button.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
  QSignalSpy clicked(&button, &QToolButton::clicked);
  QSignalSpy pressed(&button, &QToolButton::pressed);

  // Lower corners lie outside the trapezoid.
  QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(3, 40));
  // At height 40 the shape reaches from x = 40 to x = 62, so 3 and 98 both miss it. At height 20
  // it reaches from 20 to 82, and the click at 51 hits.
  QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(98, 40));
  EXPECT_EQ(pressed.count(), 0);
  EXPECT_EQ(clicked.count(), 0);

  QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(51, 20));
  EXPECT_EQ(clicked.count(), 1);
}

TEST(TriangleButtonTest, PressDarkensAndHoverShowsTheActiveImage)
{
  Folders folders;
  folders.addIcon("robot/", "go.png");
  folders.use(Folders::FIRST);
  OvQTriangleButton button(OvQTriangleButton::LEFT, 45, 12);
  const QColor background = button.palette().color(button.backgroundRole());
  // The handlers are called directly, so the colour change is tested without a shown window or a
  // mouse. A factor of 125 divides the brightness by 1.25, so 200 becomes 160.
  button.handlePressed();
  EXPECT_EQ(button.palette().color(button.backgroundRole()), background.darker(125));
  button.handleReleased();
  EXPECT_EQ(button.palette().color(button.backgroundRole()), background);

  button.setIconSet(OvQEnv::getIt()->getIconSet("go.png", "robot/"));
  // Enter and leave are sent by hand, which keeps the result independent of where the real pointer
  // is.
  QEnterEvent enter(QPointF(20, 50), QPointF(20, 50), QPointF(20, 50));
  QApplication::sendEvent(&button, &enter);
  EXPECT_EQ(Folders::colorOf(button.icon()), Folders::activeColor(Folders::FIRST));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&button, &leave);
  EXPECT_EQ(Folders::colorOf(button.icon()), Folders::color(Folders::FIRST));
}

TEST(RectButtonTest, WholeRectangleIsTheShape)
{
  OvQRectButton button(30, 20);
  button.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
  EXPECT_EQ(button.size(), QSize(30, 20));
  QSignalSpy clicked(&button, &QToolButton::clicked);
  // Close to the lower left corner, where a slanted side would have cut the point off.
  QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(2, 18));
  EXPECT_EQ(clicked.count(), 1);
}

TEST(TriangleButtonBoxTest, FramesTheCentreAndReportsFocus)
{
  Folders folders;
  folders.addIcon("map/", "up.png");
  folders.use(Folders::FIRST);
  QAction receiver;
  // An action that is not checkable emits no toggled signal, and the press could not be counted.
  receiver.setCheckable(true);
  OvQTriangleButtonInfo top;
  top.myIconFileName = "up.png";
  top.myIconRelPathName = "map/";
  top.myToolTip = "Up";
  top.myReceiver = &receiver;
  // Press and release go to different slots of one action, so that its toggled and hovered signals
  // tell them apart.
  top.myPressedMember = SLOT(toggle());
  top.myReleasedMember = SLOT(hover());
  // Left at its defaults, it still yields a button, but one without an icon.
  OvQTriangleButtonInfo none;

  QWidget window;
  // Declared after its parent, it is destroyed first and takes itself off the parent's child list.
  // The box below is on the heap and is deleted by the window.
  QWidget other(&window);
  other.setFocusPolicy(Qt::StrongFocus);
  auto *box = new OvQTriangleButtonBox(top, none, none, none, &window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  for (int index = 0; index < OvQTriangleButtonBox::BUTTON_COUNT; ++index)
  {
    ASSERT_NE(box->getButton(index), nullptr);
    // The buttons hand their focus to the box, so a click on one of them focuses the box.
    EXPECT_EQ(box->getButton(index)->focusProxy(), box);
  }
  // An index past the last button is answered with null.
  EXPECT_EQ(box->getButton(4), nullptr);
  EXPECT_EQ(box->getButton(0)->size(), QSize(102, 45));
  EXPECT_EQ(box->getButton(2)->size(), QSize(45, 102));
  EXPECT_EQ(box->getButton(0)->toolTip(), QString("Up"));
  EXPECT_EQ(Folders::colorOf(box->getButton(0)->icon()), Folders::color(Folders::FIRST));
  EXPECT_TRUE(box->getButton(1)->icon().isNull());
  EXPECT_NE(box->getLayout(), nullptr);
  EXPECT_EQ(box->focusPolicy(), Qt::ClickFocus);

  QSignalSpy toggled(&receiver, &QAction::toggled);
  QSignalSpy hovered(&receiver, &QAction::hovered);
  QSignalSpy focus(box, SIGNAL(focusChanged(bool)));
  window.activateWindow();
  // Activation may not happen offscreen; the focus checks below ask for it.
  static_cast<void>(QTest::qWaitForWindowActive(&window));
  // One click is a press and a release, so each of the two slots runs once.
  QTest::mouseClick(box->getButton(0), Qt::LeftButton, Qt::NoModifier, QPoint(51, 10));
  EXPECT_EQ(toggled.count(), 1);
  EXPECT_EQ(hovered.count(), 1);

  if (QApplication::activeWindow() == &window)
  {
    EXPECT_TRUE(box->hasFocus());
    // Reading the last entry of an empty spy is not allowed, so the test stops here if no signal
    // came.
    ASSERT_GE(focus.count(), 1);
    EXPECT_EQ(focus.last().at(0).toBool(), true);
    other.setFocus();
    EXPECT_EQ(focus.last().at(0).toBool(), false);
  }
}
