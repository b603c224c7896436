// The main window's construction, layout, saving, first show and close. Its
// robot switching and connection handling are in CorvanMainWindowRobot.cpp,
// its message slots, message timer and screenshots in
// CorvanMainWindowMessages.cpp.

#include "CorvanMainWindow.h"
#include "CorvanQuit.h"

#include "CorvanActionsRobotServer.h"
#include "CorvanDriveChordFilter.h"
#include "CorvanMainSplitterPane.h"
#include "CorvanMainWindowUserPrefs.h"
#include "CorvanMultiRobotUserPrefs.h"
#include "CorvanPaneAudioVideo.h"
#include "CorvanPaneDelivery.h"
#include "CorvanPaneMap.h"
#include "CorvanPaneRouteSchedule.h"
#include "CorvanPaneRobots.h"
#include "CorvanRobotMessages.h"
#include "CorvanToolkitInitializer.h"
#include "Orvo.h"
#include "OvQActionsMap.h"
#include "OvQAssert.h"
#include "OvQAudioData.h"
#include "OvQCameraCollectionData.h"
#include "OvQConfigDialog.h"
#include "OvQDownloadStatusDialog.h"
#include "OvQEnv.h"
#include "OvQHBox.h"
#include "OvQImageUserPrefs.h"
#include "OvQMapData.h"
#include "OvQRobotBox.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotToolkit.h"
#include "OvQRouteListData.h"
#include "OvQScheduleData.h"
#include "OvQToolBar.h"
#include "OvQToolBarRobotCommand.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QHideEvent>
#include <QList>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

CorvanMainWindow *CorvanMainWindow::ourInstance = nullptr;
bool CorvanMainWindow::ourIsConstructing = false;
CorvanMainWindow::PaneMaker CorvanMainWindow::ourPaneMaker;

namespace {
/// The frame of the main splitter and of a vertical sub-splitter: a sunken
/// box, one pixel wide.
void setSplitterFrame(QSplitter *splitter)
{
  splitter->setFrameStyle(QFrame::Box | QFrame::Sunken);
  splitter->setLineWidth(1);
  splitter->setMidLineWidth(0);
}
} // namespace

// --- The one window ---

CorvanMainWindow *CorvanMainWindow::getIt(int robotId)
{
  if (ourIsConstructing)
  {
    qDebug("CorvanMainWindow::getIt() called during the construction of the main window, returning NULL");
    return nullptr;
  }
  if (ourInstance == nullptr)
    new CorvanMainWindow(robotId);
  return ourInstance;
}

CorvanMainWindow *CorvanMainWindow::findIt()
{
  return ourIsConstructing ? nullptr : ourInstance;
}

void CorvanMainWindow::placeDialog(QWidget *dialog)
{
  if (CorvanMainWindow *window = findIt())
    dialog->move(window->pos() + QPoint(DIALOG_OFFSET, DIALOG_OFFSET));
}

void CorvanMainWindow::setPaneMaker(const PaneMaker &maker)
{
  ourPaneMaker = maker;
}

CorvanMainWindow::CorvanMainWindow(int robotId) : QMainWindow(nullptr), myRobotId(robotId)
{
  const bool wasConstructing = ourIsConstructing;
  ourIsConstructing = true;
  qDebug("%sCorvanMainWindow begin ctor", OvQ::getRobotLogPrefix(robotId));

  myMessages = new CorvanRobotMessages(this, [this] { return myRobotId; });
  connect(myMessages, &CorvanRobotMessages::messagePending, this, &CorvanMainWindow::messagePending);
  init();

  OvQEnv *env = OvQEnv::getIt();
  env->addRobotIdListener(this);
  connect(env, &OvQEnv::robotConnectionChanged, this, &CorvanMainWindow::handleRobotConnectionChanged);
  connect(env, &OvQEnv::robotToolkitShutdown, this, &CorvanMainWindow::handleRobotToolkitShutdown);

  qDebug("%sCorvanMainWindow end ctor", OvQ::getRobotLogPrefix(robotId));
  ourIsConstructing = wasConstructing;
  if (ourInstance == nullptr)
    ourInstance = this;
}

CorvanMainWindow::~CorvanMainWindow()
{
  OvQEnv::getIt()->removeRobotIdListener(this);
  // Preferences the window made for itself stay with the environment only
  // as long as the window lives.
  OvQEnv *env = OvQEnv::getIt();
  if (myUserPrefs != nullptr && myUserPrefs->parent() == this &&
      env->getMainWindowUserPrefs() == myUserPrefs)
    env->setMainWindowUserPrefs(nullptr);
  if (ourInstance == this)
    ourInstance = nullptr;
}

int CorvanMainWindow::robotId() const
{
  return myRobotId;
}

// --- Preferences ---

CorvanMainWindowUserPrefs *CorvanMainWindow::userPrefs()
{
  if (myUserPrefs == nullptr)
  {
    OvQEnv *env = OvQEnv::getIt();
    myUserPrefs = dynamic_cast<CorvanMainWindowUserPrefs *>(env->getMainWindowUserPrefs());
    if (myUserPrefs == nullptr)
    {
      myUserPrefs = new CorvanMainWindowUserPrefs(true, this);
      env->setMainWindowUserPrefs(myUserPrefs);
    }
  }
  return myUserPrefs;
}

CorvanMultiRobotUserPrefs *CorvanMainWindow::multiRobotPrefs()
{
  if (myMultiRobotPrefs == nullptr)
    myMultiRobotPrefs = new CorvanMultiRobotUserPrefs(true, this);
  return myMultiRobotPrefs;
}

OvQImageUserPrefs *CorvanMainWindow::imagePrefs()
{
  if (myImagePrefs == nullptr)
    myImagePrefs = new OvQImageUserPrefs(true, this);
  return myImagePrefs;
}

// --- Panes and action sets ---

int CorvanMainWindow::paneCount() const
{
  return PANE_COUNT;
}

int CorvanMainWindow::availablePaneCount() const
{
  return myAvailablePaneCount;
}

int CorvanMainWindow::visiblePaneCount() const
{
  return myVisiblePaneCount;
}

CorvanMainSplitterPane *CorvanMainWindow::getPane(int paneId) const
{
  return paneId >= 0 && paneId < PANE_COUNT ? myPanes[paneId] : nullptr;
}

OvQActionSet *CorvanMainWindow::getActionSet(int index) const
{
  return index >= 0 && index < ACTION_SET_COUNT ? myActionSets[index] : nullptr;
}

QList<int> CorvanMainWindow::paneOrder() const
{
  QList<int> order;
  for (int paneId : myPaneOrder)
    order << paneId;
  return order;
}

QWidget *CorvanMainWindow::header() const
{
  return myHeader;
}

QList<OvQRobotBox *> CorvanMainWindow::robotBoxes() const
{
  QList<OvQRobotBox *> boxes;
  for (const QPointer<OvQRobotBox> &box : myRobotBoxes)
    boxes << box.data();
  return boxes;
}

// The window's own tool button style and icon size are the state: the view
// actions and the customise dialog switch them directly.
bool CorvanMainWindow::usesTextLabel() const
{
  const Qt::ToolButtonStyle style = toolButtonStyle();
  return style == Qt::ToolButtonTextUnderIcon || style == Qt::ToolButtonTextBesideIcon ||
         style == Qt::ToolButtonTextOnly;
}

void CorvanMainWindow::setUsesTextLabel(bool isUsed)
{
  setToolButtonStyle(isUsed ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
}

bool CorvanMainWindow::usesBigPixmaps() const
{
  return iconSize().width() > style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, this);
}

void CorvanMainWindow::setUsesBigPixmaps(bool isUsed)
{
  const int small = style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, this);
  const int large = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
  const int side = isUsed ? qMax(small, large) : small;
  setIconSize(QSize(side, side));
}

// --- Construction ---

void CorvanMainWindow::init()
{
  CorvanMainWindowUserPrefs *prefs = userPrefs();
  connect(prefs, &CorvanMainWindowUserPrefs::paneVisibleChanged, this,
          &CorvanMainWindow::handlePaneVisibleChanged);
  int width = prefs->getWidth();
  int height = prefs->getHeight();
  int x = prefs->getX();
  int y = prefs->getY();

  // A window stored on a larger screen still fits this one.
  QScreen *screen = QGuiApplication::primaryScreen();
  const QSize screenSize = screen != nullptr ? screen->geometry().size() : QSize(width, height);
  if (screenSize.width() < width)
  {
    qDebug("CorvanMainWindow::init() reducing width from %i to %i", width, screenSize.width());
    width = screenSize.width() - SCREEN_MARGIN;
    x = SCREEN_MARGIN / 2;
  }
  if (screenSize.height() < height)
  {
    qDebug("CorvanMainWindow::init() reducing height from %i to %i", height, screenSize.height());
    height = screenSize.height() - SCREEN_MARGIN;
    y = SCREEN_MARGIN / 2;
  }
  if (x != 0 || y != 0)
    move(x, y);
  qDebug("CorvanMainWindow::init() about to resize1");
  resize(width, height);

  setUsesTextLabel(prefs->isShowToolBarLabels());
  setUsesBigPixmaps(prefs->isShowLargeIcons());

  const int paneLayout = prefs->paneLayout();
  myPaneOrder[0] = ROBOTS_PANE;
  myPaneOrder[1] = DELIVERY_PANE;
  myPaneOrder[2] = ROUTE_SCHEDULE_PANE;
  if ((paneLayout & MAP_CENTERED) != 0)
  {
    myPaneOrder[3] = MAP_PANE;
    myPaneOrder[4] = AUDIO_VIDEO_PANE;
  }
  else
  {
    OVQ_ASSERT((paneLayout & CAMERA_CENTERED) != 0);
    myPaneOrder[3] = AUDIO_VIDEO_PANE;
    myPaneOrder[4] = MAP_PANE;
  }
  std::fill(std::begin(myPanes), std::end(myPanes), nullptr);

  myCentralBox = new OvQVBox(this);
  setCentralWidget(myCentralBox);
  statusBar()->showMessage(tr("Initializing..."), INITIALIZING_MSECS);

  myHeader = createHeader(myRobotId, prefs);
  createSplitterPanes(myRobotId);
  createActionsMenusToolBars(myRobotId);
  connectPaneActions();
  createStatusIndicators();
  addStatusWhatsThis();
  // Esc reaches the window from wherever the keyboard focus is in it.
  qApp->installEventFilter(this);
  // So does the drive chord, which drives the current robot from every
  // control and changes none.
  new CorvanDriveChordFilter(this);

  // The dock layout of the last save.
  QFile layoutFile(dockLayoutFileName(false));
  if (!layoutFile.fileName().isEmpty() && layoutFile.open(QIODevice::ReadOnly))
  {
    restoreState(layoutFile.readAll());
    layoutFile.close();
  }
  showLostToolBars();

  auto *configUpdatedDialog = new OvQDownloadStatusDialog(
      myRobotId, tr("%1 - Configuration Updated").arg(OvQEnv::getIt()->getAppName()), this);
  OvQEnv::getIt()->addRobotIdListener(configUpdatedDialog);

  qDebug("CorvanMainWindow::init() about to resize2");
  resize(width, height);

  connect(qApp, &QCoreApplication::aboutToQuit, this, &CorvanMainWindow::saveState);

  if (prefs->isHidden(QStringLiteral("MenuBar")))
    menuBar()->hide();
  if (prefs->isHidden(QStringLiteral("StatusBar")))
    statusBar()->hide();
  if (prefs->isHidden(QStringLiteral("Header")) && myHeader != nullptr)
    myHeader->hide();
}

void CorvanMainWindow::showLostToolBars()
{
  // A bar that the dock layout did not show (there was none, or it is of
  // another version) but that was shown at the last save comes back: a
  // docked bar in the top area, a palette floating where it is.
  QList<OvQToolBar *> bars(std::begin(myToolBars), std::end(myToolBars));
  bars << myCommandToolBar;
  for (OvQToolBar *bar : bars)
  {
    if (bar == nullptr || bar->isVisibleTo(this) || !bar->isVisibleInPrefs())
      continue;
    if (!isFloatingPalette(bar))
      addToolBar(Qt::TopToolBarArea, bar);
    bar->show();
  }
}

OvQHBox *CorvanMainWindow::createHeader(int robotId, CorvanMainWindowUserPrefs *prefs)
{
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
  OVQ_ASSERT(toolkit != NULL);
  OvQRobotData *robotData = toolkit != nullptr ? toolkit->getRobotData() : nullptr;

  auto *header = new OvQHBox(myCentralBox);
  if (prefs == nullptr || !prefs->isHidden(QStringLiteral("RobotStatus")))
    myRobotBoxes << new OvQRobotBox(robotData, header, nullptr, Qt::WindowFlags(), OvQRobotBox::ROW_STATUS,
                                    OvQRobotBox::OPTION_WAIT_STATUS, QString(), 5);
  if (prefs == nullptr || !prefs->isHidden(QStringLiteral("RobotMode")))
    myRobotBoxes << new OvQRobotBox(robotData, header, nullptr, Qt::WindowFlags(), OvQRobotBox::ROW_MODE,
                                    OvQRobotBox::OPTION_DEGREES | OvQRobotBox::OPTION_WAIT_STATUS, QString(), 5);
  header->setSpacing(5);
  return header;
}

void CorvanMainWindow::createSplitterPanes(int robotId)
{
  qDebug("CorvanMainWindow::createSplitterPanes begin");
  CorvanMainWindowUserPrefs *prefs = userPrefs();
  if (!OVQ_ASSERT(prefs != NULL))
    return;

  // Which panes the robot's data calls for.
  bool isWanted[PANE_COUNT] = {true, true, true, true, true};
  isWanted[ROBOTS_PANE] = OvQEnv::getIt()->isMultiRobot();
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
  if (toolkit != nullptr)
  {
    OvQCameraCollectionData *cameras = toolkit->getCameraCollectionData();
    OvQAudioData *audio = toolkit->getAudioData();
    isWanted[AUDIO_VIDEO_PANE] =
        (cameras != nullptr && !cameras->isEmpty()) ||
        (audio != nullptr && (audio->isListeningSupported() || audio->isTalkingSupported() || audio->hasAuxSounds()));

    OvQMapData *mapData = toolkit->getMapData();
    if (toolkit->getRouteListData() == nullptr && toolkit->getScheduleData() == nullptr &&
        (mapData == nullptr || mapData->goalCount() == 0))
      prefs->setPaneVisible(ROUTE_SCHEDULE_PANE, false);

    OvQRobotCommander *commander = OvQRobotCommander::getIt(robotId);
    isWanted[DELIVERY_PANE] =
        commander != nullptr && commander->isCommandAvailable(OvQRobotCommands::CALL_TO_DELIVER) && mapData != nullptr;
  }

  mySplitter = new QSplitter(Qt::Horizontal, myCentralBox);
  setSplitterFrame(mySplitter);
  // The header keeps its own height; the panes take the rest.
  myCentralBox->setStretchFactor(mySplitter, 1);

  // The start-up may stack the routes pane and the audio/video pane in one
  // column.
  const bool isVideoAbove = prefs->isAdded(QStringLiteral("VideoAbove"));
  const bool isStacked = isVideoAbove || prefs->isAdded(QStringLiteral("VideoBelow"));
  if (isStacked)
  {
    const int stackedOrder[PANE_COUNT] = {ROBOTS_PANE, DELIVERY_PANE, isVideoAbove ? AUDIO_VIDEO_PANE : ROUTE_SCHEDULE_PANE,
                                          isVideoAbove ? ROUTE_SCHEDULE_PANE : AUDIO_VIDEO_PANE, MAP_PANE};
    std::copy(std::begin(stackedOrder), std::end(stackedOrder), std::begin(myPaneOrder));
  }

  for (int paneId : myPaneOrder)
  {
    if (!isWanted[paneId])
      continue;
    QWidget *parent = mySplitter;
    if (isStacked && (paneId == ROUTE_SCHEDULE_PANE || paneId == AUDIO_VIDEO_PANE))
    {
      if (mySubSplitter == nullptr)
      {
        auto *column = new OvQHBox(mySplitter);
        mySubSplitter = new QSplitter(Qt::Vertical, column);
        setSplitterFrame(mySubSplitter);
      }
      parent = mySubSplitter;
    }
    CorvanMainSplitterPane *pane = createPane(paneId, robotId, parent);
    if (pane == nullptr)
      continue;
    myPanes[paneId] = pane;
    ++myAvailablePaneCount;
    if (paneId == ROUTE_SCHEDULE_PANE)
      connect(pane, SIGNAL(itemsOverdue(bool, bool)), this, SLOT(handleItemsOverdue(bool, bool)));
    pane->handleMainWindowPrefsChanged();
  }

  CorvanMainSplitterPane *mapPane = myPanes[MAP_PANE];
  CorvanMainSplitterPane *routesPane = myPanes[ROUTE_SCHEDULE_PANE];
  if (mapPane != nullptr && routesPane != nullptr)
  {
    connect(routesPane, SIGNAL(routeHighlighted(const QString &)), mapPane,
            SLOT(handleRouteHighlighted(const QString &)));
    connect(routesPane, SIGNAL(findRouteOnMap(const QString &)), mapPane,
            SLOT(handleFindRouteOnMap(const QString &)));
    connect(routesPane, SIGNAL(coordHighlighted(const QString &)), mapPane,
            SLOT(handleCoordHighlighted(const QString &)));
    connect(routesPane, SIGNAL(findCoordOnMap(const QString &)), mapPane,
            SLOT(handleFindCoordOnMap(const QString &)));
  }

  for (CorvanMainSplitterPane *pane : myPanes)
  {
    if (pane == nullptr)
      continue;
    if (prefs->isPaneVisible(pane->paneId()))
      ++myVisiblePaneCount;
    else
      pane->hide();
  }

  // Sizes by splitter position. A pane shown for the first time gets a
  // default: the map pane what is left of the default layout width, never
  // less than MIN_PANE_WIDTH. A stacked column takes the size of its first
  // pane.
  QList<int> sizes;
  QWidget *previousChild = nullptr;
  for (int paneId : myPaneOrder)
  {
    CorvanMainSplitterPane *pane = myPanes[paneId];
    if (pane == nullptr)
      continue;
    int size = 1;
    if (prefs->isPaneVisible(paneId))
    {
      size = prefs->paneWidth(paneId);
      if (size < 2)
      {
        if (paneId == AUDIO_VIDEO_PANE)
          size = DEFAULT_AUDIO_VIDEO_WIDTH;
        else if (paneId == MAP_PANE)
          size = qMax(MIN_PANE_WIDTH, DEFAULT_LAYOUT_WIDTH - (prefs->paneWidth(ROUTE_SCHEDULE_PANE) +
                                                              prefs->paneWidth(DELIVERY_PANE) +
                                                              prefs->paneWidth(AUDIO_VIDEO_PANE)));
        else
          size = qMax(pane->width(), pane->sizeHint().width());
      }
      prefs->setPaneWidth(paneId, size);
    }
    QWidget *child = splitterChildOf(pane);
    if (child != previousChild)
      sizes << size;
    previousChild = child;
  }
  mySplitter->setSizes(sizes);
  qDebug("CorvanMainWindow::createSplitterPanes end, prefSizes.count() = %i", static_cast<int>(sizes.count()));
}

CorvanMainSplitterPane *CorvanMainWindow::createPane(int paneId, int robotId, QWidget *parent)
{
  CorvanMainWindowUserPrefs *prefs = userPrefs();
  switch (paneId)
  {
  case ROBOTS_PANE:
    return new CorvanPaneRobots(robotId, prefs, parent);
  case MAP_PANE:
    return new CorvanPaneMap(robotId, prefs, parent);
  default:
    break;
  }
  // Tests put panes of their own in place of these three.
  if (ourPaneMaker)
    return ourPaneMaker(paneId, robotId, prefs, parent);
  switch (paneId)
  {
  case ROUTE_SCHEDULE_PANE:
    return new CorvanPaneRouteSchedule(robotId, prefs, parent);
  case AUDIO_VIDEO_PANE:
    return new CorvanPaneAudioVideo(robotId, prefs, parent);
  case DELIVERY_PANE:
    return new CorvanPaneDelivery(robotId, prefs, parent);
  default:
    return nullptr;
  }
}

QWidget *CorvanMainWindow::splitterChildOf(CorvanMainSplitterPane *pane) const
{
  QWidget *child = pane;
  while (child != nullptr && child->parentWidget() != mySplitter)
    child = child->parentWidget();
  return child;
}

// --- Layout changes ---

QString CorvanMainWindow::dockLayoutFileName(bool isForWriting)
{
  CorvanMainWindowUserPrefs *prefs = userPrefs();
  return prefs != nullptr ? prefs->getSettingsFileName(isForWriting) : QString();
}

void CorvanMainWindow::saveState()
{
  qDebug("CorvanMainWindow::saveState()");
  CorvanMainWindowUserPrefs *prefs = userPrefs();
  if (!OVQ_ASSERT(prefs != NULL))
    return;

  const bool wasBlocked = prefs->blockSignals(true);
  prefs->setX(x());
  prefs->setY(y());
  prefs->setWidth(geometry().width());
  prefs->setHeight(geometry().height());
  prefs->setMaximized(isMaximized());

  // Each size of the splitter belongs to one child: a pane, or a stacked
  // column whose panes keep their own widths.
  const QList<int> sizes = mySplitter != nullptr ? mySplitter->sizes() : QList<int>();
  qDebug("CorvanMainWindow::saveState(), sizes.count() = %i", static_cast<int>(sizes.count()));
  int splitterIndex = 0;
  QWidget *previousChild = nullptr;
  for (int paneId : myPaneOrder)
  {
    CorvanMainSplitterPane *pane = myPanes[paneId];
    if (pane == nullptr)
    {
      prefs->setPaneWidth(paneId, 0);
      continue;
    }
    QWidget *child = splitterChildOf(pane);
    int size = 0;
    if (child != pane)
    {
      size = pane->width();
      if (child != previousChild)
        ++splitterIndex;
    }
    else if (splitterIndex < sizes.count())
    {
      size = sizes.at(splitterIndex);
      ++splitterIndex;
    }
    else
    {
      size = pane->width();
    }
    previousChild = child;
    qDebug("CorvanMainWindow::saveState(), pane = %i, splitterIndex = %i, size = %i", paneId, splitterIndex - 1, size);
    prefs->setPaneWidth(paneId, size);
    pane->saveState();
  }

  prefs->setShowToolBarLabels(usesTextLabel());
  prefs->setShowLargeIcons(usesBigPixmaps());
  prefs->saveState();
  prefs->blockSignals(wasBlocked);
  // Once the window has gone, its bars are saved as they were then.
  if (!myIsToolBarStateKept)
    saveToolBarStates();

  QFile layoutFile(dockLayoutFileName(true));
  if (!layoutFile.fileName().isEmpty() && layoutFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
  {
    layoutFile.write(myIsToolBarStateKept ? myKeptDockLayout : QMainWindow::saveState());
    layoutFile.close();
  }
}

void CorvanMainWindow::saveToolBarStates()
{
  for (OvQToolBar *bar : myToolBars)
  {
    if (bar != nullptr)
      bar->saveState();
  }
  if (myCommandToolBar != nullptr)
    myCommandToolBar->saveState();
}

void CorvanMainWindow::keepToolBarStates()
{
  if (myIsToolBarStateKept)
    return;
  saveToolBarStates();
  myKeptDockLayout = QMainWindow::saveState();
  myIsToolBarStateKept = true;
}

void CorvanMainWindow::handlePaneVisibleChanged(int paneId, bool isVisible)
{
  if (!OVQ_ASSERT((paneId >= 0) && (paneId < PANE_COUNT)))
    return;
  CorvanMainSplitterPane *pane = myPanes[paneId];
  if (pane == nullptr)
    return;
  // The preferences announce every call, changed or not; only a change
  // counts.
  if (isVisible != pane->isHidden())
    return;
  if (!isVisible)
  {
    // The preferences keep the widths of the full layout.
    if (myVisiblePaneCount == myAvailablePaneCount)
      saveState();
    pane->hide();
    --myVisiblePaneCount;
  }
  else
  {
    ++myVisiblePaneCount;
    if (pane->width() < MIN_PANE_WIDTH)
      pane->resize(MIN_PANE_WIDTH, pane->height());
    pane->show();
  }
}

// --- Show and close ---

void CorvanMainWindow::showEvent(QShowEvent *event)
{
  emit aboutToShow();
  if (!event->spontaneous())
  {
    myIsToolBarStateKept = false;
    myKeptDockLayout.clear();
  }
  QMainWindow::showEvent(event);
  if (!myIsFirstShow)
    return;
  myIsFirstShow = false;
  placeFloatingBarsAtFirstShow();
  CorvanToolkitInitializer::getIt()->setStartupComplete();
  // Without map data no map arrival tells the map actions that the map
  // items exist.
  if (myMapData == nullptr)
  {
    if (auto *mapActions = qobject_cast<OvQActionsMap *>(myActionSets[MAP_ACTIONS]))
      mapActions->handleMapItemsCreated();
  }
  setInitialFocus();
  startMessageTimer();
}

void CorvanMainWindow::setInitialFocus()
{
  for (int paneId : {ROBOTS_PANE, DELIVERY_PANE, ROUTE_SCHEDULE_PANE, MAP_PANE})
  {
    CorvanMainSplitterPane *pane = myPanes[paneId];
    if (pane != nullptr && pane->isVisibleTo(this))
    {
      pane->setInitialFocus();
      return;
    }
  }
}

void CorvanMainWindow::hideEvent(QHideEvent *event)
{
  // A hide the window system reports (the window minimized) leaves the
  // palettes as they are.
  if (!event->spontaneous())
    keepToolBarStates();
  QMainWindow::hideEvent(event);
}

void CorvanMainWindow::quit()
{
  if (!CorvanQuit::confirm())
  {
    qDebug("CorvanMainWindow::quit() the quit was cancelled");
    return;
  }
  closeConfirmed();
}

void CorvanMainWindow::closeConfirmed()
{
  qDebug("CorvanMainWindow::closeConfirmed() closing main window...");
  myIsQuitConfirmed = true;
  close();
  // A close the window did not take leaves the next one to ask again.
  myIsQuitConfirmed = false;
}

void CorvanMainWindow::closeEvent(QCloseEvent *event)
{
  qDebug("CorvanMainWindow::closeEvent()");
  if (!myIsQuitConfirmed)
  {
    // Edits in an editor are settled first, while their robots can still
    // take them; the operator may keep the program running.
    if (CorvanQuit::isAsking())
    {
      qDebug("CorvanMainWindow::closeEvent() a quit is asking; the program waits for its answer");
      event->ignore();
      return;
    }
    if (CorvanQuit::hasUnsavedWork())
    {
      qDebug("CorvanMainWindow::closeEvent() an editor holds unsaved work; the quit asks about it");
      event->ignore();
      QMetaObject::invokeMethod(this, &CorvanMainWindow::quit, Qt::QueuedConnection);
      return;
    }
  }
  myIsQuitConfirmed = false;
  // Before the robots go: shutting them down may take a palette's robot,
  // and the palette, away.
  keepToolBarStates();
  // Nothing stays on screen looking alive, and no box that refuses a close
  // holds the program's end up.
  CorvanQuit::hideOtherWindows(this);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  OvQEnv::getIt()->shutdown();
  QApplication::restoreOverrideCursor();
  Orvo::shutdown();
  QMainWindow::closeEvent(event);
}
