#ifndef OVQROBOTCOMMANDERPREFSBOX_H
#define OVQROBOTCOMMANDERPREFSBOX_H

#include "OvQUserPrefsBox.h"

class OvQLabelSlider;
class OvQRobotCommanderUserPrefs;

/// The "&Keyboard" preference page: how the arrow keys drive the current
/// robot.
///
/// A robot that drives by ratio is tuned by its throttle alone ("Robot Speed
/// (% of max): "); any other robot by the forward, reverse and turning
/// velocities. The sliders write straight into the page's working copy; the
/// shared commander preferences take it only when the page is saved.
/// Made without a working copy, the page makes its own from the live object,
/// and stays empty when there is none. GUI thread only.
class OvQRobotCommanderPrefsBox : public OvQUserPrefsBox
{
  Q_OBJECT

public:
  OvQRobotCommanderPrefsBox(OvQUserPrefs *prefs, QWidget *parent = nullptr,
                            const char *name = nullptr);
  ~OvQRobotCommanderPrefsBox() override;

  QString getTabLabel() override;
  /// Passes the object on cast to OvQRobotCommanderUserPrefs (null when it is
  /// of another class).
  void setUserPrefs(OvQUserPrefs *prefs) override;
  /// The commander preferences shared by the program, as reached through the
  /// current robot's commander; null when that robot has no commander.
  OvQUserPrefs *getAppUserPrefs() override;

  /// Shows the object: the sliders take its values and write into it; the
  /// page is enabled only while it holds one.
  virtual void setUserPrefs(OvQRobotCommanderUserPrefs *prefs);
  virtual OvQRobotCommanderUserPrefs *getRobotCommanderUserPrefs();

  /// The sliders the page shows; null for those it does not.
  OvQLabelSlider *getForwardSlider() const { return myForwardSlider; }
  OvQLabelSlider *getReverseSlider() const { return myReverseSlider; }
  OvQLabelSlider *getTurnSlider() const { return myTurnSlider; }
  OvQLabelSlider *getThrottleSlider() const { return myThrottleSlider; }

private:
  void buildPage();

  OvQLabelSlider *myForwardSlider;
  OvQLabelSlider *myReverseSlider;
  OvQLabelSlider *myTurnSlider;
  OvQLabelSlider *myThrottleSlider;
};

#endif // OVQROBOTCOMMANDERPREFSBOX_H
