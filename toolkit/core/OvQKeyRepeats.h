#ifndef OVQKEYREPEATS_H
#define OVQKEYREPEATS_H

#include <QObject>
#include <QString>
#include <QtGlobal>

class QEvent;
class QKeyEvent;
class QTimer;

/// Tells the halves of a held key's repeat pairs from the operator's real
/// presses and releases. A held key reaches the program as a press, then,
/// after the keyboard's delay, a release and a press every repeat interval,
/// then the real release. Qt marks a pair as an automatic repeat only when it
/// sees the press behind the release; on a busy machine both halves come
/// unmarked, the press a few milliseconds later. The two halves of a pair
/// carry one timestamp, and a real release has no press with its timestamp
/// after it, so:
///
/// - a press is a repeat when it is marked, or when its timestamp is that of
///   the last release of the same key (isRepeatPress);
/// - a release is a repeat when it is marked; an unmarked one is decided when
///   the next key event comes (its pair's press makes it a repeat, anything
///   else a real release) or, with none, after RELEASE_GRACE_MS, well within
///   the key drive's send interval, as a real release.
///
/// A widget that passes its key events on feeds them to one of these and
/// re-emits its signals, which come in the order of the events, each release
/// once it is decided; isAutoRepeat() tells what the event being passed on
/// is:
///
///   myKeyRepeats = new OvQKeyRepeats(this);
///   connect(myKeyRepeats, SIGNAL(keyPressed(const QString&,int,int)),
///           this, SIGNAL(keyPressed(const QString&,int,int)));
///   ...
///   void Widget::keyReleaseEvent(QKeyEvent *event) { myKeyRepeats->release(event); }
///
/// Code that only looks at presses asks isRepeatPress, once watchReleases
/// has run. Every release the application delivers is noted there, before
/// any widget sees it: the window system sends a key to the widget with the
/// focus, and a child that takes the release (an editable combo box does)
/// keeps it from the widgets around it, which still see the press it
/// ignores. Events without a timestamp (0, made by a program rather than the
/// window system) are never paired. The last release of each key is kept for
/// the whole program, as there is one keyboard. GUI thread only.
///
/// A held key's repeats and its release belong to its real press: a widget
/// that does something of its own with a key pressed with certain modifiers
/// (moves its selection, pans) asks pressState() for the modifiers the press
/// came with, so that a modifier let go or added while the key stays down
/// does not turn the repeats into another key's. The watcher below notes the
/// modifiers of every real press.
///
/// The same watcher keeps a held key's repeats on the widgets its real press
/// reached. The window system sends every key to the widget that has the
/// keyboard focus: a box that opens while a key is held would take the
/// key's repeats, and they would move its focus on from its default
/// button, which the operator's next Return then answers; a click on
/// another control of the window (the robot list, a slider), or the program
/// moving the focus there, would hand that control the repeats of a key
/// held for the camera, and walk the list's current robot. So a repeat press
/// going to a widget the real press did not reach (the one it went to and
/// the parents it travelled on to), and every release of the key there (a
/// repeat pair's first half cannot be told from a real release until the
/// event after it) are dropped before that widget sees them, until the key
/// is pressed anew. In another window the shortcut check before such a
/// press is dropped too; in the press's own window it goes on, as a
/// shortcut is the window's. A modifier key's release is never dropped
/// within the window: it only ends what the modifier held. Filters
/// installed on the application after the watcher see these events before
/// it does: one that takes key events asks watchKeyEvent() first.
class OvQKeyRepeats : public QObject
{
  Q_OBJECT

public:
  /// How long an unmarked release waits for the press of its pair.
  static constexpr int RELEASE_GRACE_MS = 40;

  explicit OvQKeyRepeats(QObject *parent = nullptr);
  ~OvQKeyRepeats() override;

  OvQKeyRepeats(const OvQKeyRepeats &) = delete;
  OvQKeyRepeats &operator=(const OvQKeyRepeats &) = delete;

  /// Whether the press is the second half of a repeat pair.
  static bool isRepeatPress(const QKeyEvent *event);
  /// The modifier state (OvQInputCodes::keyState) of the real press the key
  /// event belongs to: a real press's own; for a repeat press or a release,
  /// that of the key's last real press the watcher saw (the event's own when
  /// it saw none).
  static int pressState(const QKeyEvent *event);
  /// Notes the release's timestamp for the press that may follow it.
  static void noteRelease(const QKeyEvent *event);
  /// Whether the key press that the application checked for shortcuts last
  /// is a repeat (isRepeatPress). Qt hands a shortcut's receiver a
  /// QShortcutEvent without the key event, right after that check; Qt keeps
  /// a shortcut that does not repeat from a marked repeat only, so what a
  /// shortcut sets off asks this. Needs watchReleases().
  static bool isShortcutRepeat();
  /// Notes every key release the application delivers from now on, whatever
  /// widget it goes to, and keeps each key's repeats and releases in the
  /// window of its real press. Once per application; the application calls
  /// it at its start, every instance calls it.
  static void watchReleases();
  /// What the watcher does with a key event on its way to the receiver:
  /// notes it, and tells whether it is to be dropped (a repeat or release
  /// going to a widget its press did not reach). An application filter that
  /// takes key events before the watcher sees them (one installed after it)
  /// asks this first, so that the presses it takes are noted all the same;
  /// seeing an event twice notes nothing new.
  static bool watchKeyEvent(QObject *receiver, QEvent *event);
  /// How many releases wait for their decision, in every instance.
  static int waitingReleaseCount();

  /// Passes the press on as keyPressed(text, state, key), after deciding a
  /// release still waiting.
  void press(const QKeyEvent *event);
  /// Passes the release on as keyReleased(text, state, key): a marked one or
  /// one without a timestamp at once, an unmarked one once decided. The same
  /// release seen again (passed on to a parent) is not passed on twice.
  void release(const QKeyEvent *event);
  /// Decides a release still waiting as a real one now.
  void decideWaitingRelease();
  /// Whether the key event passed on last was an automatic repeat.
  bool isAutoRepeat() const { return myIsAutoRepeat; }
  /// pressState() of the key event passed on last.
  int pressState() const { return myPressState; }

signals:
  void keyPressed(const QString &text, int state, int key);
  void keyReleased(const QString &text, int state, int key);

private:
  /// The waiting release, as a repeat or as a real release.
  void passWaitingRelease(bool isRepeat);

  bool myIsAutoRepeat;
  int myPressState;
  bool myIsReleaseWaiting;
  int myWaitingQtKey;
  quint64 myWaitingTimestamp;
  QString myWaitingText;
  int myWaitingState;
  int myWaitingKey;
  int myWaitingPressState;
  /// Child; fires once the grace of a waiting release is over.
  QTimer *myGraceTimer;
};

#endif // OVQKEYREPEATS_H
