#ifndef CORVANMENUVIEW_H
#define CORVANMENUVIEW_H

#include "CorvanMainPopupMenu.h"

#include <QHash>
#include <QList>
#include <QPointer>

class CorvanMainSplitterPane;
class OvQActionsView;
class QAction;
class QMenu;

/// The main window's "&View" menu: one check entry per pane of the window
/// (showing or hiding it), "&Details" and, when the robot has custom details,
/// "&Custom Details" for the map pane's tables, "&Toolbar Labels", and the
/// "&Units" submenu of coordinate display units. Qt's tool-bar menu is added
/// as "Toolbars", directly before "&Units", on the menu's first opening.
///
///   CorvanMenuView *viewMenu = new CorvanMenuView(viewActions, mainWindow);
///   viewMenu->setPaneChecked(CorvanMainWindow::AUDIO_VIDEO_PANE, false); // the window hid it
///
/// Entries are made once, by the constructor; the menu does not follow the
/// current robot. Each entry has an item id (getPane(), setPaneVisible() and
/// the other slots take it); the pane entries come first. The check marks
/// are the main-window preferences' switches: choosing a pane entry stores
/// the new state there (or only announces it, for a pane that has nothing to
/// show), and the window follows. Exactly one checked pane entry is always
/// disabled, so the last visible pane cannot be hidden.
///
/// The window and the view action set are not owned; the entries' actions,
/// the "&Units" submenu and the tool-bar menu are children of the menu.
/// GUI thread only.
class CorvanMenuView : public CorvanMainPopupMenu
{
  Q_OBJECT

public:
  /// Without a window, its preferences or the view actions the menu stays
  /// empty (reported).
  CorvanMenuView(OvQActionsView *viewActions, CorvanMainWindow *mainWindow, const char *name = nullptr);
  ~CorvanMenuView() override;

  /// Sets the check mark of every pane entry of the pane id, storing
  /// nothing; for the window when it hides a pane by itself.
  virtual void setPaneChecked(int paneId, bool isChecked);

public slots:
  /// The pane entry of the id was chosen: toggles its check mark and shows or
  /// hides the pane through the preferences.
  virtual void setPaneVisible(int itemId);
  /// The "&Details" and "&Custom Details" entries: toggle the check mark and
  /// store it in the preferences.
  virtual void setDetailsVisible(int itemId);
  virtual void setCustomDetailsVisible(int itemId);
  /// On the first opening only: adds "Toolbars" before "&Units".
  virtual void handleAboutToShow();

public:
  /// Remembers the pane of a pane entry.
  virtual void addPaneItem(int itemId, CorvanMainSplitterPane *pane);
  /// The pane of the entry; null for an id that is not a pane entry.
  virtual CorvanMainSplitterPane *getPane(int itemId) const;
  /// Enables the pane entries, but the one checked when it is the only one.
  virtual void updatePaneItemsEnabled();

  /// The entry's action; null for an unknown id.
  QAction *itemAction(int itemId) const;
  /// The pane entries' ids, in menu order.
  QList<int> paneItemIds() const { return myPaneItemIds; }
  int paneItemCount() const { return myPaneItemCount; }
  /// -1 for an entry not made (yet).
  int detailsItemId() const { return myDetailsItemId; }
  int customDetailsItemId() const { return myCustomDetailsItemId; }
  int unitsItemId() const { return myUnitsItemId; }
  int toolBarsItemId() const { return myToolBarsItemId; }
  /// Qt's tool-bar menu, null until the first opening found one.
  QMenu *toolBarMenu() const { return myToolBarMenu; }

protected:
  /// Gives the action (already added to the menu) the next item id.
  int registerItem(QAction *action);
  /// A check entry whose choice reaches the slot with the entry's id (the
  /// slot toggles the mark itself).
  int addCheckItem(const QString &text, bool isChecked, void (CorvanMenuView::*slot)(int));
  /// Toggles the entry's check mark; the new state.
  bool toggleItem(int itemId);

  QHash<int, QPointer<CorvanMainSplitterPane>> myPanes; // item id to pane, not owned
  int myPaneItemCount = 0;
  int myDetailsItemId = -1;
  int myCustomDetailsItemId = -1;
  int myUnitsItemId = -1;
  int myToolBarsItemId = -1;
  QPointer<QMenu> myToolBarMenu; // a child

private:
  QHash<int, QAction *> myItems; // children
  QList<int> myPaneItemIds;
  int myNextItemId = 0;
};

#endif // CORVANMENUVIEW_H
