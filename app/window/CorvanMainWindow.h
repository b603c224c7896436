#ifndef CORVANMAINWINDOW_H
#define CORVANMAINWINDOW_H

#include "OvQHasModifiableRobotId.h"
#include "OvQMappingStatusData.h"
#include "OvQRobotData.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class CorvanLocationPrefsDialog;
class CorvanMainPopupMenu;
class CorvanMainSplitterPane;
class CorvanMainWindowUserPrefs;
class CorvanMotorsStatusDialog;
class CorvanMultiRobotUserPrefs;
class CorvanRobotDockingStatusDialog;
class CorvanRobotLostStatusDialog;
class CorvanRobotMessages;
class OvQActionSet;
class OvQCustomizeToolBarDialog;
class OvQImageUserPrefs;
class OvQHBox;
class OvQMapData;
class OvQRobotBox;
class OvQRobotToolkit;
class OvQToolBar;
class OvQToolBarRobotCommand;
class OvQVBox;
class QCloseEvent;
class QEvent;
class QHideEvent;
class QMenu;
class QShowEvent;
class QSplitter;
class QTimer;
class QToolBar;

/// The program's one main window: a header of robot boxes above a horizontal
/// splitter of up to five panes, showing the current robot of the
/// environment.
///
/// The start-up makes it with getIt() once the first robot is connected (the
/// window is built for that robot), makes a robot current and shows it. From
/// then on the window is a robot-id listener of the environment: setRobotId()
/// moves the caption, the header, the robot's server messages and the
/// screenshot requests to the new robot and follows the arrival of its map
/// ("Loading map..." in the status bar until the map data is initialized).
/// The panes follow the current robot themselves.
///
/// Layout: the pane order comes from the preferences' paneLayout; each pane's
/// width and visibility live in the preferences, the dock layout in the file
/// the preferences name. saveState() writes all of it, at the application's
/// quit and when a pane is hidden from the full layout. Hiding or showing a
/// pane goes through the preferences' setPaneVisible(), which the window
/// follows.
///
/// A lost connection is posted to the window as an event and handled from
/// the event loop: a directly connected robot gets a critical box offering
/// to reconnect or quit (the operator may make the choice for good), a robot
/// behind a central server gets a message whose button shuts it down and
/// reconnects it when the server still lists it.
///
/// Robot messages (one non-modal box per robot and kind, waiting while their
/// robot is not shown) are kept by CorvanRobotMessages, which the window owns
/// and forwards its message slots to; messagePending(int) is relayed.
///
/// Panes, menus and dialogs reach the window through getIt(), which answers
/// null only while the window is being built. GUI thread only.
class CorvanMainWindow : public QMainWindow, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// The panes by id: the index of a pane everywhere, in the preferences too.
  enum PaneId
  {
    ROBOTS_PANE = 0,
    ROUTE_SCHEDULE_PANE = 1,
    AUDIO_VIDEO_PANE = 2,
    MAP_PANE = 3,
    DELIVERY_PANE = 4
  };
  static constexpr int PANE_COUNT = 5;

  /// Bits of the preferences' paneLayout. Without either the audio/video
  /// pane comes first (reported); MAP_CENTERED wins over CAMERA_CENTERED.
  enum PaneLayout
  {
    CAMERA_CENTERED = 1,
    MAP_CENTERED = 2
  };

  /// Action sets by index (getActionSet()).
  enum ActionSetIndex
  {
    JOYSTICK_ACTIONS = 0,
    ROBOT_ACTIONS = 1,
    ROBOT_SERVER_ACTIONS = 2,
    ROBOT_TOOLS_ACTIONS = 3,
    CAMERA_ACTIONS = 4,
    MAP_ACTIONS = 5,
    VIEW_ACTIONS = 6
  };
  static constexpr int ACTION_SET_COUNT = 7;

  /// The menus of the menu bar by index (getMenu()), in menu-bar order.
  enum MenuIndex
  {
    ROBOT_MENU = 0,
    CAMERA_MENU = 1,
    MAP_MENU = 2,
    VIEW_MENU = 3,
    TOOLS_MENU = 4,
    HELP_MENU = 5
  };
  static constexpr int MENU_COUNT = 6;

  /// The dockable tool bars by index (getToolBar()); the two palettes float.
  enum ToolBarIndex
  {
    ROBOT_TOOLBAR = 0,
    ROBOT_DRIVE_PALETTE = 1,
    MAP_TOOLBAR = 2,
    MAP_PAN_PALETTE = 3,
    ROBOT_TOOLS_TOOLBAR = 4
  };
  static constexpr int TOOLBAR_COUNT = 5;

  /// The status-bar indicators by index (getStatusIndicator()), in
  /// status-bar order.
  enum StatusIndicatorIndex
  {
    IDLE_PROCESSING_STATUS = 0,
    SAFE_DRIVE_STATUS = 1,
    MAPPING_STATUS = 2,
    SCHEDULER_STATE_STATUS = 3,
    TEMPERATURE_STATUS = 4,
    VOLTAGE_STATUS = 5,
    COMM_STATUS = 6,
    JOYSTICK_STATUS = 7,
    ARROW_KEYS_STATUS = 8
  };
  static constexpr int STATUS_INDICATOR_COUNT = 9;

  /// Emit-signal id of the connection-lost notice the window posts itself;
  /// its first parameter is the robot id.
  static constexpr int EMIT_ROBOT_CONNECTION_LOST = 79945;

  /// Status-bar time limits, in ms.
  static constexpr int INITIALIZING_MSECS = 5000;
  static constexpr int STARTING_CAMERA_MSECS = 1000;
  /// From the first show to the message timer, in ms.
  static constexpr int MESSAGE_TIMER_MSECS = 100;
  /// Narrowest a pane is shown, and narrowest the map pane is laid out.
  static constexpr int MIN_PANE_WIDTH = 50;
  /// The width the map pane's default width is taken from.
  static constexpr int DEFAULT_LAYOUT_WIDTH = 1000;
  /// The audio/video pane's default width.
  static constexpr int DEFAULT_AUDIO_VIDEO_WIDTH = 200;
  /// Room left around the window when the screen is smaller than the stored
  /// size.
  static constexpr int SCREEN_MARGIN = 10;
  /// Where placeDialog() puts a dialog, from the window's corner.
  static constexpr int DIALOG_OFFSET = 100;

  /// Makes the routes and schedule, audio/video or delivery pane for the
  /// position's parent, in place of the window's own; null for none. Tests
  /// lay out stand-ins with it.
  using PaneMaker =
      std::function<CorvanMainSplitterPane *(int paneId, int robotId, CorvanMainWindowUserPrefs *prefs, QWidget *parent)>;
  /// For windows made from now on; an empty maker (the default) leaves the
  /// window to make its own panes.
  static void setPaneMaker(const PaneMaker &maker);

  /// The window; made for the robot id by the first call, never deleted
  /// before the program ends. A call made while the window is being built
  /// prints a line and answers null.
  static CorvanMainWindow *getIt(int robotId = 0);
  /// The window when it exists and is built; null otherwise. Never makes
  /// one and never prints.
  static CorvanMainWindow *findIt();
  /// Moves a dialog that pops up for a robot to its place beside the
  /// window (DIALOG_OFFSET from the window's corner); nothing without a
  /// window.
  static void placeDialog(QWidget *dialog);

  /// A top-level window for the robot; init() builds it here.
  explicit CorvanMainWindow(int robotId);
  ~CorvanMainWindow() override;

  /// The robot the window shows.
  int robotId() const override;
  /// The main-window preferences the environment holds; when it holds none,
  /// new ones (read at once, children of the window) handed to it.
  virtual CorvanMainWindowUserPrefs *userPrefs();
  /// Made on first use, read at once, children of the window.
  virtual CorvanMultiRobotUserPrefs *multiRobotPrefs();
  virtual OvQImageUserPrefs *imagePrefs();

  /// PANE_COUNT.
  virtual int paneCount() const;
  /// Panes the window made for its robot, and how many of them are shown.
  virtual int availablePaneCount() const;
  virtual int visiblePaneCount() const;
  /// The pane of the id; null for a pane not made (or an id out of range).
  virtual CorvanMainSplitterPane *getPane(int paneId) const;
  /// The action set of the index; null for a set not made (or an index out
  /// of range).
  virtual OvQActionSet *getActionSet(int index) const;
  /// The menu of the index; null for a menu not made (the Camera menu of a
  /// robot without cameras) or an index out of range.
  CorvanMainPopupMenu *getMenu(int index) const;
  /// The tool bar of the index; null for a bar not made or removed for
  /// having no button to show.
  OvQToolBar *getToolBar(int index) const;
  /// The custom command tool bar; null for a robot without custom commands.
  OvQToolBarRobotCommand *commandToolBar() const { return myCommandToolBar; }
  /// The status-bar indicator of the index; null for one the robot does not
  /// offer.
  QWidget *getStatusIndicator(int index) const;
  /// Qt's tool bar menu, with "Customize..." at its end.
  QMenu *createPopupMenu() override;
  /// The tool bar customization dialog; null until customize() first runs.
  OvQCustomizeToolBarDialog *customizeDialog() const { return myCustomizeDialog; }
  /// The status dialogs and the Computer ID prompt; null until made.
  CorvanMotorsStatusDialog *motorsStatusDialog() const { return myMotorsDialog; }
  CorvanRobotLostStatusDialog *robotLostDialog() const { return myRobotLostDialog; }
  CorvanRobotDockingStatusDialog *dockingStatusDialog() const { return myDockingDialog; }
  CorvanLocationPrefsDialog *locationPrefsDialog() const { return myLocationPrefsDialog; }

  /// The pane ids from left to right.
  QList<int> paneOrder() const;
  /// The main splitter; the header above it.
  QSplitter *splitter() const { return mySplitter; }
  QWidget *header() const;
  /// The robot boxes of the header, status box first.
  QList<OvQRobotBox *> robotBoxes() const;
  /// The message registry; owned.
  CorvanRobotMessages *robotMessages() const { return myMessages; }

  virtual bool isAcceptMapScreenshots() const;
  virtual void setAcceptMapScreenshots(bool isAccept);

  /// Tool buttons with text labels, and large icons (the preferences'
  /// tool-bar switches).
  bool usesTextLabel() const;
  void setUsesTextLabel(bool isUsed);
  bool usesBigPixmaps() const;
  void setUsesBigPixmaps(bool isUsed);

  /// The robot that a start-up without a choice would make current: the
  /// first initialized and connected robot that is not a central server,
  /// else the first connected one; 0 when none is.
  virtual int findDefaultRobotId();
  /// "Robot %1 has been disconnected." and its forms for an empty name and
  /// for a central server.
  virtual QString getDisconnectedText(const QString &robotName, bool isServer);
  /// The name of the robot's toolkit; empty without one.
  virtual QString getRobotName(int robotId);
  /// A robot (its server text) that lost its connection while the splash
  /// was still connecting the others: connected again as a robot lost later
  /// is when the operator chose to always reconnect, else left gone (the
  /// splash and the status bar named it).
  virtual void reconnectLostAtStartup(const QString &robotName, bool hasPassword);

public slots:
  /// Shows another robot (the environment's current robot).
  void setRobotId(int robotId) override;
  /// Writes the window's geometry, pane widths, the panes' own layout, the
  /// preferences and the dock layout.
  virtual void saveState();
  /// Leaves the program by its one quit path (CorvanQuit): every editor with
  /// unsaved work is asked first, and a quit the operator cancels changes
  /// nothing; once confirmed, every other window goes and this one closes,
  /// which lets the robots go and ends the program. Robot > Quit and a
  /// close of the window that has editors to ask come here.
  virtual void quit();

  // Robot messages: forwarded to the registry.
  virtual void showEmptyMapMessage(int robotId);
  virtual void showMappingMessage(int robotId, OvQMappingStatusData::MappingStatus status);
  virtual void showLowVoltageMessage(int robotId, OvQRobotData::VoltageType voltageType, double level);
  virtual void showHighTemperatureMessage(int robotId, int shutdownTemp);
  virtual void showShutdownTemperatureMessage(int robotId, int temperature);
  virtual void showAudioErrorMessage(int robotId);
  virtual void showLocationErrorMessage(int robotId, const QString &goalName);
  virtual void showServerOnlyMessage(int robotId);
  virtual void showNewFeaturesMessage(int robotId);
  /// Its "&Quit" closes the window, and with it the program.
  virtual void showInsufficientResourcesMessage();
  virtual void showLogFileErrorMessage();
  virtual void showSchedulerPausedMessage(int robotId);
  virtual void hideSchedulerPausedMessage(int robotId);
  virtual bool isMessagePending(int robotId);
  virtual bool isMessageVisible(int robotId);
  virtual void showAllMessageBoxes(int robotId);
  virtual void hideAllMessageBoxes(int robotId);

  /// The drive and map-pan palettes follow their actions; nothing while
  /// there are none.
  virtual void handleDriveToggled(bool isOn);
  virtual void handlePanToggled(bool isOn);
  /// Shows the tool bar customization dialog, made on first use, for the
  /// docked tool bars that exist (the palettes have no entries to list),
  /// with the options for text labels and large icons.
  virtual void customize();

  /// The toolkit's mapDataLoaded(): a new map (not a reload) is followed
  /// until its data is initialized.
  virtual void handleMapDataLoaded(const QString &mapId, bool isReload);
  /// The map data of the window's robot is in.
  virtual void handleMapDataInit();
  /// Clears the status bar's message.
  virtual void handleRouteListInitialized();
  /// A lost connection is posted to the window; a new one is watched until
  /// its toolkit is initialized.
  virtual void handleRobotConnectionChanged(int robotId, bool isConnected);
  /// A toolkit's initialized(): it becomes current when no robot is.
  virtual void handleToolkitInitialized();
  /// Hides and deletes the messages of the robot.
  virtual void handleRobotToolkitShutdown(int robotId, const QString &robotName);
  /// The preferences' paneVisibleChanged(): shows or hides the pane.
  virtual void handlePaneVisibleChanged(int paneId, bool isVisible);
  /// Runs once, MESSAGE_TIMER_MSECS after the first show: shows what waited
  /// while the window was hidden.
  virtual void handleMessageTimeout();
  /// Focus to the first shown of the robots, delivery, routes and map panes.
  virtual void setInitialFocus();
  /// The button of a sub-robot's lost-connection message: shuts the robot
  /// down, and (second form) connects it again when its central server still
  /// lists it.
  virtual void handleSubRobotShutdownButtonClicked(int button);
  virtual void handleSubRobotShutdownButtonClickedAndReconnect(int button);
  /// The routes pane's itemsOverdue(bool,bool).
  virtual void handleItemsOverdue(bool isOverdue, bool isClicked);
  /// A robot server's request for a picture of the map; served only while
  /// the window accepts screenshot requests.
  virtual void handleScreenshotRequested(const QString &filePath);

public:
  /// Whether the widget belongs to this window or to one of its tool bars,
  /// docked or floating (the palettes float always).
  bool isWindowWidget(const QWidget *widget) const;

signals:
  /// Emitted at the start of every show.
  void aboutToShow();
  /// A message of the robot waits to be shown.
  void messagePending(int robotId);

protected:
  /// Esc stops the current robot and Shift-Esc every robot, wherever the
  /// key goes in the window or its tool bars, docked or floating; the key
  /// is always taken.
  bool eventFilter(QObject *watched, QEvent *event) override;
  void customEvent(QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  /// Keeps the bars as the operator left them (see keepToolBarStates()).
  void hideEvent(QHideEvent *event) override;
  /// A close the quit has not confirmed yet goes to quit(): at once when no
  /// editor has anything to ask, else from the event loop (a close waits
  /// for nothing: a second one meanwhile would be taken as done), and not
  /// at all while a quit is asking. A confirmed close keeps the bars as the
  /// operator left them, hides every other window, then shuts every robot
  /// and the base runtime down; the window then closes.
  void closeEvent(QCloseEvent *event) override;

  virtual void doSubRobotShutdown(QObject *senderObj, int button, bool isReconnect);
  virtual void startMessageTimer();
  virtual void handleRobotConnectionLost(int robotId);
  /// Offers the robot again through the robot-server actions (the login
  /// dialog, connecting at once without a password).
  virtual void reconnectRobot(const QString &robotName, bool hasPassword);
  virtual void showSubRobotShutdownMessage(int robotId, const QString &text, const char *slot);

  // Status dialogs of the robot; made once each, after the first show.
  void createMotorsStatusDialog();
  void createRobotLostDialog();
  void createDockingStatusDialog();
  /// The one-time Computer ID prompt.
  void checkLocationPrefs();

private:
  void init();
  /// The header row above the splitter; a child of the central box.
  OvQHBox *createHeader(int robotId, CorvanMainWindowUserPrefs *prefs);
  void createSplitterPanes(int robotId);
  /// The pane of the id, made with the parent; null for a pane this window
  /// does not make.
  CorvanMainSplitterPane *createPane(int paneId, int robotId, QWidget *parent);
  void createActionsMenusToolBars(int robotId);
  /// The action sets to the panes; the panes the robot has nothing for
  /// start hidden.
  void connectPaneActions();
  void createStatusIndicators();
  void addStatusWhatsThis();
  /// Takes the palette out of the dock areas as a floating tool window,
  /// wide enough for its title.
  void makeFloatingPalette(OvQToolBar *palette);
  /// Moves the floating bar beside the window, clear of the other floating
  /// bars shown (CorvanFloatingPlacement).
  void placeFloatingBar(QToolBar *bar);
  /// At the window's first show: the palettes shown, and the floating bars
  /// the dock layout brought back over the window or off the screen, are
  /// placed beside the window.
  void placeFloatingBarsAtFirstShow();
  /// Whether the bar is the drive or the map-pan palette.
  bool isFloatingPalette(const OvQToolBar *bar) const;
  /// Shows the bars that were shown at the last save and that the restored
  /// dock layout left hidden.
  void showLostToolBars();
  /// Each tool bar's and palette's own state (visibility, hidden buttons).
  void saveToolBarStates();
  /// The window is going away, and its palettes go with it right after:
  /// the bars' states are written and the dock layout taken now, while they
  /// show as the operator left them, and a saveState() while the window
  /// stays hidden (the one at the application's quit) writes those. Once
  /// per hiding; showing the window again ends it.
  void keepToolBarStates();
  /// The Esc keys; Shift-Esc with isShift. Either also ends the map's
  /// modes armed to send the robot on the next click.
  void handleEscape(bool isShift);
  /// Shows the palette with the keyboard focus, or hides it; nothing
  /// without one.
  void showPalette(OvQToolBar *palette, bool isOn);
  /// The toolkit of robot initialized, the signal's sender or the toolkit
  /// found ready.
  void doToolkitInitialized(OvQRobotToolkit *toolkit);
  /// The widget of mySplitter that holds the pane (the pane, or the column
  /// of a vertical sub-splitter).
  QWidget *splitterChildOf(CorvanMainSplitterPane *pane) const;
  /// Closes the window once the quit is confirmed: the close does not ask
  /// again.
  void closeConfirmed();
  /// The critical box of a reconnection the window cannot offer.
  void showCannotReconnectMessage();
  /// Places a lost-connection box about to run over the one opened before
  /// it that is still up, down and to the right of it by more than its
  /// title bar, so that every box waiting shows; a box that would leave the
  /// screen starts again at its top left corner. The first box keeps the
  /// place a box takes over the window.
  void placeLostConnectionBox(QWidget *box);
  /// The dock layout file of the preferences, for reading or writing.
  QString dockLayoutFileName(bool isForWriting);

  int myRobotId;
  CorvanMainWindowUserPrefs *myUserPrefs = nullptr;     // not owned unless a child
  CorvanMultiRobotUserPrefs *myMultiRobotPrefs = nullptr; // a child
  OvQImageUserPrefs *myImagePrefs = nullptr;            // a child
  OvQVBox *myCentralBox = nullptr;
  OvQHBox *myHeader = nullptr;
  QList<QPointer<OvQRobotBox>> myRobotBoxes;
  QSplitter *mySplitter = nullptr;
  /// The vertical splitter that holds the routes and audio/video panes one
  /// above the other, when the start-up asked for it; null otherwise.
  QSplitter *mySubSplitter = nullptr;
  int myAvailablePaneCount = 0;
  int myVisiblePaneCount = 0;
  int myPaneOrder[PANE_COUNT] = {4, 4, 4, 4, 4};
  CorvanMainSplitterPane *myPanes[PANE_COUNT] = {};
  OvQActionSet *myActionSets[ACTION_SET_COUNT] = {};
  CorvanMainPopupMenu *myMenus[MENU_COUNT] = {};
  OvQToolBar *myToolBars[TOOLBAR_COUNT] = {};
  OvQToolBarRobotCommand *myCommandToolBar = nullptr;
  QWidget *myStatusIndicators[STATUS_INDICATOR_COUNT] = {};
  OvQCustomizeToolBarDialog *myCustomizeDialog = nullptr;
  CorvanMotorsStatusDialog *myMotorsDialog = nullptr;
  CorvanRobotLostStatusDialog *myRobotLostDialog = nullptr;
  CorvanRobotDockingStatusDialog *myDockingDialog = nullptr;
  CorvanLocationPrefsDialog *myLocationPrefsDialog = nullptr;
  QTimer *myMessageTimer = nullptr;
  CorvanRobotMessages *myMessages = nullptr; // a child
  /// The lost-connection boxes up, in the order they opened (each runs
  /// inside the one before); a box gone leaves a null entry.
  QList<QPointer<QWidget>> myLostConnectionBoxes;
  bool myIsFirstMapInit = true;
  bool myIsEmptyMapShown = false;
  bool myIsFirstShow = true;
  /// The floating bars placed beside the window; a palette shown again
  /// opens where it was (the operator may have moved it).
  QSet<QToolBar *> myPlacedBars;
  /// Set by keepToolBarStates() while the window stays hidden, with the
  /// dock layout it took.
  bool myIsToolBarStateKept = false;
  /// The quit was confirmed just before this window's close: the close does
  /// not ask again.
  bool myIsQuitConfirmed = false;
  QByteArray myKeptDockLayout;
  QPointer<OvQMapData> myMapData;
  bool myIsAcceptMapScreenshots = false;
  // Set when an Esc press began while a popup was open: the popup may close
  // on it before the press itself arrives, and the press is then its own.
  bool myIsEscForPopup = false;

  static CorvanMainWindow *ourInstance;
  static bool ourIsConstructing;
  static PaneMaker ourPaneMaker;
};

#endif // CORVANMAINWINDOW_H
