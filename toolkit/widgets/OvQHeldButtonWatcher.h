#ifndef OVQHELDBUTTONWATCHER_H
#define OVQHELDBUTTONWATCHER_H

#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QAbstractSlider;
class QEvent;
class QWidget;

/// Lets go of a held button or slider when its mouse release can no longer
/// come.
///
/// Qt reports a button's release only when the mouse button comes up over
/// the button's window. When a modal box opens while a button is held, the
/// box takes the input and the release never reaches the button: it stays
/// down, an auto-repeating one goes on repeating behind the box, and a
/// control that acts while its button is held (a drive arrow, push-to-talk,
/// an auto-repeating pan, zoom or step button) goes on acting. A slider
/// held on its groove pages on the same way, each page a new value. A
/// watched button is held from its pressed() until its released() finds it
/// up; a watched slider from a mouse press on it until the mouse release.
/// Meanwhile any of these counts as the release:
/// - the control's window is blocked by a modal window;
/// - the control's window is deactivated and the active window is none of
///   the control's windows;
/// - the control, or a widget that holds it (its tool bar, its window), is
///   hidden;
/// - the keyboard focus leaves the control's windows.
/// "The control's windows" are its own window and the window that holds it
/// when it sits in a floating tool window (a palette): focus or activation
/// moving between a main window and its palette is no release.
///
/// Letting go of a button sets it up and emits its released(), once, so
/// that the control's own release path runs as for the mouse; an
/// auto-repeating button stops repeating. Letting go of a slider hands it
/// the mouse release it missed: it stops paging and lets go of its handle
/// (sliderReleased()). A held control that is disabled is let go too.
/// A button let go while the mouse is still down takes no mouse move until
/// the mouse comes up or presses anew: moving over it does not press it
/// again.
///
///   myHeldButtons = new OvQHeldButtonWatcher(this);
///   connect(button, SIGNAL(released()), this, SLOT(handleReleased()));
///   myHeldButtons->watch(button);
///   myHeldButtons->watch(slider);
///   ...
///   myHeldButtons->releaseHeld(); // the control ends the hold itself
///
/// GUI thread only. The controls are not owned; a control that goes is no
/// longer watched.
class OvQHeldButtonWatcher : public QObject
{
  Q_OBJECT

public:
  explicit OvQHeldButtonWatcher(QObject *parent = nullptr);
  ~OvQHeldButtonWatcher() override;

  OvQHeldButtonWatcher(const OvQHeldButtonWatcher &) = delete;
  OvQHeldButtonWatcher &operator=(const OvQHeldButtonWatcher &) = delete;

  /// Watches the button from its next press on; watching twice is once.
  void watch(QAbstractButton *button);
  /// Watches the slider from its next mouse press on; watching twice is
  /// once.
  void watch(QAbstractSlider *slider);
  /// Whether a watched control is held.
  bool isHolding() const;
  /// Lets go of every held control now, as described above.
  void releaseHeld();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
  void handlePressed();
  void handleReleased();
  void handleFocusChanged(QWidget *old, QWidget *now);

private:
  /// Starts watching the control (filter, forgetting it when it goes).
  bool addWatched(QWidget *control);
  bool isHeld(const QWidget *control) const;
  void hold(QWidget *control);
  void forget(const QWidget *control);
  /// Lets go of the control as described above, when it is held.
  void release(QWidget *control);
  /// Whether the event is a mouse move, with the mouse still down, to a
  /// button let go since its press (eaten); ends that state at a mouse
  /// press, release or move with the button up.
  bool isLetGoWhilePressed(QObject *watched, const QEvent *event);
  /// Follows the mouse presses and releases of a watched slider.
  void followSliderMouse(QAbstractSlider *slider, const QEvent *event);
  /// Whether the widget sits in one of the control's windows.
  static bool isControlWindow(const QWidget *control, const QWidget *widget);

  /// The object as a button or a slider; null for anything else, a control
  /// being destroyed included.
  static QWidget *controlOf(QObject *object);

  /// Guarded as objects: a control being destroyed is no button or slider
  /// any more, and must never be cast to one.
  QList<QPointer<QObject>> myWatched;
  QList<QPointer<QObject>> myHeld;
  /// Buttons let go while their mouse press lasts.
  QList<QPointer<QObject>> myLetGo;
};

#endif // OVQHELDBUTTONWATCHER_H
