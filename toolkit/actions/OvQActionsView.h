#ifndef OVQACTIONSVIEW_H
#define OVQACTIONSVIEW_H

#include "OvQActionSet.h"

#include <memory>

class OvQAction;
class OvQActionPlusInt;
class QActionGroup;

/// The actions of the main window's View menu: "&Toolbar Labels" shows or
/// hides the text labels under the tool-bar buttons, and one exclusive group
/// of toggle actions chooses the unit in which coordinates are shown
/// everywhere (OvQ::CoordDisplay).
///
///   OvQActionsView *viewActions = new OvQActionsView(mainWindow);
///   viewMenu->addAction(viewActions->showLabelsAction());
///   for (int unit = 0; unit < OvQ::COORD_DISPLAY_COUNT; ++unit)
///     viewMenu->addAction(viewActions->coordDisplayAction(unit));
///
/// Both choices are kept in the environment's main-window preferences. The
/// label choice flows both ways without a loop: the action's toggle only
/// sets the window's tool button style, and the window's style change only
/// sets the action when it differs. A main window "uses text labels" while
/// its tool button style shows text.
///
/// Unlike the other sets, this one deletes its actions (and the group, a
/// child of the main window) when it goes. GUI thread only.
class OvQActionsView : public OvQActionSet
{
  Q_OBJECT

public:
  /// The parent is the main window (a QMainWindow); a null parent is
  /// reported and the set is still made, without a window to follow.
  explicit OvQActionsView(QObject *parent);
  ~OvQActionsView() override;

  /// "&Toolbar Labels", made on the first call in step with the window.
  OvQAction *showLabelsAction();
  /// The action of one coordinate display type ("Unknown" for a type
  /// outside 0 to 2), made on the first call for the type; it is on while
  /// the type is the program's.
  OvQActionPlusInt *coordDisplayAction(int coordDisplay);
  /// The exclusive group of the coordinate display actions.
  QActionGroup *coordDisplayGroup() const;

public slots:
  /// Switches the main window's text labels on or off.
  virtual void handleShowLabelsToggled(bool isOn);
  /// A coordinate display action switched on makes its type the program's
  /// and stores it; switching off and the current type change nothing.
  virtual void handleCoordDisplay(bool isOn, int coordDisplay);
  /// Follows the main window's text-label state into the action and the
  /// preferences.
  virtual void handleUsesTextLabelChanged(bool isOn);

private:
  struct Impl;
  std::unique_ptr<Impl> myImpl;
};

#endif // OVQACTIONSVIEW_H
