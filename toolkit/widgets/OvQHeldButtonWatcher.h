#ifndef OVQHELDBUTTONWATCHER_H
#define OVQHELDBUTTONWATCHER_H

#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QEvent;
class QWidget;

/// Lets go of a held button when its mouse release can no longer come.
///
/// Qt reports a button's release only when the mouse button comes up over
/// the button's window. When a modal box opens while a button is held, the
/// box takes the input and the release never reaches the button: it stays
/// down, an auto-repeating one goes on repeating behind the box, and a
/// control that acts while its button is held (a drive arrow, push-to-talk,
/// an auto-repeating pan or zoom button) goes on acting. A watched button is
/// held from its pressed() until its released() finds it up; meanwhile any
/// of these counts as the release:
/// - the button's window is blocked by a modal window;
/// - the button's window is deactivated and the active window is none of the
///   button's windows;
/// - the button, or a widget that holds it (its tool bar, its window), is
///   hidden;
/// - the keyboard focus leaves the button's windows.
/// "The button's windows" are its own window and the window that holds it
/// when it sits in a floating tool window (a palette): focus or activation
/// moving between a main window and its palette is no release.
///
/// Letting go sets the button up and emits its released(), once, so that the
/// control's own release path runs as for the mouse. An auto-repeating
/// button stops repeating. Qt itself lets go of a button that is disabled.
///
///   myHeldButtons = new OvQHeldButtonWatcher(this);
///   connect(button, SIGNAL(released()), this, SLOT(handleReleased()));
///   myHeldButtons->watch(button);
///   ...
///   myHeldButtons->releaseHeld(); // the control ends the hold itself
///
/// GUI thread only. The buttons are not owned; a button that goes is no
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
  /// Whether a watched button is held.
  bool isHolding() const;
  /// Lets go of every held button now, as described above.
  void releaseHeld();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
  void handlePressed();
  void handleReleased();
  void handleFocusChanged(QWidget *old, QWidget *now);

private:
  bool isHeld(const QAbstractButton *button) const;
  void forget(const QAbstractButton *button);
  /// Sets the button up and emits its released(), when it is held.
  void release(QAbstractButton *button);
  /// Whether the widget sits in one of the button's windows.
  static bool isButtonWindow(const QAbstractButton *button, const QWidget *widget);

  /// The button of a guarded entry, or null once it is being destroyed.
  static QAbstractButton *buttonOf(const QPointer<QObject> &entry);

  /// Guarded as objects: a button being destroyed is no button any more,
  /// and must never be cast to one.
  QList<QPointer<QObject>> myWatched;
  QList<QPointer<QObject>> myHeld;
};

#endif // OVQHELDBUTTONWATCHER_H
