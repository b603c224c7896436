#ifndef CORVANACTIONSROBOTTOOLS_H
#define CORVANACTIONSROBOTTOOLS_H

#include "OvQActionsRobotTools.h"

class CorvanMapViewModeManager;
class OvQAction;
class QWidget;

/// The toolkit's robot tool actions plus two of the application's own:
/// "&Localize to Point", which puts the map view into its localize mode
/// (after a confirmation the user may turn off), and "&Accept Map Screenshot
/// Requests", which lets the main window answer the robot's requests for
/// map screenshots.
///
///   auto *tools = new CorvanActionsRobotTools(0, mainWindow, mainWindow);
///   if (tools->isLocalizeToPointAvailable())
///     tools->localizeToPointAction()->addTo(toolsMenu);
///
/// The localize action stays in step with the map-view mode manager: when
/// the mode ends by itself (a completed mark, a disabled command) the
/// action goes off without asking anything. localizeMode() is fixed at
/// construction: LOCALIZE_MODE when the robot reports its localization
/// state, else LOCALIZE_ONCE_MODE. Actions are made on first request and
/// shared by every menu and tool bar. The set follows the current robot.
/// GUI thread only.
class CorvanActionsRobotTools : public OvQActionsRobotTools
{
  Q_OBJECT

public:
  /// The main window (not owned) is the parent of the set's boxes.
  CorvanActionsRobotTools(int robotId, QWidget *mainWindow, QObject *parent);
  ~CorvanActionsRobotTools() override;

  /// The map-view mode (CorvanMapViewModeManager::ModeType) the localize
  /// action switches; the keyboard mode filter uses the same one.
  int localizeMode() const { return myLocalizeMode; }

  /// "&Localize to Point", a toggle; made on first use, and bound to the
  /// localize command of the robot at the next setRobotId().
  virtual OvQAction *localizeToPointAction();
  /// "&Accept Map Screenshot Requests", a toggle; made on first use.
  virtual OvQAction *acceptMapScreenshotsAction();
  /// The robot's commander offers the localize-to-point command.
  virtual bool isLocalizeToPointAvailable();
  /// The robot's server asks for map screenshots.
  virtual bool isAcceptMapScreenshotsAvailable();

public slots:
  /// On: enters the localize mode, asking first in LOCALIZE_ONCE_MODE unless
  /// the user turned the question off; a "No" puts the action back off.
  /// Off: leaves the mode.
  virtual void handleLocalizeToPoint(bool isOn);
  /// Tells the main window, when there is one, whether to answer
  /// screenshot requests.
  virtual void handleAcceptMapScreenshots(bool isOn);
  /// Follows the mode manager: the localize action shows whether the
  /// localize mode is active.
  virtual void handleActiveModeChanged(int mode, bool isActive);
  /// The base's switch, then binds the localize action to the new robot's
  /// command and enables the screenshot action by what its server offers.
  void setRobotId(int robotId) override;

protected:
  /// Follows the mode manager's activeChanged(int,bool); once connected it
  /// does nothing, and without a manager a later call tries again.
  virtual void connectModeManager();

private:
  /// Turns localizeMode() on; the action goes back off when the manager
  /// leaves the mode off (not enabled for the robot).
  void activateLocalizeMode(CorvanMapViewModeManager *modeManager);

  OvQAction *myLocalizeToPointAction = nullptr;      // a child of the parent
  OvQAction *myAcceptMapScreenshotsAction = nullptr; // a child of the parent
  /// Set while handleActiveModeChanged() switches the localize action.
  bool myIsIgnoringToggle = false;
  int myLocalizeMode;
  bool myIsModeManagerConnected = false;
};

#endif // CORVANACTIONSROBOTTOOLS_H
