// The main window's tool bars across runs: where the operator left them,
// which ones show, and the customize dialog with its label and icon
// options.

#include "MainWindowTestSupport.h"

#include "CorvanToolBarRobot.h"
#include "OvQApplication.h"
#include "OvQCheckBox.h"
#include "OvQCustomizeToolBarDialog.h"
#include "OvQListBox.h"
#include "OvQListDefnBox.h"
#include "OvQRobotCommands.h"
#include "OvQToolBar.h"
#include "OvQToolBarRobotCommand.h"
#include "OvQWindowTitle.h"

#include "QtMessageCapture.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

namespace {
using C = OvQRobotCommands;

/// Where a bar is and whether it shows, as the operator sees it.
struct BarPlace
{
  QString name;
  bool isShown = false;
  bool isFloating = false;
  Qt::ToolBarArea area = Qt::NoToolBarArea;

  bool operator==(const BarPlace &other) const
  {
    return name == other.name && isShown == other.isShown && isFloating == other.isFloating &&
           area == other.area;
  }
};

void PrintTo(const BarPlace &place, std::ostream *out)
{
  *out << place.name.toStdString() << (place.isShown ? " shown" : " hidden")
       << (place.isFloating ? " floating" : " docked") << " area " << static_cast<int>(place.area);
}

class MainWindowToolBarsTest : public MainWindowFixture
{
protected:
  void SetUp() override
  {
    MainWindowFixture::SetUp();
    myPreviousMainWidget = OvQApplication::getApp()->mainWidget();
    forgetToolBars();
  }

  void TearDown() override
  {
    OvQApplication::getApp()->setMainWidget(myPreviousMainWidget);
    MainWindowFixture::TearDown();
    forgetToolBars();
  }

  /// A robot that fills every bar: both palettes, the map bar's send
  /// button, the advanced tools and a custom command.
  TestFleetRobot &addFullRobot()
  {
    TestFleetRobot &robot = addRobot(QStringLiteral("Rover"));
    for (int command : {C::STOP, C::RATIO_DRIVE, C::GO_TO_POINT, C::LOCALIZE_TO_POINT})
      robot.commander().setState(command, true);
    robot.commander().addCustomCommand(QStringLiteral("Beep"), QStringLiteral("Beeps"), false);
    return robot;
  }

  /// The window for the robot from the fixture's preferences, shown, as
  /// the program would show it; the application's main widget.
  template <class Window = CorvanMainWindow> void startWindow(int robotId)
  {
    makeWindow<Window>(robotId);
    OvQApplication::getApp()->setMainWidget(window.get());
    showWindow(QSize(1000, 600));
  }

  /// The operator closes the window (one that only records its close, see
  /// CloseRecordingWindow), the last one: the application quits, which
  /// closes every window still open (the palettes), and saves at its quit.
  /// Then the program starts again from the same settings.
  void closeAndStartAgain(int robotId)
  {
    auto *closing = static_cast<CloseRecordingWindow *>(window.get());
    ASSERT_TRUE(closing->close());
    EXPECT_EQ(closing->closeCount, 1);
    processPostedEvents();
    for (int index : {CorvanMainWindow::ROBOT_DRIVE_PALETTE, CorvanMainWindow::MAP_PAN_PALETTE})
    {
      if (bar(index) != nullptr && bar(index)->isVisible())
      {
        EXPECT_TRUE(bar(index)->close());
      }
    }
    window->saveState();
    OvQApplication::getApp()->setMainWidget(myPreviousMainWidget);
    window.reset();
    startWindow<CloseRecordingWindow>(robotId);
  }

  /// Saves as the program does when it quits, and starts a new window.
  void restart(int robotId)
  {
    window->saveState();
    OvQApplication::getApp()->setMainWidget(myPreviousMainWidget);
    window.reset();
    startWindow(robotId);
  }

  /// Every bar of the window (the five and the command bar), by name.
  QList<BarPlace> barPlaces() const
  {
    QList<OvQToolBar *> bars;
    for (int index = 0; index < CorvanMainWindow::TOOLBAR_COUNT; ++index)
      bars << window->getToolBar(index);
    bars << window->commandToolBar();
    QList<BarPlace> places;
    for (OvQToolBar *bar : bars)
    {
      if (bar == nullptr)
        continue;
      BarPlace place;
      place.name = bar->windowTitle();
      place.isShown = bar->isVisible();
      place.isFloating = bar->isWindow();
      place.area = place.isFloating ? Qt::NoToolBarArea : window->toolBarArea(bar);
      places << place;
    }
    return places;
  }

  BarPlace placeOf(const QString &title) const
  {
    for (const BarPlace &place : barPlaces())
    {
      if (place.name == title)
        return place;
    }
    ADD_FAILURE() << "no bar " << title.toStdString();
    return BarPlace();
  }

  OvQToolBar *bar(int index) const { return window->getToolBar(index); }

  /// The buttons of the bar the operator sees: its entries and the buttons
  /// of its actions.
  static QList<QToolButton *> shownButtons(OvQToolBar *toolBar)
  {
    QList<QToolButton *> buttons;
    for (QAction *action : toolBar->actions())
    {
      auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(action));
      if (button != nullptr && action->isVisible())
        buttons << button;
    }
    return buttons;
  }

  QWidget *myPreviousMainWidget = nullptr;
};
} // namespace

TEST_F(MainWindowToolBarsTest, BarsComeBackWhereAndAsTheOperatorLeftThem)
{
  TestFleetRobot &robot = addFullRobot();
  QtMessageCapture messages;
  startWindow(robot.robotId());
  for (int index = 0; index < CorvanMainWindow::TOOLBAR_COUNT; ++index)
    ASSERT_NE(bar(index), nullptr) << index;
  ASSERT_NE(window->commandToolBar(), nullptr);
  const QList<BarPlace> firstStart = barPlaces();
  EXPECT_EQ(placeOf(QStringLiteral("Robot Tools")).area, Qt::TopToolBarArea);
  EXPECT_TRUE(placeOf(QStringLiteral("Robot Tools")).isShown);
  EXPECT_TRUE(placeOf(QStringLiteral("Map Tools")).isShown);
  EXPECT_FALSE(placeOf(QStringLiteral("Advanced Tools")).isShown);
  EXPECT_FALSE(placeOf(QStringLiteral("Drive Robot")).isShown);
  EXPECT_TRUE(placeOf(QStringLiteral("Drive Robot")).isFloating);

  // Nothing changed: everything is where it was.
  restart(robot.robotId());
  EXPECT_EQ(barPlaces(), firstStart);

  // The operator hides the robot bar, moves the map bar left and shows the
  // advanced tools.
  bar(CorvanMainWindow::ROBOT_TOOLBAR)->toggleViewAction()->trigger();
  window->addToolBar(Qt::LeftToolBarArea, bar(CorvanMainWindow::MAP_TOOLBAR));
  bar(CorvanMainWindow::ROBOT_TOOLS_TOOLBAR)->toggleViewAction()->trigger();
  processPostedEvents();
  const QList<BarPlace> changed = barPlaces();
  EXPECT_FALSE(placeOf(QStringLiteral("Robot Tools")).isShown);
  EXPECT_EQ(placeOf(QStringLiteral("Map Tools")).area, Qt::LeftToolBarArea);
  EXPECT_TRUE(placeOf(QStringLiteral("Advanced Tools")).isShown);

  restart(robot.robotId());
  EXPECT_EQ(barPlaces(), changed);
  restart(robot.robotId());
  EXPECT_EQ(barPlaces(), changed);

  // The palettes stay out of the dock areas; one left open opens again.
  window->handleDriveToggled(true);
  EXPECT_TRUE(placeOf(QStringLiteral("Drive Robot")).isShown);
  restart(robot.robotId());
  const BarPlace drive = placeOf(QStringLiteral("Drive Robot"));
  EXPECT_TRUE(drive.isShown);
  EXPECT_TRUE(drive.isFloating);
  EXPECT_EQ(window->toolBarArea(bar(CorvanMainWindow::ROBOT_DRIVE_PALETTE)), Qt::NoToolBarArea);
  EXPECT_FALSE(placeOf(QStringLiteral("Pan Map")).isShown);
  EXPECT_TRUE(placeOf(QStringLiteral("Pan Map")).isFloating);

  window->saveState();
  // The offscreen platform's own notes about what it cannot do aside.
  QStringList warnings = messages.messages(QtWarningMsg);
  warnings.removeIf([](const QString &text) { return text.startsWith(QLatin1String("This plugin does not support")); });
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

// The window closed as the operator closes it, with its palettes shown and
// hidden as the operator left them: the next start shows the same.
TEST_F(MainWindowToolBarsTest, PalettesComeBackAsTheOperatorLeftThemWhenTheWindowClosed)
{
  TestFleetRobot &robot = addFullRobot();
  startWindow<CloseRecordingWindow>(robot.robotId());
  auto *robotBar = qobject_cast<CorvanToolBarRobot *>(bar(CorvanMainWindow::ROBOT_TOOLBAR));
  ASSERT_NE(robotBar, nullptr);
  ASSERT_NE(robotBar->driveButton(), nullptr);
  bar(CorvanMainWindow::ROBOT_TOOLS_TOOLBAR)->toggleViewAction()->trigger();

  // The operator opens the drive palette and leaves it open.
  QTest::mouseClick(robotBar->driveButton(), Qt::LeftButton);
  ASSERT_TRUE(placeOf(QStringLiteral("Drive Robot")).isShown);
  const QList<BarPlace> leftOpen = barPlaces();
  closeAndStartAgain(robot.robotId());
  EXPECT_EQ(barPlaces(), leftOpen);
  EXPECT_TRUE(placeOf(QStringLiteral("Drive Robot")).isShown);
  EXPECT_TRUE(placeOf(QStringLiteral("Drive Robot")).isFloating);
  EXPECT_FALSE(placeOf(QStringLiteral("Pan Map")).isShown);
  EXPECT_TRUE(placeOf(QStringLiteral("Advanced Tools")).isShown);
  closeAndStartAgain(robot.robotId());
  EXPECT_EQ(barPlaces(), leftOpen);

  // The operator hides it again: it stays hidden.
  robotBar = qobject_cast<CorvanToolBarRobot *>(bar(CorvanMainWindow::ROBOT_TOOLBAR));
  QTest::mouseClick(robotBar->driveButton(), Qt::LeftButton);
  ASSERT_FALSE(placeOf(QStringLiteral("Drive Robot")).isShown);
  const QList<BarPlace> leftHidden = barPlaces();
  closeAndStartAgain(robot.robotId());
  EXPECT_EQ(barPlaces(), leftHidden);
  EXPECT_FALSE(placeOf(QStringLiteral("Drive Robot")).isShown);

  // A save while the window is shown again takes the bars as they are now.
  window->handleDriveToggled(true);
  window->saveState();
  OvQApplication::getApp()->setMainWidget(myPreviousMainWidget);
  window.reset();
  startWindow<CloseRecordingWindow>(robot.robotId());
  EXPECT_TRUE(placeOf(QStringLiteral("Drive Robot")).isShown);
}

TEST_F(MainWindowToolBarsTest, BarsShownAtTheLastSaveComeBackWithoutALayout)
{
  TestFleetRobot &robot = addFullRobot();
  startWindow(robot.robotId());
  bar(CorvanMainWindow::ROBOT_TOOLS_TOOLBAR)->toggleViewAction()->trigger();
  window->commandToolBar()->show();
  window->saveState();
  window.reset();
  // The layout of another version, or none at all.
  ASSERT_TRUE(QFile::remove(prefs->getSettingsFileName(false)));

  startWindow(robot.robotId());
  for (const QString &title : {QStringLiteral("Advanced Tools"), QStringLiteral("Robot Tools"),
                               QStringLiteral("Map Tools")})
  {
    EXPECT_TRUE(placeOf(title).isShown) << title.toStdString();
    EXPECT_EQ(placeOf(title).area, Qt::TopToolBarArea) << title.toStdString();
  }
  EXPECT_TRUE(window->commandToolBar()->isVisible());
  EXPECT_EQ(window->toolBarArea(window->commandToolBar()), Qt::TopToolBarArea);
  EXPECT_FALSE(placeOf(QStringLiteral("Drive Robot")).isShown);
}

TEST_F(MainWindowToolBarsTest, CustomizeDialogListsTheDockedBarsWithoutAskingForButtonsThatAreNotThere)
{
  TestFleetRobot &robot = addFullRobot();
  startWindow(robot.robotId());
  ASSERT_NE(bar(CorvanMainWindow::ROBOT_DRIVE_PALETTE), nullptr);
  ASSERT_NE(bar(CorvanMainWindow::MAP_PAN_PALETTE), nullptr);
  QtMessageCapture messages;
  window->customize();
  OvQCustomizeToolBarDialog *dialog = window->customizeDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT")), 0) << messages.messages().join(QLatin1Char('\n')).toStdString();

  QStringList listed;
  for (int list : {OvQListDefnBox::FROM_LIST, OvQListDefnBox::TO_LIST})
  {
    for (int row = 0; row < dialog->listDefnBox()->count(list); ++row)
      listed << dialog->listDefnBox()->item(list, row)->text();
  }
  EXPECT_TRUE(listed.contains(QStringLiteral("Send Robot"))) << listed.join(QLatin1Char(',')).toStdString();
  EXPECT_TRUE(listed.contains(QStringLiteral("  Pan  "))) << listed.join(QLatin1Char(',')).toStdString();
  dialog->reject();
}

TEST_F(MainWindowToolBarsTest, CustomizeDialogSwitchesLabelsAndLargeIconsOfEveryBarAndTheyAreKept)
{
  TestFleetRobot &robot = addFullRobot();
  prefs->setShowToolBarLabels(false);
  prefs->setShowLargeIcons(false);
  startWindow(robot.robotId());
  OvQToolBar *mapBar = bar(CorvanMainWindow::MAP_TOOLBAR);
  OvQToolBar *robotBar = bar(CorvanMainWindow::ROBOT_TOOLBAR);
  const int smallSide = window->style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, window.get());
  const int largeSide = window->style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, window.get());
  ASSERT_GT(largeSide, smallSide);
  auto expectBars = [&](Qt::ToolButtonStyle style, int side) {
    for (OvQToolBar *toolBar : {mapBar, robotBar})
    {
      const QList<QToolButton *> buttons = shownButtons(toolBar);
      ASSERT_FALSE(buttons.isEmpty()) << toolBar->windowTitle().toStdString();
      for (QToolButton *button : buttons)
      {
        EXPECT_EQ(button->toolButtonStyle(), style) << button->text().toStdString();
        EXPECT_EQ(button->iconSize(), QSize(side, side)) << button->text().toStdString();
      }
    }
  };
  expectBars(Qt::ToolButtonIconOnly, smallSide);

  window->customize();
  OvQCustomizeToolBarDialog *dialog = window->customizeDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(dialog->labelsCheckBox(), nullptr);
  ASSERT_NE(dialog->largeIconsCheckBox(), nullptr);
  EXPECT_EQ(dialog->labelsCheckBox()->text(), QStringLiteral("Show toolbar labels"));
  EXPECT_EQ(dialog->largeIconsCheckBox()->text(), QStringLiteral("Show large icons"));
  EXPECT_TRUE(dialog->labelsCheckBox()->isVisible());
  EXPECT_TRUE(dialog->largeIconsCheckBox()->isVisible());
  EXPECT_FALSE(dialog->labelsCheckBox()->isChecked());
  EXPECT_FALSE(dialog->largeIconsCheckBox()->isChecked());

  // A picture of the dialog for the eye: every text whole, nothing on top
  // of anything.
  const QString picture = QDir::temp().filePath(QStringLiteral("tolvane-customize-toolbars.png"));
  EXPECT_TRUE(dialog->grab().save(picture, "PNG"));
  for (QWidget *child : dialog->findChildren<QWidget *>())
  {
    if (child->isVisible() && child->inherits("QAbstractButton"))
    {
      EXPECT_GE(child->width(), child->sizeHint().width()) << child->objectName().toStdString();
    }
  }

  dialog->labelsCheckBox()->setChecked(true);
  dialog->largeIconsCheckBox()->setChecked(true);
  // Nothing changes before OK.
  expectBars(Qt::ToolButtonIconOnly, smallSide);
  dialog->accept();
  EXPECT_TRUE(window->usesTextLabel());
  EXPECT_TRUE(window->usesBigPixmaps());
  expectBars(Qt::ToolButtonTextUnderIcon, largeSide);

  // Kept in the preferences for the next start.
  restart(robot.robotId());
  mapBar = bar(CorvanMainWindow::MAP_TOOLBAR);
  robotBar = bar(CorvanMainWindow::ROBOT_TOOLBAR);
  EXPECT_TRUE(prefs->isShowToolBarLabels());
  EXPECT_TRUE(prefs->isShowLargeIcons());
  expectBars(Qt::ToolButtonTextUnderIcon, largeSide);
  window->customize();
  EXPECT_TRUE(window->customizeDialog()->labelsCheckBox()->isChecked());
  EXPECT_TRUE(window->customizeDialog()->largeIconsCheckBox()->isChecked());

  // And back.
  window->customizeDialog()->labelsCheckBox()->setChecked(false);
  window->customizeDialog()->largeIconsCheckBox()->setChecked(false);
  window->customizeDialog()->accept();
  expectBars(Qt::ToolButtonIconOnly, smallSide);
  restart(robot.robotId());
  mapBar = bar(CorvanMainWindow::MAP_TOOLBAR);
  robotBar = bar(CorvanMainWindow::ROBOT_TOOLBAR);
  expectBars(Qt::ToolButtonIconOnly, smallSide);
}

namespace {
/// Where the window stands on the screen when the palettes open.
enum class WindowPlace
{
  LEFT,     ///< at the screen's left edge, room beside it on the right
  RIGHT,    ///< at the right edge, room on the left
  MAXIMISED ///< the whole screen: no room beside it
};

/// The window's menu bar and docked tool bars, as global rectangles.
QList<QRect> menusAndBarsOf(CorvanMainWindow *mainWindow)
{
  QList<QRect> areas;
  areas << QRect(mainWindow->menuBar()->mapToGlobal(QPoint(0, 0)), mainWindow->menuBar()->size());
  for (QToolBar *docked : mainWindow->findChildren<QToolBar *>())
  {
    if (!docked->isWindow() && docked->isVisible())
      areas << QRect(docked->mapToGlobal(QPoint(0, 0)), docked->size());
  }
  return areas;
}
} // namespace

// The palettes and a tool bar the operator floated open beside the window,
// each in sight: on the screen, clear of each other, clear of the window
// where the screen has room beside it and of its menus and tool bars where
// it has none, each wide enough for its whole title.
TEST_F(MainWindowToolBarsTest, FloatingBarsOpenBesideTheWindowEachInSight)
{
  TestFleetRobot &robot = addFullRobot();
  startWindow(robot.robotId());
  const QRect screen = window->screen()->availableGeometry();
  // A floated map bar left over the middle of the window: it comes back
  // floating there at the next start.
  OvQToolBar *mapBar = bar(CorvanMainWindow::MAP_TOOLBAR);
  ASSERT_NO_FATAL_FAILURE(dragOffWindow(mapBar));
  mapBar->move(window->geometry().center());
  processPostedEvents();
  window->saveState();

  const struct
  {
    WindowPlace place;
    const char *name;
  } cases[] = {{WindowPlace::LEFT, "window at the left"},
               {WindowPlace::RIGHT, "window at the right"},
               {WindowPlace::MAXIMISED, "window maximised"}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.name);
    OvQApplication::getApp()->setMainWidget(myPreviousMainWidget);
    window.reset();
    makeWindow(robot.robotId());
    OvQApplication::getApp()->setMainWidget(window.get());
    const QSize size(window->minimumSizeHint().width() + 20, screen.height() * 2 / 3);
    ASSERT_LE(size.width() + 300, screen.width()) << "no room beside the window on this screen";
    if (c.place == WindowPlace::MAXIMISED)
    {
      window->showMaximized();
    }
    else
    {
      window->resize(size);
      window->move(c.place == WindowPlace::LEFT ? screen.left() : screen.right() + 1 - size.width(), screen.top());
      window->show();
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    processPostedEvents();
    window->handleDriveToggled(true);
    window->handlePanToggled(true);
    processPostedEvents();

    const QRect windowFrame = window->frameGeometry();
    QList<QToolBar *> floating{bar(CorvanMainWindow::ROBOT_DRIVE_PALETTE), bar(CorvanMainWindow::MAP_PAN_PALETTE),
                               bar(CorvanMainWindow::MAP_TOOLBAR)};
    for (QToolBar *shown : floating)
    {
      ASSERT_NE(shown, nullptr);
      ASSERT_TRUE(shown->isVisible()) << shown->windowTitle().toStdString();
      ASSERT_TRUE(shown->isWindow()) << shown->windowTitle().toStdString();
    }
    for (int i = 0; i < floating.size(); ++i)
    {
      QToolBar *shown = floating.at(i);
      const QString title = shown->windowTitle();
      SCOPED_TRACE(title.toStdString());
      const QRect frame = shown->frameGeometry();
      EXPECT_TRUE(screen.contains(frame));
      for (int j = i + 1; j < floating.size(); ++j)
        EXPECT_FALSE(frame.intersects(floating.at(j)->frameGeometry())) << floating.at(j)->windowTitle().toStdString();
      if (c.place == WindowPlace::MAXIMISED)
      {
        for (const QRect &area : menusAndBarsOf(window.get()))
          EXPECT_FALSE(frame.intersects(area));
      }
      else
      {
        EXPECT_FALSE(frame.intersects(windowFrame));
      }
      // The palettes' titles show whole in their title bars.
      if (shown != mapBar)
      {
        EXPECT_GE(shown->width(), OvQWindowTitle::widthFor(title));
      }
    }
    mapBar = bar(CorvanMainWindow::MAP_TOOLBAR);
  }
}
