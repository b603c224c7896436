#ifndef OVQACTIONSET_H
#define OVQACTIONSET_H

#include <QObject>
#include <QString>

class OvQAction;
class OvQActionPlusInt;
class OvQActionPlusString;

/// The base of every action set: an object without widgets that makes and
/// keeps the menu and tool bar actions of one area (map, robot, camera,
/// joystick, view), so that menus and tool bars share one action, its on
/// state, enabled state and texts. Sets hand out each action from an
/// accessor that makes it on first use.
///
/// The creation functions fix how an action gets its icon (from the icon
/// folder through the environment: the file in the folder, its "active/",
/// "disabled/" and, for all but the plain action, "on/" variants), its texts,
/// its settings key (also its object name) and its connection to a slot of
/// the set. The actions are children of the set's parent, not of the set,
/// and go with that parent; a set keeps plain pointers to them.
///
///   OvQAction *OvQActionsMap::getShowGridAction()
///   {
///     if (myShowGridAction == nullptr)
///       myShowGridAction = createToggleAction("map_show_grid.png", "map/", tr("Show &Grid"),
///                                             tr("Show grid"), SLOT(handleShowGrid(bool)),
///                                             "/showGrid");
///     return myShowGridAction;
///   }
///
/// The slot is in the form SLOT() gives, or null for no connection. GUI
/// thread only.
class OvQActionSet : public QObject
{
  Q_OBJECT

public:
  explicit OvQActionSet(QObject *parent);
  ~OvQActionSet() override;

protected:
  /// A plain action; its "triggered()" goes to the slot.
  OvQAction *createAction(const QString &iconFile, const QString &iconFolder, const QString &menuText,
                          const QString &toolTip, const char *slot, const QString &key);
  /// A toggle action with an "on" image; its "toggled(bool)" goes to the slot.
  OvQAction *createToggleAction(const QString &iconFile, const QString &iconFolder,
                                const QString &menuText, const QString &toolTip, const char *slot,
                                const QString &key);
  /// A plain action carrying the string; its "activated(const QString &)"
  /// goes to the slot.
  OvQActionPlusString *createActionPlusString(const QString &string, const QString &iconFile,
                                              const QString &iconFolder, const QString &menuText,
                                              const QString &toolTip, const char *slot,
                                              const QString &key);
  /// A toggle action carrying the string; its "toggled(bool, const QString &)"
  /// goes to the slot.
  OvQActionPlusString *createToggleActionPlusString(const QString &string, const QString &iconFile,
                                                    const QString &iconFolder,
                                                    const QString &menuText, const QString &toolTip,
                                                    const char *slot, const QString &key);
  /// A toggle action carrying the int; its "toggled(bool, int)" goes to the
  /// slot.
  OvQActionPlusInt *createToggleActionPlusInt(int value, const QString &iconFile,
                                              const QString &iconFolder, const QString &menuText,
                                              const QString &toolTip, const char *slot,
                                              const QString &key);

private:
  /// What a creation function does with the toggle property.
  enum ToggleChoice
  {
    NOT_TOGGLE,
    TOGGLE,
    DEFAULT_TOGGLE
  };

  /// The parent the actions are made under: the set's parent, or the set
  /// itself when it has none (an action is never left without an owner).
  QObject *actionParent();
  /// Tool tip, toggle property, key and connection of a new action.
  void finishAction(OvQAction *action, const QString &toolTip, ToggleChoice toggle, const QString &key,
                    const char *signal, const char *slot);
};

#endif // OVQACTIONSET_H
