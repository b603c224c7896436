#ifndef CORVANMAPVIEWMODEFILTER_H
#define CORVANMAPVIEWMODEFILTER_H

#include <QObject>

class OvQKeyRepeats;

/// The application-wide key filter that switches the map view's interaction
/// modes from the modifier keys the keyboard preferences choose: hold the
/// robot-control key (Control) to drive the robot, the zoom key (Shift) to
/// zoom, both to localize, and Control-S to pick a robot. Releasing a key
/// goes back to the mode of the key still held, or clears the key modes.
/// The modes it enters are held by the keys
/// (CorvanMapViewModeManager::activateWhileHeld()): they take nothing from
/// the keyboard, and nothing opens for them.
///
/// The program makes it after the main window and installs it on the
/// application object; it acts through CorvanMapViewModeManager::getIt() and
/// never takes an event. GUI thread only.
class CorvanMapViewModeFilter : public QObject
{
  Q_OBJECT

public:
  /// Reads the keyboard preferences and follows their changes.
  explicit CorvanMapViewModeFilter(QObject *parent = nullptr);
  ~CorvanMapViewModeFilter() override;

  /// Looks at key presses and releases that are not automatic repeats
  /// (marked, or told apart by their timestamps, OvQKeyRepeats); always
  /// false.
  bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
  /// Takes the modifier states and their keys from the keyboard preferences.
  void handleKeyboardPrefsChanged();

private:
  /// Enters or leaves modes for a press or release that is no repeat.
  void handleKeyEvent(bool isPress, int keyState, int key);

  int myRobotControlState;
  int myRobotControlKey;
  int myZoomState;
  int myZoomKey;
  /// The mode both modifiers enter: LOCALIZE_ONCE_MODE or LOCALIZE_MODE.
  int myLocalizeMode;
  /// Child; tells the halves of repeat pairs from real presses and releases.
  OvQKeyRepeats *myKeyRepeats;
};

#endif // CORVANMAPVIEWMODEFILTER_H
