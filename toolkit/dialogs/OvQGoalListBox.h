#ifndef OVQGOALLISTBOX_H
#define OVQGOALLISTBOX_H

#include "OvQHBox.h"

#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QString>

class OvQGoalData;
class OvQGoalListContainer;
class OvQLabel;
class OvQListBox;

/// The names of the goals of one goal list container (the map data, or a
/// route), optionally under a title, each with the same icon, and the goal
/// the owner reads or sets as current.
///
/// The list is built when the container reports initialized() (at once when
/// it already is), not on its later changes: the map's goals sorted by name,
/// a route's in the route's order, the first one current. Until then, and
/// after the container is destroyed, the box is empty and disabled; a
/// destroyed container is forgotten and never read again. Setting another
/// container drops every connection from the one before, so neither its
/// initialization nor its end reaches the box any more.
///
/// setGoalsEnabled(false) gives only a look: the list keeps working, drawn in
/// the disabled colours, and still shows its selection.
///
/// Goal names come from a map file or a robot server and are shown as plain
/// text, the title too. GUI thread only.
///
///   OvQGoalListBox *goals = new OvQGoalListBox(tr("Goals:"), mapData, parent);
///   goals->setPixmap(goalIcon);            // before the list is filled
///   OvQGoalData *goal = goals->currentGoal();
class OvQGoalListBox : public OvQVBox
{
  Q_OBJECT

public:
  /// The container is not owned; it may be null.
  explicit OvQGoalListBox(OvQGoalListContainer *container, QWidget *parent = nullptr,
                          const char *name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  /// The same, with a title label above the list.
  OvQGoalListBox(const QString &title, OvQGoalListContainer *container, QWidget *parent = nullptr,
                 const char *name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  ~OvQGoalListBox() override;

  /// The container shown; null when none is set or it was destroyed.
  virtual OvQGoalListContainer *goalContainer();
  /// The goal of the current item, looked up by its name in the container;
  /// null without a current item or a container.
  virtual OvQGoalData *currentGoal();
  virtual OvQListBox *listBox();
  /// Null for a box made without a title.
  virtual OvQLabel *titleLabel();
  /// Shows the title; the first non-empty one also becomes the title that
  /// clear() puts back. Only for a box made with a title.
  virtual void setTitle(const QString &title);
  /// The icon put before every goal name from the next fill on; a null
  /// pixmap shows names alone.
  virtual void setPixmap(const QPixmap &pixmap);
  /// Follows the container (null: none): filled at once when it is
  /// initialized, else emptied and disabled until it is.
  virtual void setGoalContainer(OvQGoalListContainer *container);
  /// Makes current the item named as the goal, in any letter case; a null
  /// goal leaves no item current. False only when a goal is given and not
  /// listed; the current item then stays.
  virtual bool setCurrentGoal(OvQGoalData *goal);

public slots:
  /// Enables the box, fills it and emits initialized().
  virtual void handleInitialized();
  /// The container is going away: forgets it, empties and disables the box.
  virtual void handleDataDestroyed();
  /// Empties the list and puts the first title back.
  virtual void clear();
  /// Switches between the list box's own palette and the disabled look.
  virtual void setGoalsEnabled(bool on);

signals:
  void initialized();

protected:
  /// Builds the widgets and follows the container.
  void createWidgets(OvQGoalListContainer *container);
  /// Rebuilds the items from the container.
  void refill();
  /// Stores the container and connects its initialized() and destroyed();
  /// whether it is initialized already.
  bool followContainer(OvQGoalListContainer *container);
  /// Drops every connection from the followed container to the box.
  void disconnectContainer();

  /// Not owned; read only while myGoalContainerObject is alive, or when the
  /// container is no QObject at all (then nothing can tell its end).
  OvQGoalListContainer *myGoalContainer;
  QPointer<QObject> myGoalContainerObject;
  bool myIsContainerGuarded;
  bool myHasTitle;
  QString myTitle;
  QString myDefaultTitle;
  OvQLabel *myTitleLabel; // child of the box, only with a title
  OvQListBox *myListBox;  // child of the box
  QPixmap myPixmap;
  bool myIsGoalsEnabled;
  QPalette myDisabledPalette;
  /// The list box's palette, and whether it was its own, from before the
  /// disabled look.
  QPalette myEnabledPalette;
  bool myIsEnabledPaletteOwn;
};

#endif // OVQGOALLISTBOX_H
