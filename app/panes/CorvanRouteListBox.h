#ifndef CORVANROUTELISTBOX_H
#define CORVANROUTELISTBOX_H

#include "OvQHasModifiableRobotId.h"
#include "OvQRouteListBox.h"

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>

class OvQPopupMenu;
class QAction;
class QListWidgetItem;

/// The upper list of the routes and goals box: the routes of the robot's
/// map as OvQRouteListBox lists them, with the route the robot patrols
/// marked by an icon (the loop icon while it patrols continuously) or, while
/// it drives to a single goal, the "< All >" entry marked; and a right-click
/// menu on each route with "Patrol (Once)", "Patrol (Loop)" and "Find on
/// map".
///
/// Two route lists meet here: the one attached with setData() (the map's
/// routes) supplies the items; the robot's own route list data (its
/// toolkit's getRouteListData()) supplies which route or goal is in
/// progress. At most one item carries an icon: a mark is put on by
/// replacing the item with an icon item of the same text and taken off by
/// putting a plain text item back, so order and texts never change, and
/// neither do the current item and the selection.
///
/// The context menu acts on the route it was opened on, by name: a route
/// whose item went away meanwhile beeps. GUI thread only; the route lists
/// and the commander are not owned.
class CorvanRouteListBox : public OvQRouteListBox, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// Ids of the context menu's entries.
  static constexpr int PATROL_ONCE_ID = 141;
  static constexpr int PATROL_LOOP_ID = 142;
  static constexpr int FIND_ON_MAP_ID = 144;
  /// The icon files, in the "corvan/" icon folder.
  static const char *const IN_PROGRESS_ICON;
  static const char *const LOOP_IN_PROGRESS_ICON;

  /// With a label above the list (an empty label shows none), inside the
  /// routes and goals box that owns it.
  CorvanRouteListBox(const QString &label, OvQRouteListData *routeList, int robotId, QWidget *owner,
                     const char *name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(),
                     bool isShowingAll = false);
  CorvanRouteListBox(OvQRouteListData *routeList, int robotId, QWidget *parent = nullptr,
                     const char *name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(),
                     bool isShowingAll = false);
  ~CorvanRouteListBox() override;

  CorvanRouteListBox(const CorvanRouteListBox &) = delete;
  CorvanRouteListBox &operator=(const CorvanRouteListBox &) = delete;

  int robotId() const override;
  /// Attaches the routes to list; the progress marks are taken off first
  /// and put on again from the robot's progress afterwards.
  void setData(OvQRouteListData *routeList) override;

  /// The index of the item carrying an icon; -1 for none.
  int inProgressIndex() const { return myInProgressIndex; }
  /// The context menu; null until the first right-click.
  OvQPopupMenu *popupMenu() const { return myPopupMenu; }
  /// The menu's entry of the id; null when the menu has none.
  QAction *popupAction(int id) const;
  bool isPatrolLoopAvailable() const { return myIsPatrolLoopAvailable; }
  QPixmap inProgressPixmap() const { return myInProgressPixmap; }
  QPixmap loopInProgressPixmap() const { return myLoopInProgressPixmap; }

public slots:
  /// Follows another robot's progress; the same robot changes nothing.
  void setRobotId(int robotId) override;
  virtual void setPatrolLoopAvailable(bool isAvailable);
  /// Marks the route of that name (any letter case); an empty name takes
  /// the mark off unless a goal is in progress. The index is not used.
  virtual void handleRouteInProgressChanged(const QString &routeName, int index);
  /// Marks the "< All >" entry while a goal is in progress (only when the
  /// entry is shown).
  virtual void handleGoalInProgressChanged(const QString &goalName);
  /// Builds and opens the menu for the item at the global point; nothing
  /// for no item, the "< All >" entry or a menu without entries.
  virtual void handleContextMenuRequested(QListWidgetItem *item, const QPoint &globalPos);
  virtual void handlePopupActivated(int id);
  /// Rebuilds the items as the base does, then marks them again.
  void handleDataChanged() override;

signals:
  void findRouteOnMap(const QString &routeName);

private slots:
  /// The inner list's context menu request, in its viewport's coordinates.
  void handleListContextMenu(const QPoint &pos);
  void handlePopupTriggered(QAction *action);

private:
  /// The steps both constructors share after the base.
  void init(int robotId);
  /// Loads both icons and enlarges them for large fonts.
  void loadPixmaps();
  /// Applies the progress state of the robot's route list.
  void applyProgress();
  /// Puts an item of the same text in the place of the one at the index:
  /// with the pixmap, or a plain text item for a null pixmap. The current
  /// item and the selection stay on that row.
  void replaceItem(int index, const QPixmap &pixmap);
  /// Moves the mark to the target index (-1: none) with the list's signals
  /// blocked; the current index before the move.
  int moveMark(int target, const QPixmap &pixmap);
  /// Whether the main window's commands may find things on the map now.
  static bool isFindOnMapEnabled();

  int myRobotId = 0;
  QPointer<OvQRouteListData> myRouteList;
  QPixmap myInProgressPixmap;
  QPixmap myLoopInProgressPixmap;
  int myInProgressIndex = -1;
  /// The marked item carries the loop icon.
  bool myIsLoopMarked = false;
  OvQPopupMenu *myPopupMenu = nullptr; // a child of the box
  /// The route the context menu was last opened on; null for none.
  QString myRouteOnPopup;
  bool myIsPatrolLoopAvailable = false;
};

#endif // CORVANROUTELISTBOX_H
