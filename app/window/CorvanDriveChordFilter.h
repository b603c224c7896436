#ifndef CORVANDRIVECHORDFILTER_H
#define CORVANDRIVECHORDFILTER_H

#include <QObject>

#include <memory>

class CorvanMainWindow;
class OvQKeyRepeats;
class OvQRobotKeyDriveController;
class QKeyEvent;
class QWidget;

/// The drive chord belongs to the main window, not to the control that has
/// the keyboard focus. An application key filter, made by the window, takes
/// the robot-control modifier (Control by default) with an arrow, Page Up,
/// Page Down, Home or End, and Control with the throttle keys (F, B), away
/// from whatever widget of the window or of its tool bars (docked or
/// floating, the palettes among them) has the focus, and passes them to a
/// key drive controller of its own that follows the current robot: the
/// chord drives the current robot from every control as from the robot
/// list, and never moves a slider, a selection, a chosen command or the
/// focus. A key pressed with the chord stays the chord's while it is
/// held (OvQKeyRepeats::pressState): its repeats and release, after Control
/// was let go or Shift added, are taken too.
///
/// Left alone: the robot list and the map view, which drive with the chord
/// themselves; a text field's own Left, Right, Home and End (word and line
/// navigation) and its letters; keys going to other windows (boxes,
/// popups). Modifier keys are seen, never taken, so that a chord broken by
/// one ends its drive at once. Any change of the focus stops a drive held
/// here, as a drive widget's loss of the focus does. GUI thread only.
class CorvanDriveChordFilter : public QObject
{
  Q_OBJECT

public:
  /// Installs itself on the application; a child of the window.
  explicit CorvanDriveChordFilter(CorvanMainWindow *window);
  ~CorvanDriveChordFilter() override;

  CorvanDriveChordFilter(const CorvanDriveChordFilter &) = delete;
  CorvanDriveChordFilter &operator=(const CorvanDriveChordFilter &) = delete;

  /// Takes the chord's key presses and releases that go to a control of the
  /// window; true for those.
  bool eventFilter(QObject *watched, QEvent *event) override;

  /// The controller that drives from the window's controls, for tests.
  OvQRobotKeyDriveController *keyDriveController() const { return myKeyDriveController.get(); }

private slots:
  void handleFocusChanged();
  void handleKeyboardPrefsChanged();

private:
  /// Whether the key event goes first to this widget: the one with the focus
  /// (not a parent it travels on to), or its window when none has it.
  static bool isKeyReceiver(const QWidget *widget);
  /// Whether the widget, or one it belongs to, drives with the chord itself.
  static bool isDriveWidget(const QWidget *widget);
  /// Whether the widget edits text.
  static bool isTextField(const QWidget *widget);
  /// Whether the key event is one of the chord's, to be taken from the
  /// widget.
  bool isChordKey(const QWidget *widget, const QKeyEvent *event) const;

  CorvanMainWindow *myWindow; // not owned: the parent
  /// Child; tells the halves of repeat pairs from real presses and releases.
  OvQKeyRepeats *myKeyRepeats;
  std::unique_ptr<OvQRobotKeyDriveController> myKeyDriveController;
  int myRobotControlState;
};

#endif // CORVANDRIVECHORDFILTER_H
