/*
 * Builds the widgets that show one robot camera and steer it: a video area, a scrollable controls
 * area, and the handlers that turn the video window's key, wheel and mouse input into camera
 * moves. The constructor asks the robot's toolkit and commander which parts the camera can have,
 * and makes the video area first because the handlers attach to its window. A robot change keeps
 * the widgets and hands them the data of another camera. Visibility of the controls goes through
 * the tool bar's button, whose signal then shows or hides the container, and a layout choice goes
 * through the main window preferences in the same way. Parts that were not made stay null, so
 * methods test for them before use.
 */
#include "OvQVideoControls.h"

#include "OvQArrowKeys.h"
#include "OvQAssert.h"
#include "OvQCameraBox.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraData.h"
#include "OvQCameraKeyPanTiltHandler.h"
#include "OvQCameraKeyResetHandler.h"
#include "OvQCameraKeyZoomHandler.h"
#include "OvQCameraMousePanTiltHandler.h"
#include "OvQCameraMousePointHandler.h"
#include "OvQCameraSliderBox.h"
#include "OvQCameraWheelZoomHandler.h"
#include "OvQCenterWidget.h"
#include "OvQContextMenuEventFilter.h"
#include "OvQCustomizeToolBarDialog.h"
#include "OvQEnv.h"
#include "OvQHBox.h"
#include "OvQHelpImages.h"
#include "OvQInputCodes.h"
#include "OvQKeyboardUserPrefs.h"
#include "OvQMainWindowUserPrefs.h"
#include "OvQMiniToolBarVideo.h"
#include "OvQPopupMenu.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotToolkit.h"
#include "OvQScrollView.h"
#include "OvQVideoData.h"
#include "OvQVideoKeyToggleAxisHandler.h"
#include "OvQVideoStatusLabel.h"
#include "OvQVideoWindow.h"
#include "OvQVideoWindowModeFilter.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>

namespace
{
/// The grid of the video area: three rows, five columns.
constexpr int GRID_LAST_ROW = 2;
constexpr int GRID_LAST_COLUMN = 4;
constexpr int GRID_ROWS = GRID_LAST_ROW + 1;
constexpr int GRID_COLUMNS = GRID_LAST_COLUMN + 1;

/// Whether the bar shows at least one of its buttons.
bool hasVisibleButton(OvQMiniToolBarVideo *toolBar)
{
  // A missing bar counts as one without visible buttons, so handleVideoPopupAboutToShow() can pass
  // myToolBar unchecked for a camera that has none.
  if (toolBar == nullptr)
    return false;
  for (int i = 0; i < toolBar->getButtonCount(); ++i)
  {
    if (toolBar->isButtonVisible(i))
      return true;
  }
  return false;
}
} // namespace

// Each early return leaves an object without widgets, with camera index -1 and both capability
// flags false; the getters then give null and setRobotId() finds no camera. The parent is both the
// QObject parent and the widget in which the video area, the controls container and the popup are
// made.
OvQVideoControls::OvQVideoControls(int robotId, const QString &cameraName,
                                   OvQMainWindowUserPrefs *mainWindowPrefs, QWidget *parent,
                                   const char *name, int initialVideoWidth)
  : QObject(parent),
    myRobotId(robotId),
    myCameraIndex(-1),
    myCameraName(cameraName),
    myMainWindowPrefs(mainWindowPrefs),
    myParentWidget(parent),
    myLayoutMode(0),
    myInitialVideoWidth(initialVideoWidth),
    myCanDrive(false),
    myCanPoint(false)
{
  setObjectName(QString::fromLatin1(name != nullptr ? name : "VideoControls"));

  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  OvQRobotCommander *commander = toolkit != nullptr ? toolkit->getRobotCommander() : nullptr;
  if (toolkit == nullptr || commander == nullptr)
  {
    ovqAssertFailed("(toolkit != NULL) && (commander != NULL)", __FILE__, __LINE__);
    return;
  }
  OvQCameraCollectionData *cameraCollection = toolkit->getCameraCollectionData();
  if (cameraCollection == nullptr)
  {
    ovqAssertFailed("cameraCollection != NULL", __FILE__, __LINE__);
    return;
  }

  // indexOf() gives -1 for a camera that is not listed. This position, not the name, is what
  // setRobotId() later uses to choose the new robot's camera.
  myCameraIndex = cameraCollection->getCameraNames().indexOf(cameraName);
  // Both flags are read once, here, and decide in createHandlers() which handlers exist;
  // setRobotId() leaves them as they are.
  myCanDrive = commander->isCameraCommandAvailable(OvQRobotCommands::DRIVE_CAMERA, cameraName);
  myCanPoint = commander->isCameraCommandAvailable(OvQRobotCommands::SET_CAMERA_PERCENT, cameraName);

  // The two areas are independent: a camera with video but no camera data gets no controls
  // container, and one with data but no video gets no tool bar, popup or handlers.
  if (toolkit->getVideoData(cameraName) != nullptr)
    createVideoArea(initialVideoWidth);
  if (toolkit->getCameraData(cameraName) != nullptr)
    createControlsArea();
  if (myVideoWindow != nullptr)
    createHandlers();

  if (myMainWindowPrefs != nullptr)
  {
    // The signal reports later changes only, so the slot is also called once by hand. It has to
    // come after createVideoArea(), which lays the grid out in mode 0; this call moves it to the
    // side layout when the preferences ask for that.
    connect(myMainWindowPrefs.data(), SIGNAL(prefsChanged()), this, SLOT(handleMainWindowPrefsChanged()));
    handleMainWindowPrefsChanged();
  }
}

OvQVideoControls::~OvQVideoControls()
{
  // The filter takes itself off the application; the handlers' connections
  // go with them.
  myModeFilter.reset();
}

void OvQVideoControls::createVideoArea(int initialVideoWidth)
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
  OvQVideoData *videoData = toolkit != nullptr ? toolkit->getVideoData(myCameraName) : nullptr;
  const int videoWarning =
      myMainWindowPrefs != nullptr ? myMainWindowPrefs->getVideoWarningThreshold() : DEFAULT_VIDEO_WARNING_MSECS;

  myVideoWidget = new QWidget(myParentWidget);
  myVideoWidget->setObjectName(QStringLiteral("VideoWidget"));
  myVideoGridLayout = new QGridLayout(myVideoWidget);
  myVideoGridLayout->setContentsMargins(1, 1, 1, 1);
  myVideoGridLayout->setSpacing(1);

  myTitleLabel = new QLabel(myVideoWidget);
  // The caption comes from the robot's server: never read as markup.
  myTitleLabel->setTextFormat(Qt::PlainText);
  myTitleLabel->setText(tr("%1: ").arg(cameraCaption(myRobotId, myCameraName)));
  myTitleLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  myVideoGridLayout->addWidget(myTitleLabel, 0, 0, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);

  myStatusLabel = new OvQVideoStatusLabel(videoData, videoWarning, myVideoWidget);

  myToolBar = new OvQMiniToolBarVideo(myRobotId, myCameraName, 0, myVideoWidget);
  // Connected before readState(), so that a layout change announced while the saved state is read
  // already reaches handleToolBarLayoutChanged().
  connect(myToolBar.data(), SIGNAL(layoutChanged()), this, SLOT(handleToolBarLayoutChanged()));
  connect(myToolBar.data(), SIGNAL(showControlsToggled(bool)), this, SLOT(handleShowControlsToggled(bool)));
  connect(myToolBar.data(), SIGNAL(pointToggled(bool)), this, SLOT(handlePointToggled(bool)));
  myToolBar->readState();

  myVideoBox = new OvQHBox(myVideoWidget);
  myCenterWidget = new OvQCenterWidget(myVideoBox);
  myVideoBox->setStretchFactor(myCenterWidget, 3);

  // A width below 1 is replaced: 0 or -5 becomes DEFAULT_VIDEO_WIDTH, while 1 is taken as given.
  // The width really used is kept in myInitialVideoWidth.
  if (initialVideoWidth < 1)
    initialVideoWidth = DEFAULT_VIDEO_WIDTH;
  myInitialVideoWidth = initialVideoWidth;
  myVideoWindow = new OvQVideoWindow(videoData, myCenterWidget, nullptr, Qt::WindowFlags(),
                                     OvQVideoWindow::VIDEO_CUSTOM, initialVideoWidth, true);
  myVideoWindow->setMinimumSize(0, 0);
  // The status label was made before the window existed, so it learns of the window only now.
  myStatusLabel->setVideoWindow(myVideoWindow);

  // Forced, because myLayoutMode is already 0 at this point: without the force the call would
  // return at once and the status label, bar and video box would never enter the grid.
  arrangeVideoArea(myLayoutMode, true);
  myVideoGridLayout->setRowStretch(GRID_LAST_ROW, 3);
  // With GRID_LAST_COLUMN at 4 this stretches column 3, which holds nothing of its own in the
  // horizontal layout. It takes the spare width, so the title and status stay at the left and the
  // bar in column 4 at the right edge.
  myVideoGridLayout->setColumnStretch(GRID_LAST_COLUMN - 1, 3);

  myVideoPopup = new OvQPopupMenu(myParentWidget);
  // addPopupItem() makes each item checkable for the layout choices; this one is a plain command,
  // so that is undone.
  if (myToolBar->getButtonCount() > 0)
    addPopupItem(myVideoPopup, tr("Customize..."), POPUP_CUSTOMIZE)->setCheckable(false);
  connect(myVideoPopup.data(), &QMenu::aboutToShow, this, &OvQVideoControls::handleVideoPopupAboutToShow);
  connect(myVideoPopup.data(), &QMenu::triggered, this, [this](QAction *action) {
    // An action without an id is ignored here, since value() would return 0 for it and pass that
    // on as if it were a real id.
    if (myPopupIds.contains(action))
      handleVideoPopupActivated(myPopupIds.value(action));
  });
  myButtonsPopup = new OvQPopupMenu(myVideoPopup);
  connect(myButtonsPopup.data(), &QMenu::triggered, this, [this](QAction *action) {
    if (myPopupIds.contains(action))
      handleButtonsPopupActivated(myPopupIds.value(action));
  });
  myVideoWidget->installEventFilter(new OvQContextMenuEventFilter(myVideoPopup, myVideoWidget, myVideoWidget));
}

void OvQVideoControls::createControlsArea()
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
  OvQCameraData *cameraData = toolkit != nullptr ? toolkit->getCameraData(myCameraName) : nullptr;

  myControlsContainer = new OvQScrollView(myParentWidget, nullptr, Qt::WindowFlags(), true);
  connect(myControlsContainer.data(), SIGNAL(collapsed()), this, SLOT(handleControlsCollapsed()));
  myControlsContainer->setMinimumSize(0, 22);
  myControlsContainer->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  myControlsContainer->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  myControlsContainer->setWidgetResizable(true);
  myControlsContainer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

  myControlsBox = new OvQVBox();
  // Exactly one of mySliderBox and myCameraBox is made, depending on whether the camera has its
  // info at this moment. The choice holds for the life of the object: setRobotId() gives the new
  // camera's data to whichever box exists.
  if (cameraData->hasCameraInfo())
  {
    OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
    mySliderBox = new OvQCameraSliderBox(cameraData, myControlsBox);
    mySliderBox->setMinimumSize(0, 0);
    mySliderBox->setEnabled(commander != nullptr
                            && commander->isCameraCommandAvailable(OvQRobotCommands::SET_CAMERA_ABSOLUTE,
                                                                   myCameraName));
  }
  else
  {
    OvQHBox *cameraBoxRow = new OvQHBox(myControlsBox);
    myCameraBox = new OvQCameraBox(cameraData, cameraBoxRow);
  }
  // The stretch after the last control takes up spare height, so the controls stay together at the
  // top of a tall container.
  myControlsBox->boxLayout()->addStretch();
  myControlsBox->setMinimumSize(0, 0);
  // The box was made without a parent; setWidget() hands it over to the scroll view.
  myControlsContainer->setWidget(myControlsBox);
  myControlsContainer->setMinimumHeight(22);
}

void OvQVideoControls::createHandlers()
{
  if (myCanDrive)
  {
    OvQArrowKeys::getIt()->addArrowKeyWidget(ARROW_KEY_CAMERA_MODE, myVideoWindow);

    OvQKeyboardUserPrefs *keyboardPrefs = OvQEnv::getIt()->getKeyboardUserPrefs();
    // Zoom and tilt share the Up and Down keys and are told apart by the modifier state alone.
    // With Shift, the fallback when there are no keyboard preferences, Shift+Up zooms while Up
    // with state 0 tilts.
    const int zoomState = keyboardPrefs != nullptr ? keyboardPrefs->getZoomState() : OvQInputCodes::SHIFT_BUTTON;
    const int mask = OvQInputCodes::KEY_BUTTON_MASK;
    myKeyZoomHandler = std::make_unique<OvQCameraKeyZoomHandler>(OvQInputCodes::KEY_UP, zoomState,
                                                                 OvQInputCodes::KEY_DOWN, zoomState, mask);
    myKeyPanTiltHandler = std::make_unique<OvQCameraKeyPanTiltHandler>(
        OvQInputCodes::KEY_UP, 0, OvQInputCodes::KEY_DOWN, 0, OvQInputCodes::KEY_RIGHT, 0,
        OvQInputCodes::KEY_LEFT, 0, mask);
    myKeyResetHandler = std::make_unique<OvQCameraKeyResetHandler>(OvQInputCodes::keyCode(Qt::Key_R),
                                                                   OvQInputCodes::CONTROL_BUTTON, mask);
    const char *keySignal = SIGNAL(keyPressed(const QString &, int, int));
    const char *keySlot = SLOT(handleKeyPressed(const QString &, int, int));
    // All three handlers hear every key press of the video window, and each has to pick out its
    // own combination.
    connect(myVideoWindow.data(), keySignal, myKeyPanTiltHandler.get(), keySlot);
    connect(myVideoWindow.data(), keySignal, myKeyZoomHandler.get(), keySlot);
    connect(myVideoWindow.data(), keySignal, myKeyResetHandler.get(), keySlot);

    myWheelZoomHandler = new OvQCameraWheelZoomHandler(myVideoWindow, 0);
    connect(myVideoWindow.data(), SIGNAL(wheeled(QPoint, int, int)), myWheelZoomHandler.data(),
            SLOT(handleWheeled(QPoint, int, int)));
  }
  if (myCanPoint)
  {
    // Two handlers point the camera with the left button. The one for Ctrl+click is left enabled,
    // while the one for a plain click starts disabled and is switched by handlePointToggled() as
    // the tool bar's point button changes. Panning uses the right button and so does not collide
    // with either.
    myCtrlPointHandler = std::make_unique<OvQCameraMousePointHandler>(myVideoWindow, OvQInputCodes::LEFT_BUTTON,
                                                                      OvQInputCodes::CONTROL_BUTTON);
    myMousePointHandler = std::make_unique<OvQCameraMousePointHandler>(myVideoWindow, OvQInputCodes::LEFT_BUTTON, 0);
    myMousePointHandler->setEnabled(false);
    myMousePanTiltHandler =
        std::make_unique<OvQCameraMousePanTiltHandler>(myVideoWindow, OvQInputCodes::RIGHT_BUTTON, 0);
    myCtrlPointHandler->connectToVideo();
    myMousePointHandler->connectToVideo();
    myMousePanTiltHandler->connectToVideo();

    myModeFilter = std::make_unique<OvQVideoWindowModeFilter>(myVideoWindow);
    // Installed on the application, the filter sees the events of other widgets too, not just
    // those of the video window. It therefore has to be released together with this object, which
    // the destructor does first.
    qApp->installEventFilter(myModeFilter.get());
  }
  // Made for every video window, whether or not the camera can be driven or pointed; the same
  // holds for the help text below.
  myAxisHandler = new OvQVideoKeyToggleAxisHandler(myVideoWindow, OvQInputCodes::keyCode(Qt::Key_A),
                                                   OvQInputCodes::CONTROL_BUTTON, OvQInputCodes::KEY_BUTTON_MASK);
  connect(myVideoWindow.data(), SIGNAL(keyPressed(const QString &, int, int)), myAxisHandler.data(),
          SLOT(handleKeyPressed(const QString &, int, int)));
  createWhatsThis();
}

void OvQVideoControls::createWhatsThis()
{
  // The point mode's paragraph names its picture by file name alone.
  OvQHelpImages::registerImage(QStringLiteral("camera_point_cursor.png"),
                               OvQEnv::getIt()->getIconPath() + QStringLiteral("cursors/"));
  OvQKeyboardUserPrefs *keyboardPrefs = OvQEnv::getIt()->getKeyboardUserPrefs();
  // The modifier's name gets a hyphen only when there is one: a state text of "Shift" makes the
  // help read "Shift-Up arrow", and without preferences it reads just "Up arrow".
  const QString zoomName =
      keyboardPrefs != nullptr ? OvQKeyboardUserPrefs::getStateText(keyboardPrefs->getZoomState()) : QString();
  const QString zoomText = zoomName.isEmpty() ? QString() : zoomName + QStringLiteral("-");

  QString help =
      tr("<p align=center><b>%1</b></p>The camera may be panned, tilted, and zoomed using the mouse, the joystick, "
         "or the keyboard.<p><b>Mouse</b><ol><li>Transfer focus to the video image using the tab key or by "
         "clicking on it. </li><li>Pan by moving the mouse while holding down the right mouse button.</li><li>Zoom "
         "in by moving the mouse wheel forward; zoom out by moving the mouse wheel back.</li></ol><b>Joystick</b>"
         "<ol><li>Click on the Joystick button on the camera tool bar. </li><li>Pan and tilt by moving the "
         "joystick.</li><li>Zoom in by pressing Button 2 on the joystick; zoom out by pressing Button 3.</li></ol>"
         "<b>Keyboard</b><ol><li>Transfer focus to the video image using the tab key or by clicking on it. </li>"
         "<li>Pan using the Left and Right arrow keys.</li><li>Tilt using the Down and Up arrow keys.</li><li>Zoom "
         "in by pressing %2Up arrow; zoom out by pressing %3Down arrow.</li></ol><p>")
          .arg(tr("Video"), zoomText.toHtmlEscaped(), zoomText.toHtmlEscaped());
  // The paragraph on pointing is added under the same flag that makes the Ctrl+click handler, so
  // the help does not describe a mode the camera lacks.
  if (myCanPoint)
  {
    const QString pointText =
        tr("<p><img src=\"camera_point_cursor.png\"><b>  \"Point Camera\" Mode</b></p><p>  Enter this mode by "
           "<i>first</i> pressing the %1 key and holding it down.  Click on the video window with the left mouse "
           "button to point the camera at the clicked location.  Exit the mode by releasing the %2 key.</p>")
            .arg(QStringLiteral("Ctrl"), QStringLiteral("Ctrl"));
    help += tr("<p align=center><b>Special Video Modes</b></p>%1").arg(pointText);
  }
  myVideoWindow->setWhatsThis(help);
}

// A missing toolkit, an empty name or a camera the robot does not list gives an empty caption, not
// the raw name. setRobotId() relies on this to blank the title instead of showing a lone colon.
QString OvQVideoControls::cameraCaption(int robotId, const QString &cameraName) const
{
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  OvQCameraCollectionData *collection = toolkit != nullptr ? toolkit->getCameraCollectionData() : nullptr;
  if (collection == nullptr || cameraName.isEmpty() || !collection->hasCamera(cameraName))
    return QString();
  return collection->getDisplayName(cameraName);
}

QAction *OvQVideoControls::addPopupItem(OvQPopupMenu *menu, const QString &text, int id)
{
  QAction *action = menu->addAction(text);
  action->setCheckable(true);
  myPopupIds.insert(action, id);
  // Clearing the buttons popup deletes its actions, and their entries must go too: a later action
  // could be made at the same address and would find the old id. The pointer serves only as a key
  // here and is not followed, since the action is already being destroyed.
  connect(action, &QObject::destroyed, this, [this, action]() { myPopupIds.remove(action); });
  return action;
}

QLabel *OvQVideoControls::titleLabel() const
{
  return myTitleLabel;
}

OvQVideoStatusLabel *OvQVideoControls::statusLabel() const
{
  return myStatusLabel;
}

OvQCameraBox *OvQVideoControls::cameraBox() const
{
  return myCameraBox;
}

OvQCameraSliderBox *OvQVideoControls::sliderBox() const
{
  return mySliderBox;
}

OvQPopupMenu *OvQVideoControls::videoPopup() const
{
  return myVideoPopup;
}

OvQPopupMenu *OvQVideoControls::buttonsPopup() const
{
  return myButtonsPopup;
}

OvQCustomizeToolBarDialog *OvQVideoControls::customizeDialog() const
{
  return myCustomizeDialog;
}

OvQCameraWheelZoomHandler *OvQVideoControls::wheelZoomHandler() const
{
  return myWheelZoomHandler;
}

OvQVideoKeyToggleAxisHandler *OvQVideoControls::axisHandler() const
{
  return myAxisHandler;
}

QAction *OvQVideoControls::popupAction(int id) const
{
  // The submenu's own action comes from menuAction() and has no entry in myPopupIds, so it is
  // answered separately. It is null until the popup is first about to show; the two layout items
  // do not exist before then either.
  if (id == POPUP_BUTTONS_MENU)
    return myButtonsMenuAction;
  // The map leads from action to id, so the reverse way is a search. An id matches at most one
  // action because the buttons popup is cleared before its items are added again.
  for (auto iter = myPopupIds.constBegin(); iter != myPopupIds.constEnd(); ++iter)
  {
    if (iter.value() == id)
      return iter.key();
  }
  return nullptr;
}

void OvQVideoControls::setActions(OvQActionsCamera *cameraActions, OvQActionsJoystick *joystickActions)
{
  if (!myToolBar.isNull())
    myToolBar->setActions(cameraActions, joystickActions);
}

int OvQVideoControls::robotId() const
{
  return myRobotId;
}

QString OvQVideoControls::cameraName()
{
  return myCameraName;
}

QWidget *OvQVideoControls::getVideoWidget()
{
  return myVideoWidget;
}

OvQScrollView *OvQVideoControls::getControlsContainer()
{
  return myControlsContainer;
}

OvQVideoWindow *OvQVideoControls::getVideoWindow()
{
  return myVideoWindow;
}

OvQMiniToolBarVideo *OvQVideoControls::getToolBar()
{
  return myToolBar;
}

int OvQVideoControls::getVideoHeightForWidth(int width)
{
  return myVideoWindow != nullptr ? myVideoWindow->heightForWidth(width) : 0;
}

QSize OvQVideoControls::getControlsSizeHint()
{
  return myControlsContainer != nullptr ? myControlsContainer->sizeHint() : QSize();
}

bool OvQVideoControls::isControlsVisible()
{
  // isVisibleTo() the parent tells whether the container itself was hidden. isVisible() would also
  // be false whenever a window or pane around it is not shown.
  return myControlsContainer != nullptr && myControlsContainer->isVisibleTo(myControlsContainer->parentWidget());
}

// Mode 0 puts title, status and bar in a row above the video; any other mode hides the title and
// puts bar and status in a column at its left. Without isForced a call for the current mode does
// nothing.
void OvQVideoControls::arrangeVideoArea(int layoutMode, bool isForced)
{
  if (!isForced && layoutMode == myLayoutMode)
    return;
  myLayoutMode = layoutMode;
  if (myVideoGridLayout == nullptr)
  {
    ovqAssertFailed("myVideoGridLayout != NULL", __FILE__, __LINE__);
    return;
  }
  // The two modes use different cells and spans, so the widgets leave the grid before they are
  // placed again. Removal changes neither their parent nor their visibility.
  for (QWidget *widget : {static_cast<QWidget *>(myTitleLabel.data()), static_cast<QWidget *>(myStatusLabel.data()),
                          static_cast<QWidget *>(myToolBar.data()), static_cast<QWidget *>(myVideoBox.data())})
  {
    if (widget != nullptr)
      myVideoGridLayout->removeWidget(widget);
  }

  if (layoutMode == 0)
  {
    if (myTitleLabel != nullptr)
    {
      myTitleLabel->show();
      myVideoGridLayout->addWidget(myTitleLabel, 0, 0, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (myStatusLabel != nullptr)
      myVideoGridLayout->addWidget(myStatusLabel, 0, 2);
    if (myToolBar != nullptr)
    {
      myToolBar->setOrientation(Qt::Horizontal);
      myVideoGridLayout->addWidget(myToolBar, 0, GRID_LAST_COLUMN, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The box starts below the title row and spans GRID_ROWS - 1 = 2 rows, that is rows 1 and 2,
    // over all five columns.
    if (myVideoBox != nullptr)
      myVideoGridLayout->addWidget(myVideoBox, 1, 0, GRID_ROWS - 1, GRID_COLUMNS);
  }
  else
  {
    // The title gets no cell in this mode; out of the grid but not hidden, it would stay drawn at
    // its old place.
    if (myTitleLabel != nullptr)
      myTitleLabel->hide();
    if (myStatusLabel != nullptr)
      myVideoGridLayout->addWidget(myStatusLabel, GRID_LAST_ROW, 0, Qt::AlignBottom | Qt::AlignHCenter);
    if (myToolBar != nullptr)
    {
      myToolBar->setOrientation(Qt::Vertical);
      myVideoGridLayout->addWidget(myToolBar, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
    }
    // Column 0 is left to the bar and the status label, so the box starts at column 1 and spans
    // GRID_COLUMNS - 1 = 4 columns, 1 to 4, over the full height.
    if (myVideoBox != nullptr)
      myVideoGridLayout->addWidget(myVideoBox, 0, 1, GRID_ROWS, GRID_COLUMNS - 1);
  }
  postLayoutHint();
}

void OvQVideoControls::postLayoutHint()
{
  if (myVideoWidget == nullptr)
    return;
  // Requests still waiting are dropped first, so several calls in a row lead to one new layout. It
  // is done when the event loop delivers the event, after the caller has finished moving widgets;
  // the event queue owns the event.
  QCoreApplication::removePostedEvents(myVideoWidget, QEvent::LayoutRequest);
  QCoreApplication::postEvent(myVideoWidget, new QEvent(QEvent::LayoutRequest));
}

void OvQVideoControls::setRobotId(int robotId)
{
  myRobotId = robotId;
  // The name is cleared before the lookup, so that when the new robot has no toolkit, collection
  // or camera at this position, the widgets below get null data and an empty title instead of
  // keeping the old robot's.
  myCameraName = QString();
  OvQCameraData *cameraData = nullptr;
  OvQVideoData *videoData = nullptr;
  QString caption;

  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  OvQCameraCollectionData *collection = toolkit != nullptr ? toolkit->getCameraCollectionData() : nullptr;
  if (collection != nullptr)
  {
    const QStringList names = collection->getCameraNames();
    // With index 1, a robot listing two cameras gives its second one, whatever its name; a robot
    // listing only one fails the size test and gives none. An index of -1 never matches.
    if (myCameraIndex >= 0 && myCameraIndex < names.size())
      myCameraName = names.at(myCameraIndex);
    if (!myCameraName.isEmpty())
    {
      cameraData = toolkit->getCameraData(myCameraName);
      videoData = toolkit->getVideoData(myCameraName);
      caption = cameraCaption(robotId, myCameraName);
    }
  }

  if (myTitleLabel != nullptr)
  {
    myTitleLabel->setText(caption.isEmpty() ? QString() : tr("%1: ").arg(caption));
    // The minimum width is only ever raised here. A title 120 pixels wide with a minimum of 0 gets
    // a minimum of 120, and a shorter caption afterwards cannot make it narrower, so the widgets
    // beside it do not jump at each robot change.
    if (myTitleLabel->width() > myTitleLabel->minimumWidth())
      myTitleLabel->setMinimumWidth(myTitleLabel->width());
    myTitleLabel->adjustSize();
    myTitleLabel->updateGeometry();
  }

  if (myVideoWindow != nullptr)
    myVideoWindow->setVideoData(videoData);
  OvQRobotCommander *commander = OvQRobotCommander::getIt(robotId);
  // The name is tested as well as the commander, so a robot without a matching camera leaves the
  // sliders disabled.
  const bool canSetAbsolute =
      commander != nullptr && !myCameraName.isEmpty()
      && commander->isCameraCommandAvailable(OvQRobotCommands::SET_CAMERA_ABSOLUTE, myCameraName);
  if (mySliderBox != nullptr)
  {
    mySliderBox->setCameraData(cameraData);
    mySliderBox->setEnabled(canSetAbsolute);
  }
  if (myCameraBox != nullptr)
    myCameraBox->setCameraData(cameraData);
  if (myStatusLabel != nullptr)
    myStatusLabel->setVideoData(videoData);
  if (myToolBar != nullptr)
    myToolBar->setRobotId(robotId);

  // The mode has not changed, so only a forced call places the widgets again around the new title.
  // The grid is tested first because arrangeVideoArea() asserts when it is missing, which is
  // normal for a camera without video.
  if (myVideoGridLayout != nullptr)
    arrangeVideoArea(myLayoutMode, true);
  // Robot id 0 disables the controls container and the tool bar; any other id enables them again.
  setEnabled(robotId != 0);
}

void OvQVideoControls::setEnabled(bool isEnabled)
{
  if (myControlsContainer != nullptr)
    myControlsContainer->setEnabled(isEnabled);
  if (myToolBar != nullptr)
    myToolBar->setEnabled(isEnabled);
}

void OvQVideoControls::setDetailsVisible(bool isVisible)
{
  // The two kinds of controls react differently: the slider box stays and is told to show or hide
  // its details, while the camera box is shown or hidden as a whole.
  if (mySliderBox != nullptr)
    mySliderBox->setDetailsVisible(isVisible);
  else if (myCameraBox != nullptr)
    myCameraBox->setVisible(isVisible);
}

void OvQVideoControls::setControlsVisible(bool isVisible)
{
  // A camera without video at construction has no tool bar, and so no
  // show-controls button to set: its controls stay as the pane placed them.
  if (myToolBar == nullptr)
    return;
  // Only the button is set. When that changes it, showControlsToggled() leads to
  // handleShowControlsToggled(), which moves the container, so button and container cannot
  // disagree.
  myToolBar->setShowControlsOn(isVisible);
}

void OvQVideoControls::handleControlsCollapsed()
{
  // A collapse starts at the container, so the button has to be brought into line. If the
  // container is already hidden when the button's signal comes back, handleShowControlsToggled()
  // finds nothing to change and the round trip ends there.
  if (myToolBar != nullptr)
    myToolBar->setShowControlsOn(false);
}

void OvQVideoControls::handleVideoPopupAboutToShow()
{
  if (myVideoPopup == nullptr || myButtonsPopup == nullptr)
  {
    ovqAssertFailed("(myVideoPopup != NULL) && (myButtonsPopup != NULL)", __FILE__, __LINE__);
    return;
  }
  // The submenu is rebuilt at every opening because its wording depends on which buttons are
  // visible now. The old entry leaves the video popup first, or each opening would add another.
  if (myButtonsMenuAction != nullptr)
    myVideoPopup->removeAction(myButtonsMenuAction);
  myButtonsMenuAction = nullptr;
  myButtonsPopup->clear();

  QAction *first = nullptr;
  QAction *second = nullptr;
  QString menuTitle;
  if (hasVisibleButton(myToolBar))
  {
    first = addPopupItem(myButtonsPopup, tr("On Top"), POPUP_ON_TOP);
    second = addPopupItem(myButtonsPopup, tr("On Side"), POPUP_ON_SIDE);
    menuTitle = tr("Button Layout");
  }
  else
  {
    // Without visible buttons, all that the operator sees of the two layouts is the title, which
    // mode 0 shows and mode 1 hides. The same two ids are therefore offered under the words Show
    // and Hide.
    first = addPopupItem(myButtonsPopup, tr("Show"), POPUP_ON_TOP);
    second = addPopupItem(myButtonsPopup, tr("Hide"), POPUP_ON_SIDE);
    menuTitle = tr("Camera Title");
  }
  myButtonsPopup->setTitle(menuTitle);
  const QList<QAction *> actions = myVideoPopup->actions();
  // The submenu goes above the other items. An empty popup, as for a bar without buttons, has no
  // first action to insert before, so it is simply added.
  if (actions.isEmpty())
    myVideoPopup->addMenu(myButtonsPopup);
  else
    myVideoPopup->insertMenu(actions.first(), myButtonsPopup);
  myButtonsMenuAction = myButtonsPopup->menuAction();

  first->setChecked(myLayoutMode == 0);
  second->setChecked(myLayoutMode == 1);
}

void OvQVideoControls::handleVideoPopupActivated(int id)
{
  // Qt also reports a submenu's triggered action to the menu above it, so the layout choices can
  // arrive here as well; they are left to handleButtonsPopupActivated().
  if (id != POPUP_CUSTOMIZE)
    return;
  if (myToolBar == nullptr)
  {
    ovqAssertFailed("myToolBar != NULL", __FILE__, __LINE__);
    return;
  }
  // Made at the first request only; later requests show the same dialog again.
  if (myCustomizeDialog == nullptr)
  {
    // A window title is plain text: the caption needs no escaping here.
    const QString caption = tr("%1 - Customize %2 Buttons")
                                .arg(OvQEnv::getIt()->getAppName(), cameraCaption(myRobotId, myCameraName));
    myCustomizeDialog = new OvQCustomizeToolBarDialog(caption, {myToolBar.data()}, myVideoWidget);
  }
  myCustomizeDialog->show();
}

void OvQVideoControls::handleButtonsPopupActivated(int id)
{
  if (myMainWindowPrefs == nullptr)
  {
    ovqAssertFailed("myMainWindowPrefs != NULL", __FILE__, __LINE__);
    return;
  }
  if (id < POPUP_ID)
  {
    ovqAssertFailed("id >= POPUP_ID", __FILE__, __LINE__);
    return;
  }
  // Only the preference is written. The grid is rearranged when the preferences announce the
  // change through prefsChanged(), so a change made elsewhere takes the same path.
  if (id == POPUP_ON_TOP)
    myMainWindowPrefs->setHorizontalCameraButtons(true);
  else if (id == POPUP_ON_SIDE)
    myMainWindowPrefs->setHorizontalCameraButtons(false);
}

void OvQVideoControls::handleMainWindowPrefsChanged()
{
  if (myMainWindowPrefs == nullptr)
  {
    ovqAssertFailed("myMainWindowPrefs != NULL", __FILE__, __LINE__);
    return;
  }
  // A camera without video has no grid; returning here keeps arrangeVideoArea() from asserting in
  // a normal case.
  if (myVideoGridLayout == nullptr)
    return;
  // Not forced: prefsChanged() does not say which preference changed, and one that leaves the
  // button layout alone should not rebuild the grid.
  arrangeVideoArea(myMainWindowPrefs->isHorizontalCameraButtons() ? 0 : 1, false);
}

void OvQVideoControls::handleToolBarLayoutChanged()
{
  if (myToolBar == nullptr)
  {
    ovqAssertFailed("myToolBar != NULL", __FILE__, __LINE__);
    return;
  }
  // A bar whose buttons are all hidden is hidden itself, so that it takes no room in the grid; it
  // comes back as soon as one button is visible again.
  myToolBar->setVisible(hasVisibleButton(myToolBar));
  postLayoutHint();
}

void OvQVideoControls::handleShowControlsToggled(bool isShown)
{
  if (myControlsContainer == nullptr)
  {
    ovqAssertFailed("myControlsContainer != NULL", __FILE__, __LINE__);
    return;
  }
  // Returning when the state already fits stops the loop between button and container, and makes
  // controlsVisibleChanged() tell of real changes only.
  if (myControlsContainer->isVisibleTo(myControlsContainer->parentWidget()) == isShown)
    return;
  myControlsContainer->setVisible(isShown);
  emit controlsVisibleChanged(myCameraName, isShown);
}

void OvQVideoControls::handlePointToggled(bool isOn)
{
  if (myMousePointHandler == nullptr)
  {
    ovqAssertFailed("myMousePointHandler != NULL", __FILE__, __LINE__);
    return;
  }
  if (myMousePointHandler->isEnabled() == isOn)
    return;
  // The plain-click handler and the point cursor are switched together, so the cursor shows
  // whether a click will point the camera. The Ctrl+click handler is not touched and works in
  // either state.
  myMousePointHandler->setEnabled(isOn);
  if (myModeFilter != nullptr)
    myModeFilter->setPointCursorOn(isOn);
}
