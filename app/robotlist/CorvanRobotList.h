#ifndef CORVANROBOTLIST_H
#define CORVANROBOTLIST_H

#include "CorvanRobotItemList.h"
#include "OvQHasModifiableRobotId.h"
#include "OvQSystemEventFunctorImpl.h"
#include "OvQTable.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <map>

class CorvanRobotListItem;
class OvQActionsRobot;
class OvQContextMenuEventFilter;
class OvQKeyRepeats;
class OvQMapView;
class OvQPopupMenu;
class OvQRobotKeyDriveController;
class QAction;
class QMenu;
class QTimer;

/// The robots pane's list of connected robots: a one-column table whose
/// every row holds one robot's CorvanRobotListItem, in the order of the
/// robots' names. The current robot's row is highlighted; choosing another
/// row makes that robot current for the whole program (after the selection
/// has been painted, under a busy cursor).
///
/// A row comes when a robot's toolkit reports itself initialized (never for a
/// central server) and goes when the toolkit shuts down; when the current
/// robot goes, the robot now in its row, else the one above, becomes
/// current. Two timers drive the items: every 100 ms the items in view read
/// their data (the items follow no data notices of their own for their
/// texts; an item out of view reads it as it comes into view, before it is
/// painted), and every 800 ms all take one step of their orange attention
/// blinking, in one phase.
///
/// Keys typed into the list are emitted (keyPressed, keyReleased) to the
/// list's key drive controller, which drives the current robot with the
/// robot-control modifier (Ctrl by default); Ctrl with any key never moves
/// the selection, nor do the repeats of a key pressed with Ctrl while it
/// stays down, whatever modifiers they carry. The list records whether the last key event it passed on
/// was an automatic repeat (isKeyAutoRepeat(); marked, or known by its
/// timestamp, OvQKeyRepeats), so that a held key drives from it as from any
/// widget: its repeated releases are no releases. An unmarked release is
/// passed on once it is known to be real or a repeat. A
/// right click on a robot opens the menu: "Find on map", the robot commands
/// of the robot action set, the patrol and go-to submenus, and "Show",
/// which chooses the items' display fields (CorvanRobotListMenus.cpp). A double click centres the map on the robot.
///
/// The robots pane makes it with the field names it saved and hands it the
/// robot action set once. GUI thread only.
class CorvanRobotList : public OvQTable, public OvQHasModifiableRobotId, public OvQSystemEventFunctorImpl
{
  Q_OBJECT

public:
  using QObject::connect;

  /// The emit-signal id of the posted change of the current robot, chosen by
  /// the operator.
  static constexpr int EMIT_SET_CURRENT_ROBOT = 84965;
  /// The same, chosen by the program (after the current robot's loss, or a
  /// robot without a row made current): it cuts held input (OvQInputCut).
  static constexpr int EMIT_PROGRAM_SET_CURRENT_ROBOT = 84966;
  /// Submenus with more routes or goals than this show a scrolling list.
  static constexpr int MAX_MENU_ENTRIES = 30;
  /// The height in pixels "Find on map" zooms a smaller robot up to.
  static constexpr int FIND_ROBOT_MIN_PIXELS = 22;
  static constexpr int FLASH_INTERVAL_MS = 800;
  static constexpr int REFRESH_INTERVAL_MS = 100;

  /// fieldNames: the names of the shown fields ("Status", "Mode", "Icons",
  /// "Details"), compared exactly.
  CorvanRobotList(const QStringList &fieldNames, QWidget *parent = nullptr, const char *name = nullptr);
  ~CorvanRobotList() override;

  int robotId() const override;
  /// The names of the shown fields in bit order, for the creator to save.
  virtual QStringList getDisplayFieldNames() const;
  /// Completes the menu with the set's robot commands and the patrol, go-to
  /// and "Show" submenus; once, with a set.
  virtual void setRobotActions(OvQActionsRobot *robotActions);

  /// The row of the robot; -1 when it has none.
  int findRow(int robotId) const;
  /// The robot of the row; 0 for a row out of range.
  int robotIdAt(int row) const;
  /// The item of the row; null out of range.
  CorvanRobotListItem *itemAt(int row) const;
  /// The shown fields (CorvanRobotListItem's field bits).
  int displayFields() const { return myDisplayFields; }

  // The menus and the key drive controller, for their owner and for tests.
  OvQPopupMenu *popupMenu() const { return myPopup; }
  OvQPopupMenu *showPopupMenu() const { return myShowPopup; }
  OvQPopupMenu *patrolLoopPopup() const { return myPatrolLoopPopup; }
  OvQPopupMenu *patrolOncePopup() const { return myPatrolOncePopup; }
  OvQPopupMenu *goToPopup() const { return myGoToPopup; }
  /// The menu entry of an id; null when there is none.
  QAction *popupAction(int id) const;
  int findOnMapId() const { return myFindOnMapId; }
  int patrolLoopId() const { return myPatrolLoopId; }
  int patrolOnceId() const { return myPatrolOnceId; }
  int goToId() const { return myGoToId; }
  /// The "Show" entry of a field bit; null for another value.
  QAction *showFieldAction(int field) const;
  OvQRobotKeyDriveController *keyDriveController() const { return myKeyDriveController; }
  /// Whether the last key event the list passed on was an automatic repeat.
  bool isKeyAutoRepeat() override;
  /// The modifiers of the real press behind the last key event it passed on.
  int keyPressState() override;

public slots:
  void setRobotId(int robotId) override;
  /// An item's height changed: its row is fitted to it again.
  virtual void robotRowHeightChanged(int robotId);
  virtual void handleRobotToolkitShutdown(int robotId, const QString &robotName);
  virtual void handleCurrentChanged(int row, int column);
  virtual void handleRobotToolkitInitialized(int robotId, const QString &robotName);
  /// One step of the items' blinking.
  virtual void handleTimeout();
  /// Every item reads its data.
  virtual void handleRefreshTimeout();
  virtual void handleDoubleClicked(int row, int column, int button, const QPoint &position);
  virtual void handlePopupActivated(int id);
  virtual void handleShowFieldActivated(int id);
  virtual void handlePatrolLoopPopupAboutToShow();
  virtual void handlePatrolLoopPopupActivated(int id);
  virtual void handlePatrolLoopPopupActivated(const QString &routeName);
  virtual void handlePatrolOncePopupAboutToShow();
  virtual void handlePatrolOncePopupActivated(int id);
  virtual void handlePatrolOncePopupActivated(const QString &routeName);
  virtual void handleGoToPopupAboutToShow();
  virtual void handleGoToPopupActivated(int id);
  virtual void handleGoToPopupActivated(const QString &goalName);
  virtual void handleCommandEnabledChanged(int robotId, int commandId, bool isEnabled);

signals:
  void keyPressed(const QString &text, int state, int key);
  void keyReleased(const QString &text, int state, int key);
  void focusChanged(bool hasFocus);

protected:
  /// A submenu's two slots: one for an entry's id, one for a name chosen in
  /// a list box.
  typedef void (CorvanRobotList::*IdSlot)(int);
  typedef void (CorvanRobotList::*TextSlot)(const QString &);

  /// Fills a patrol submenu with the robot's routes.
  virtual void fillRoutePopup(OvQPopupMenu *popup, IdSlot idSlot, TextSlot textSlot);
  /// Centres the map on the robot; with zoom it also zooms in until the
  /// robot is FIND_ROBOT_MIN_PIXELS tall. A beep when there is no map view.
  virtual void findRobotOnMap(int robotId, bool isZooming);
  /// The map pane's view; null without a main window or map pane.
  virtual OvQMapView *findMapView();

  void setDisplayFieldNames(const QStringList &names, bool isApplying);
  void addRobot(int robotId, bool isInsertingNow);
  void relayoutRows();
  void applyDisplayFields();
  void updateShowPopup();
  void updatePatrolPopups();
  void updateGoToPopup();

  void customEvent(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  /// Nothing: dragging with a button held never extends the selection.
  void mouseMoveEvent(QMouseEvent *event) override;
  /// The items that come into view read their data before they are painted.
  void scrollContentsBy(int dx, int dy) override;
  void updateEditorGeometries() override;
  /// False: nothing in the list is edited. (The view would otherwise take a
  /// click on an item for the start of an edit, give the item the focus and
  /// leave the selection where it was.)
  bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
  /// Whether the key event goes to the table's own handling.
  static bool isTableKey(const QKeyEvent *event);
  /// A menu entry with an id of this list's numbering.
  QAction *addPopupEntry(QMenu *menu, const QString &text);
  /// Inserts a submenu into the menu, with an id.
  int addSubmenu(OvQPopupMenu *submenu, const QString &text);
  /// Fills a submenu with names: entries, or one list box for many.
  void fillNamePopup(OvQPopupMenu *popup, QStringList names, IdSlot idSlot, TextSlot textSlot);
  /// The name of a submenu entry; null when the id is not one of its.
  QString popupEntryName(OvQPopupMenu *popup, int id) const;
  /// Sends a submenu's command to the followed robot.
  void sendNameCommand(int commandId, const QString &name, const char *failure, bool isPatrolOnce);
  /// Whether the followed robot has routes.
  bool hasRoutes() const;
  /// The fitted height of the row of an item.
  static int rowHeightFor(const CorvanRobotListItem *item);
  /// Every item in the viewport reads its data. While the list is not shown
  /// every item does when isRefreshingHidden, none otherwise.
  void refreshItemsInView(bool isRefreshingHidden);

  int myRobotId;
  QPointer<OvQActionsRobot> myRobotActionsPtr;
  CorvanRobotItemList myItemList;
  bool myIsUpdating;
  /// Set while the program, not the operator, selects a row.
  bool myIsProgramChoosing = false;
  QTimer *myFlashTimer;
  QTimer *myRefreshTimer;
  bool myFlashPhase;
  OvQPopupMenu *myPopup;
  int myFindOnMapId;
  OvQContextMenuEventFilter *myContextMenuFilter;
  OvQPopupMenu *myShowPopup;
  std::map<int, int> myShowPopupIdToFieldMap;
  std::map<int, QString> myFieldToNameMap;
  OvQPopupMenu *myPatrolLoopPopup;
  OvQPopupMenu *myPatrolOncePopup;
  OvQPopupMenu *myGoToPopup;
  int myPatrolLoopId;
  int myPatrolOnceId;
  int myGoToId;
  int myDisplayFields;
  OvQRobotKeyDriveController *myKeyDriveController; // owned
  /// Tells the key events' repeat pairs apart and passes them on (child).
  OvQKeyRepeats *myKeyRepeats;
  /// The next menu entry id.
  int myNextMenuId;
  /// Every menu entry by id (the entries are owned by their menus).
  std::map<int, QPointer<QAction>> myMenuEntries;
};

#endif // CORVANROBOTLIST_H
