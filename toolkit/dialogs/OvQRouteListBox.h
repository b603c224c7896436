#ifndef OVQROUTELISTBOX_H
#define OVQROUTELISTBOX_H

#include "OvQHBox.h"

#include <QPointer>
#include <QString>

class OvQLabel;
class OvQListBox;
class OvQRouteData;
class OvQRouteListData;
class QFocusEvent;

/// The routes of one route list by name, sorted, optionally under a title
/// and optionally after an entry "< All >" that stands for all routes; the
/// owner reads or sets the current route.
///
/// The box follows the list: empty and disabled until the list reports
/// initialized() (at once when it already is), rebuilt on every
/// dataChanged() (the current item is not kept, but "< All >" becomes
/// current when it is shown and nothing else is), emptied and disabled when
/// the list is destroyed, which is then never read again. Setting another
/// list drops every connection from the one before.
///
/// A route named as the "< All >" entry cannot be told from it: it counts
/// as all routes.
///
/// The application's route list box derives from it and adds its own
/// operations after these. Route names come from a map file or a robot
/// server and are shown as plain text, the title too. GUI thread only; the
/// routes are copied out of the list under its lock.
class OvQRouteListBox : public OvQVBox
{
  Q_OBJECT

public:
  /// The list is not owned; it may be null.
  explicit OvQRouteListBox(OvQRouteListData *routeList, QWidget *parent = nullptr, const char *name = nullptr,
                           Qt::WindowFlags flags = Qt::WindowFlags(), bool isShowingAll = false);
  /// The same, with a title label above the list (none for a null title).
  OvQRouteListBox(const QString &title, OvQRouteListData *routeList, QWidget *parent = nullptr,
                  const char *name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(),
                  bool isShowingAll = false);
  ~OvQRouteListBox() override;

  /// The list shown; null when none is set or it was destroyed.
  virtual OvQRouteListData *routeListData();
  /// The route of the current item; null without a current item or list, and
  /// for the "< All >" entry.
  virtual OvQRouteData *currentRoute();
  /// Whether the current item reads "< All >".
  virtual bool isAllSelected();
  virtual bool isShowingAll();
  virtual OvQListBox *listBox();
  /// Null until a title is set.
  virtual OvQLabel *titleLabel();
  /// Shows the title; a box without a title label gets one, below the list.
  virtual void setTitle(const QString &title);
  /// Follows the list (null: none): filled at once when it is initialized,
  /// else emptied and disabled until it is.
  virtual void setData(OvQRouteListData *routeList);
  /// Makes current the item named as the route, in any letter case; a null
  /// route selects "< All >" when it is shown, else no item. False only when
  /// a route is given and not listed; the current item then stays.
  virtual bool setCurrentRoute(OvQRouteData *route);
  /// Puts the "< All >" entry at the top (current when nothing is) or takes
  /// it away.
  virtual void setShowingAll(bool on);

public slots:
  /// Enables the box, follows the list's changes, fills the box and emits
  /// initialized().
  virtual void handleInitialized();
  /// Rebuilds the items from the list.
  virtual void handleDataChanged();
  /// The list is going away: forgets it, empties and disables the box.
  virtual void handleDataDestroyed();
  virtual void clear();

signals:
  void initialized();

protected:
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

  /// Builds the widgets and follows the list.
  void createWidgets(OvQRouteListData *routeList);
  /// Stores the list and connects its initialized() and destroyed(); whether
  /// it is initialized already.
  bool followRouteList(OvQRouteListData *routeList);
  /// Drops every connection from the followed list to the box.
  void disconnectRouteList();
  /// Inserts the "< All >" entry at the top, current when nothing is.
  void insertAllEntry();

  QPointer<OvQRouteListData> myRouteListData; // not owned
  /// A list was set and has not been destroyed since (the guarded pointer is
  /// already null when the list was deleted outright).
  bool myIsFollowingList;
  QString myTitle;
  bool myIsShowingAll;
  QString myAllText;
  OvQLabel *myTitleLabel; // child of the box, once there is a title
  OvQListBox *myListBox;  // child of the box
};

#endif // OVQROUTELISTBOX_H
