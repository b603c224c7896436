// The main window's command surface: its action sets, menus, tool bars and
// status-bar indicators, the panes' action sets, the Esc keys, the floating
// drive and map-pan palettes and the tool bar customization.

#include "CorvanMainWindow.h"

#include "CorvanActionsRobotServer.h"
#include "CorvanActionsRobotTools.h"
#include "CorvanFloatingPlacement.h"
#include "CorvanMapViewModeManager.h"
#include "CorvanMenuCamera.h"
#include "CorvanMenuHelp.h"
#include "CorvanMenuMap.h"
#include "CorvanMenuRobot.h"
#include "CorvanMenuTools.h"
#include "CorvanMenuView.h"
#include "CorvanPaneAudioVideo.h"
#include "CorvanPaneMap.h"
#include "CorvanPaneRobots.h"
#include "CorvanPaneRouteSchedule.h"
#include "CorvanStatusArrowKeys.h"
#include "CorvanStatusComm.h"
#include "CorvanStatusIdleProcessing.h"
#include "CorvanStatusJoystick.h"
#include "CorvanStatusMapping.h"
#include "CorvanStatusRobotTemperature.h"
#include "CorvanStatusRobotVoltage.h"
#include "CorvanStatusSafeDrive.h"
#include "CorvanStatusSchedulerState.h"
#include "CorvanToolBarMap.h"
#include "CorvanToolBarRobot.h"
#include "CorvanToolBarRobotTools.h"
#include "OvQAction.h"
#include "OvQActionsCamera.h"
#include "OvQActionsJoystick.h"
#include "OvQActionsMap.h"
#include "OvQActionsRobot.h"
#include "OvQActionsView.h"
#include "OvQArrowKeys.h"
#include "OvQAssert.h"
#include "OvQCameraCollectionData.h"
#include "OvQCustomizeToolBarDialog.h"
#include "OvQEnv.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotData.h"
#include "OvQRobotStatusData.h"
#include "OvQRobotToolkit.h"
#include "OvQToolBarMapPan.h"
#include "OvQToolBarRobotCommand.h"
#include "OvQToolBarRobotDrive.h"
#include "OvQToolButton.h"
#include "OvQWindowTitle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

namespace {
/// Where a palette opens, from the button that shows it.

/// Whether a camera of the robot can be driven, reset or configured: one
/// with camera data or with commands of its own.
bool hasUsableCamera(OvQRobotToolkit *toolkit)
{
  OvQCameraCollectionData *cameras = toolkit->getCameraCollectionData();
  if (cameras == nullptr || cameras->isEmpty())
    return false;
  const QStringList cameraNames = cameras->getCameraNames();
  return std::any_of(cameraNames.begin(), cameraNames.end(), [cameras](const QString &cameraName) {
    return cameras->getCameraData(cameraName) != nullptr || !cameras->getCommands(cameraName).isEmpty();
  });
}

/// Whether anything of the bar shows, seen from the bar: its own entries
/// and the buttons of the actions added to it, separators aside.
bool hasShownButton(OvQToolBar *bar)
{
  const QList<QAction *> actions = bar->actions();
  return std::any_of(actions.begin(), actions.end(),
                     [](const QAction *action) { return !action->isSeparator() && action->isVisible(); });
}

bool isStatusAvailable(OvQRobotToolkit *toolkit, int statusType)
{
  OvQRobotStatusData *statusData = toolkit != nullptr ? toolkit->getRobotStatusData() : nullptr;
  return statusData != nullptr && statusData->isStatusAvailable(statusType);
}
} // namespace

CorvanMainPopupMenu *CorvanMainWindow::getMenu(int index) const
{
  return index >= 0 && index < MENU_COUNT ? myMenus[index] : nullptr;
}

OvQToolBar *CorvanMainWindow::getToolBar(int index) const
{
  return index >= 0 && index < TOOLBAR_COUNT ? myToolBars[index] : nullptr;
}

QWidget *CorvanMainWindow::getStatusIndicator(int index) const
{
  return index >= 0 && index < STATUS_INDICATOR_COUNT ? myStatusIndicators[index] : nullptr;
}

// --- Action sets, menus and tool bars ---

void CorvanMainWindow::createActionsMenusToolBars(int robotId)
{
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  const bool hasCameraMenu = hasUsableCamera(toolkit);

  // The action sets, in index order.
  auto *joystickActions = new OvQActionsJoystick(robotId, this, true);
  myActionSets[JOYSTICK_ACTIONS] = joystickActions;
  auto *robotActions = new OvQActionsRobot(robotId, this, this, true);
  myActionSets[ROBOT_ACTIONS] = robotActions;
  OvQAction *driveAction = robotActions->getDriveAction();
  if (driveAction != nullptr)
    connect(robotActions, &OvQActionsRobot::driveToggled, this, &CorvanMainWindow::handleDriveToggled);
  if (robotActions->isStopRobotAvailable())
  {
    OvQAction *stopAction = robotActions->getStopRobotAction();
    stopAction->setToolTip(tr("Stop robot (Esc)"));
    stopAction->setWhatsThis(tr("<p>Click this button, or the <b>Esc</b> key, to stop the robot.  </p>"));
  }
  if (robotActions->isStopAllRobotsAvailable())
  {
    OvQAction *stopAllAction = robotActions->getStopAllRobotsAction();
    stopAllAction->setToolTip(tr("Stop ALL robots (Shift-Esc)"));
    stopAllAction->setWhatsThis(tr("<p>Click this button, or the <b>Shift-Esc</b> key, to stop ALL robots.  </p>"));
  }
  myActionSets[ROBOT_SERVER_ACTIONS] = new CorvanActionsRobotServer(this);
  auto *robotToolsActions = new CorvanActionsRobotTools(robotId, this, this);
  myActionSets[ROBOT_TOOLS_ACTIONS] = robotToolsActions;
  auto *cameraActions = new OvQActionsCamera(robotId, this, true);
  myActionSets[CAMERA_ACTIONS] = cameraActions;
  auto *mapPane = qobject_cast<CorvanPaneMap *>(myPanes[MAP_PANE]);
  auto *mapActions = new OvQActionsMap(robotId, mapPane, this, true, true);
  myActionSets[MAP_ACTIONS] = mapActions;
  auto *viewActions = new OvQActionsView(this);
  myActionSets[VIEW_ACTIONS] = viewActions;

  // The menus, in menu-bar order.
  auto addMenu = [this](int index, CorvanMainPopupMenu *menu, const QString &label) {
    myMenus[index] = menu;
    menu->setTitle(label);
    menu->setMenuBarItem(menuBar(), menuBar()->addMenu(menu));
  };
  addMenu(ROBOT_MENU, new CorvanMenuRobot(robotId, this), tr("&Robot"));
  if (hasCameraMenu)
    addMenu(CAMERA_MENU, new CorvanMenuCamera(robotId, cameraActions, joystickActions, this), tr("&Camera"));
  addMenu(MAP_MENU, new CorvanMenuMap(robotId, mapActions, this), tr("&Map"));
  addMenu(VIEW_MENU, new CorvanMenuView(viewActions, this), tr("&View"));
  addMenu(TOOLS_MENU, new CorvanMenuTools(robotId, robotToolsActions, this), tr("&Tools"));
  addMenu(HELP_MENU, new CorvanMenuHelp(this), tr("&Help"));

  // The tool bars; the two palettes float by the buttons that show them.
  auto *robotBar = new CorvanToolBarRobot(robotId, robotActions, robotToolsActions, joystickActions, this);
  myToolBars[ROBOT_TOOLBAR] = robotBar;

  auto *drivePalette =
      new OvQToolBarRobotDrive(robotId, robotActions, QStringLiteral("ToolBar/RobotDrive"), this, nullptr, true);
  myToolBars[ROBOT_DRIVE_PALETTE] = drivePalette;
  OvQArrowKeys::getIt()->addArrowKeyWidget(OvQArrowKeys::ROBOT_MODE, drivePalette);
  if (driveAction != nullptr)
    connect(drivePalette, &QToolBar::visibilityChanged, driveAction, &QAction::setChecked);
  makeFloatingPalette(drivePalette);
  drivePalette->hide();

  // Qt keeps the bars of one dock area on one line, however narrow the
  // window: the map bars start a line of their own, so that neither line
  // hides its buttons behind an extension button.
  addToolBarBreak();
  auto *mapBar = new CorvanToolBarMap(robotId, mapActions, robotToolsActions, this);
  myToolBars[MAP_TOOLBAR] = mapBar;

  auto *panPalette = new OvQToolBarMapPan(mapActions, QStringLiteral("ToolBar/MapPan"), this);
  myToolBars[MAP_PAN_PALETTE] = panPalette;
  if (OvQToolButton *panButton = mapBar->panButton())
    connect(panPalette, &QToolBar::visibilityChanged, panButton, &QAbstractButton::setChecked);
  makeFloatingPalette(panPalette);
  panPalette->hide();

  auto *robotToolsBar = new CorvanToolBarRobotTools(robotId, robotToolsActions, this);
  myToolBars[ROBOT_TOOLS_TOOLBAR] = robotToolsBar;
  robotToolsBar->hide();

  for (OvQToolBar *&bar : myToolBars)
  {
    bar->readState();
    if (!hasShownButton(bar))
    {
      removeToolBar(bar);
      delete bar;
      bar = nullptr;
    }
  }

  OvQRobotCommander *commander = toolkit->getRobotCommander();
  if (commander != nullptr && commander->customCommandCount() > 0)
  {
    OvQEnv *env = OvQEnv::getIt();
    const QString iconFolder = QStringLiteral("robot/");
    const QIcon sendIcon = env->getIconSet(QStringLiteral("robot_command.png"), iconFolder);
    const QPixmap commandPixmaps[2] = {env->getPixmap(QStringLiteral("robot_command_plain.png"), iconFolder),
                                       env->getPixmap(QStringLiteral("robot_command_param.png"), iconFolder)};
    myCommandToolBar = new OvQToolBarRobotCommand(robotId, sendIcon, commandPixmaps,
                                                  QStringLiteral("/ToolBar/Commands"), this, nullptr, true);
    myCommandToolBar->readState();
    myCommandToolBar->hide();
  }
}

void CorvanMainWindow::makeFloatingPalette(OvQToolBar *palette)
{
  // A palette is no dock window: it stays out of the dock areas, the saved
  // dock layout and Qt's tool bar menu.
  removeToolBar(palette);
  palette->setAllowedAreas(Qt::NoToolBarArea);
  palette->setMovable(false);
  palette->setParent(this, Qt::Tool);
  palette->toggleViewAction()->setVisible(false);
  // Narrow as its buttons are, its title bar shows its whole title.
  OvQWindowTitle::fitWidth(palette);
}

void CorvanMainWindow::placeFloatingBar(QToolBar *bar)
{
  QScreen *screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  if (bar == nullptr || screen == nullptr)
    return;
  const QRect screenArea = screen->availableGeometry();
  const QRect windowFrame =
      (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0 ? screenArea
                                                                          : CorvanFloatingPlacement::frameOf(this);
  // The menus and the docked tool bars: everything above the panes.
  QRect keepClear;
  if (QWidget *central = centralWidget())
  {
    const int panesTop = central->mapToGlobal(QPoint(0, 0)).y();
    keepClear = QRect(windowFrame.left(), windowFrame.top(), windowFrame.width(), panesTop - windowFrame.top());
  }
  QList<QRect> taken;
  for (QToolBar *other : findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly))
  {
    if (other != bar && other->isWindow() && other->isVisible())
      taken << CorvanFloatingPlacement::frameOf(other);
  }
  if (!bar->isVisible())
    bar->adjustSize();
  const QSize frameSize = CorvanFloatingPlacement::frameOf(bar).size();
  bar->move(CorvanFloatingPlacement::place(frameSize, windowFrame, screenArea, taken, keepClear));
  myPlacedBars.insert(bar);
}

void CorvanMainWindow::placeFloatingBarsAtFirstShow()
{
  // The palettes open beside the window, and so do floating bars that the
  // dock layout brought back over the window or off the screen.
  QScreen *screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  const QRect screenArea = screen != nullptr ? screen->availableGeometry() : QRect();
  const QRect windowFrame = CorvanFloatingPlacement::frameOf(this);
  const QList<QToolBar *> bars = findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly);
  for (QToolBar *bar : bars)
  {
    if (!bar->isWindow() || !bar->isVisible())
      continue;
    const QRect frame = CorvanFloatingPlacement::frameOf(bar);
    const bool isPalette = isFloatingPalette(qobject_cast<OvQToolBar *>(bar));
    if (isPalette || frame.intersects(windowFrame) || !screenArea.contains(frame))
      placeFloatingBar(bar);
    bar->raise();
  }
}

bool CorvanMainWindow::isFloatingPalette(const OvQToolBar *bar) const
{
  return bar != nullptr && (bar == myToolBars[ROBOT_DRIVE_PALETTE] || bar == myToolBars[MAP_PAN_PALETTE]);
}

void CorvanMainWindow::connectPaneActions()
{
  auto *robotActions = qobject_cast<OvQActionsRobot *>(myActionSets[ROBOT_ACTIONS]);
  if (auto *robotsPane = qobject_cast<CorvanPaneRobots *>(myPanes[ROBOTS_PANE]))
    robotsPane->setRobotActions(robotActions);
  auto *routesPane = qobject_cast<CorvanPaneRouteSchedule *>(myPanes[ROUTE_SCHEDULE_PANE]);
  if (routesPane != nullptr)
    routesPane->setRobotActions(robotActions);
  if (auto *audioVideoPane = qobject_cast<CorvanPaneAudioVideo *>(myPanes[AUDIO_VIDEO_PANE]))
    audioVideoPane->setActions(qobject_cast<OvQActionsCamera *>(myActionSets[CAMERA_ACTIONS]),
                               qobject_cast<OvQActionsJoystick *>(myActionSets[JOYSTICK_ACTIONS]));

  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(myRobotId);
  if (!OVQ_ASSERT(toolkit != NULL))
    return;
  // The delivery pane takes the place of the routes pane; the audio/video
  // pane of a robot without cameras has only sound to offer.
  auto *viewMenu = qobject_cast<CorvanMenuView *>(myMenus[VIEW_MENU]);
  auto hidePane = [this, viewMenu](int paneId) {
    CorvanMainSplitterPane *pane = myPanes[paneId];
    if (pane == nullptr)
      return;
    if (!pane->isHidden())
    {
      pane->hide();
      --myVisiblePaneCount;
    }
    if (viewMenu != nullptr)
      viewMenu->setPaneChecked(paneId, false);
  };
  if (myPanes[DELIVERY_PANE] != nullptr)
    hidePane(ROUTE_SCHEDULE_PANE);
  OvQCameraCollectionData *cameras = toolkit->getCameraCollectionData();
  if (cameras == nullptr || cameras->isEmpty())
    hidePane(AUDIO_VIDEO_PANE);
}

// --- Status bar ---

void CorvanMainWindow::createStatusIndicators()
{
  QStatusBar *bar = statusBar();
  if (!OVQ_ASSERT(bar != NULL))
    return;
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(myRobotId);
  OvQRobotData *robotData = toolkit != nullptr ? toolkit->getRobotData() : nullptr;
  OvQRobotCommander *commander = toolkit != nullptr ? toolkit->getRobotCommander() : nullptr;
  auto *routesPane = qobject_cast<CorvanPaneRouteSchedule *>(myPanes[ROUTE_SCHEDULE_PANE]);

  if (isStatusAvailable(toolkit, OvQRobotStatusData::STATUS_IDLE_PROCESSING))
    myStatusIndicators[IDLE_PROCESSING_STATUS] = new CorvanStatusIdleProcessing(myRobotId, bar, true, true);
  if (isStatusAvailable(toolkit, OvQRobotStatusData::STATUS_SAFE_DRIVE))
    myStatusIndicators[SAFE_DRIVE_STATUS] = new CorvanStatusSafeDrive(myRobotId, bar, true, true);
  if (toolkit != nullptr && toolkit->getMappingStatusData() != nullptr)
    myStatusIndicators[MAPPING_STATUS] = new CorvanStatusMapping(myRobotId, bar, true);
  if (routesPane != nullptr && routesPane->hasSchedule())
    myStatusIndicators[SCHEDULER_STATE_STATUS] = new CorvanStatusSchedulerState(myRobotId, routesPane, bar, true);
  if (robotData != nullptr && robotData->hasTemperature())
    myStatusIndicators[TEMPERATURE_STATUS] = new CorvanStatusRobotTemperature(myRobotId, bar, true, true);
  if (robotData != nullptr)
    myStatusIndicators[VOLTAGE_STATUS] = new CorvanStatusRobotVoltage(myRobotId, bar, true, true);
  if (toolkit != nullptr && toolkit->getCommMonitorData() != nullptr)
    myStatusIndicators[COMM_STATUS] = new CorvanStatusComm(myRobotId, bar, true);
  if (commander != nullptr && (commander->isCommandAvailable(OvQRobotCommands::DRIVE) ||
                               commander->isCommandAvailable(OvQRobotCommands::RATIO_DRIVE) ||
                               commander->isCommandAvailable(OvQRobotCommands::DRIVE_CAMERA)))
    myStatusIndicators[JOYSTICK_STATUS] = new CorvanStatusJoystick(myRobotId, bar, true);
  myStatusIndicators[ARROW_KEYS_STATUS] = new CorvanStatusArrowKeys(myRobotId, bar, true);

  for (QWidget *indicator : myStatusIndicators)
  {
    if (indicator != nullptr)
      bar->addPermanentWidget(indicator, 0);
  }
}

void CorvanMainWindow::addStatusWhatsThis()
{
  const QString texts[STATUS_INDICATOR_COUNT] = {
      QString(),
      tr("<p align=center><b>Safe Driving Status</b></p><p>This indicates that safe driving has been turned off "
         "for robot and it is operating in an unguarded mode.  </p>"),
      tr("<p align=center><b>Mapping Status</b></p><p>This indicates that the robot is currently making a map. "
         "</p>"),
      QString(),
      tr("<p align=center><b>Temperature</b></p><p>The robot's current temperature.  </p><p>When the temperature "
         "is too high, this will turn red and begin flashing.</p>"),
      tr("<p align=center><b>Voltage</b></p><p>The robot's current battery voltage.  </p><p>When the voltage "
         "approaches the robot shutdown level, this will turn red and begin flashing.</p>"),
      QString(),
      tr("<p align=center><b>Joystick Status</b></p><p>This indicates the current joystick mode (e.g. whether it "
         "is driving the robot or manipulating the camera).  </p>"),
      tr("<p align=center><b>Arrow Key Status</b></p><p>This indicates the current arrow keys mode (e.g. whether "
         "the keys are driving the robot or panning the map).  </p>")};
  for (int index = 0; index < STATUS_INDICATOR_COUNT; ++index)
  {
    if (myStatusIndicators[index] != nullptr)
      myStatusIndicators[index]->setWhatsThis(texts[index]);
  }
}

// --- Customization ---

void CorvanMainWindow::customize()
{
  if (myCustomizeDialog == nullptr)
  {
    // The palettes keep their buttons in boxes of their own: they hold no
    // entry to list, though they count their buttons.
    QList<OvQHasToolButtons *> bars;
    for (OvQToolBar *bar : myToolBars)
    {
      if (bar != nullptr && !isFloatingPalette(bar))
        bars << bar;
    }
    myCustomizeDialog = new OvQCustomizeToolBarDialog(
        tr("%1 - Customize Toolbar").arg(OvQEnv::getIt()->getAppName()), bars, this, nullptr, true);
  }
  myCustomizeDialog->show();
}

QMenu *CorvanMainWindow::createPopupMenu()
{
  QMenu *menu = QMainWindow::createPopupMenu();
  if (menu == nullptr)
    menu = new QMenu(this);
  menu->addSeparator();
  menu->addAction(tr("Customize..."), this, &CorvanMainWindow::customize);
  return menu;
}

// --- Keys and palettes ---

bool CorvanMainWindow::isWindowWidget(const QWidget *widget) const
{
  if (widget == nullptr)
    return false;
  const QWidget *window = widget->window();
  if (window == this)
    return true;
  // A tool bar floats as a window of its own but stays the window's child:
  // the palettes, and any bar the operator dragged off the window or the
  // saved dock layout brought back floating.
  return qobject_cast<const QToolBar *>(window) != nullptr && window->parentWidget() == this;
}

bool CorvanMainWindow::eventFilter(QObject *watched, QEvent *event)
{
  // A key press travels from the focused widget up its parents and ends at
  // its window. Esc is taken there, at the window or a floating tool bar
  // (a palette among them), so that an editor (a rename, a table cell) or
  // an open popup that takes Esc first cancels with it; Esc that nothing
  // took stops the robot. A popup (a combo
  // box list) may close on the shortcut check that precedes the press, and
  // the press then reaches the window's focused widget: that Esc was the
  // popup's, so it stops nothing.
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyRelease)
    myIsEscForPopup = false;
  else if (type == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
           QApplication::activePopupWidget() != nullptr)
    myIsEscForPopup = true;
  else if (type == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
           watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow() &&
           isWindowWidget(static_cast<QWidget *>(watched)))
  {
    if (myIsEscForPopup)
    {
      myIsEscForPopup = false;
      return QMainWindow::eventFilter(watched, event);
    }
    handleEscape((static_cast<QKeyEvent *>(event)->modifiers() & Qt::ShiftModifier) != 0);
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void CorvanMainWindow::handleEscape(bool isShift)
{
  // The stop key also disarms a mode that would send the robot off again
  // at the next click on the map.
  if (auto *mapPane = qobject_cast<CorvanPaneMap *>(myPanes[MAP_PANE]))
    if (CorvanMapViewModeManager *modes = mapPane->modeManager())
      modes->deactivateSendModes();
  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  if (commander == nullptr)
  {
    QApplication::beep();
    return;
  }
  const int command = isShift ? OvQRobotCommands::STOP_ALL_ROBOTS : OvQRobotCommands::STOP;
  auto *robotActions = qobject_cast<OvQActionsRobot *>(myActionSets[ROBOT_ACTIONS]);
  if (robotActions != nullptr)
  {
    if (isShift)
      robotActions->handleStopAllRobots();
    else if (commander->isCommandEnabled(OvQRobotCommands::STOP))
      robotActions->handleStopRobot();
    else
      QApplication::beep();
    return;
  }
  if (commander->isCommandAvailable(command) && commander->isCommandEnabled(command))
    commander->sendCommand(command);
  else
    QApplication::beep();
}

void CorvanMainWindow::handleDriveToggled(bool isOn)
{
  showPalette(myToolBars[ROBOT_DRIVE_PALETTE], isOn);
}

void CorvanMainWindow::handlePanToggled(bool isOn)
{
  showPalette(myToolBars[MAP_PAN_PALETTE], isOn);
}

void CorvanMainWindow::showPalette(OvQToolBar *palette, bool isOn)
{
  if (palette == nullptr)
    return;
  if (isOn)
  {
    // A palette opens where it was last, once placed beside the window.
    QScreen *screen = this->screen();
    if (isVisible() && (!myPlacedBars.contains(palette) ||
                        (screen != nullptr && !screen->availableGeometry().contains(palette->frameGeometry()))))
      placeFloatingBar(palette);
    palette->show();
    palette->setFocus();
  }
  else
  {
    palette->hide();
  }
}
