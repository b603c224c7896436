#ifndef OVQBUTTONREPEATFILTER_H
#define OVQBUTTONREPEATFILTER_H

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <memory>

class OvQKeyRepeats;
class QAbstractButton;
class QKeyEvent;
class QWidget;

/// Keeps a button to one click for each press of a key, however long the
/// key is held. A held key reaches the button as a press, then release and
/// press pairs, then the real release (OvQKeyRepeats). Qt clicks a button
/// on the release of Space, on every press of Return (a push button that
/// takes Return, or its dialog's default button) and on every shortcut
/// event, and it tells a repeat only by its mark, which a busy GUI thread
/// loses; Return it clicks even on marked repeats. A button that sends a
/// robot command would send it again for every repeat. So, on the button
/// watched:
///
/// - Space (and Select): a repeat pair's press is dropped, and a release
///   is passed on only once OvQKeyRepeats knows it for the real one (at the
///   button's next key event, or after its grace), so the button stays down
///   through the repeats and clicks once at the end;
/// - Return and Enter: a repeat press is dropped, on the button and, while
///   the button is its window's default button, on the window it reaches
///   from the dialog's other widgets;
/// - a shortcut set off by a repeat (OvQKeyRepeats::isShortcutRepeat) is
///   dropped.
///
/// Every command button of the toolkit (OvQPushButton, OvQToolButton and
/// their subclasses) watches itself, and so does the tool button that
/// shows an action in a tool bar (OvQAction); a plain button that sends a
/// command is watched with
///
///   OvQButtonRepeatFilter::watch(sendButton);
///
/// The filter is a child of the button. GUI thread only.
class OvQButtonRepeatFilter : public QObject
{
  Q_OBJECT

public:
  /// Watches the button from now on; a button watched already stays so.
  static void watch(QAbstractButton *button);
  /// Whether the button is watched.
  static bool isWatched(const QAbstractButton *button);

  ~OvQButtonRepeatFilter() override;

  OvQButtonRepeatFilter(const OvQButtonRepeatFilter &) = delete;
  OvQButtonRepeatFilter &operator=(const OvQButtonRepeatFilter &) = delete;

  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  explicit OvQButtonRepeatFilter(QAbstractButton *button);

  bool filterButton(QEvent *event);
  bool filterWindow(QEvent *event);
  /// Follows the button to the window it is in now.
  void watchWindow();
  /// A release of Space or Select, decided: the real one goes on.
  void handleKeyReleased();

  QPointer<QAbstractButton> myButton;
  QPointer<QWidget> myWindow;
  /// Decides the button's Space releases; deleted later than the filter,
  /// as the filter may go with the button in a click it passed on from
  /// within one of its signals.
  std::unique_ptr<OvQKeyRepeats, void (*)(OvQKeyRepeats *)> myKeyRepeats;
  /// The release handed to myKeyRepeats last.
  int myReleaseKey;
  Qt::KeyboardModifiers myReleaseModifiers;
  QString myReleaseText;
  quint64 myReleaseTimestamp;
  /// Set while the decided release goes to the button.
  bool myIsPassingRelease;
};

#endif // OVQBUTTONREPEATFILTER_H
