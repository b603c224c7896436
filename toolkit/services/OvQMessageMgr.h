#ifndef OVQMESSAGEMGR_H
#define OVQMESSAGEMGR_H

#include "OvQDestroyable.h"
#include "OvQHasRobotId.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

class OvQMessageBox;
class QEvent;

/// Shows the message boxes a robot server asks the operator to see, each
/// under a numeric message id, tracks them until they close, and keeps the
/// robot's message of the day in a box of its own (MESSAGE_OF_THE_DAY_ID)
/// whose footer says how long ago the message was last updated.
///
/// Requests may come from any thread: postShowMessage(), closeMessage() and
/// setMessageOfTheDay(text, time) only take the manager's lock and post
/// events to the manager, so that every box is made, shown, hidden and closed
/// on the GUI thread (customEvent(), showMessage(), doCloseMessage(), the
/// slots and the minute timer). The manager's recursive lock guards its
/// record; messageClosed() and the messagePending() of a new box are emitted
/// after it is released.
///
/// While showing is off (isShowMessages() false) new boxes stay hidden and
/// are announced with messagePending(), and closes with messageClosed(), so
/// that the main window can offer them later.
///
/// Server texts are plain text in the server boxes; the message of the day
/// box uses markup of its own, into which every text is put escaped.
///
/// Server boxes delete themselves when closed; the message of the day box is
/// made once, kept, and deleted with the manager. The subclass tells the
/// server which button was pressed (sendButtonClicked()), once per box: a
/// box hidden and shown again while its robot is not shown comes back with
/// its buttons frozen once answered. Release the manager with destroy().
class OvQMessageMgr : public QObject, public OvQDestroyable, public OvQHasRobotId
{
  Q_OBJECT

public:
  /// The id of the message of the day box; every other id is the server's.
  static constexpr int MESSAGE_OF_THE_DAY_ID = -1;
  /// System numbers of the manager's own events.
  static constexpr int SHOW_MESSAGE_EVENT = 81531;
  static constexpr int CLOSE_MESSAGE_EVENT = 81532;
  /// Emit-signal ids the manager posts to itself.
  static constexpr int EMIT_MESSAGE_OF_THE_DAY_CHANGED = 68201;
  static constexpr int EMIT_MESSAGE_OF_THE_DAY_LAST_UPDATED_CHANGED = 68202;
  static constexpr int EMIT_DESTROY = 68203;
  /// Milliseconds between two updates of the last-updated line.
  static constexpr int MESSAGE_OF_THE_DAY_TIMER_MSECS = 60000;

  /// The always-show flag is true for a central server's manager: its boxes
  /// are always shown at once.
  OvQMessageMgr(int robotId, bool isAlwaysShowMessages);
  /// Hides every box and deletes the message of the day box.
  ~OvQMessageMgr() override;

  int robotId() const override;
  /// Posts EMIT_DESTROY (which emits destroyed() and disconnects the manager
  /// on the GUI thread), then deletes the manager later.
  void destroy() override;

  virtual bool isAlwaysShowMessages() const;
  virtual bool isShowMessages();
  /// Stores the flag; always true with the always-show flag.
  virtual void setShowMessages(bool isShowMessages);
  virtual void showMessageBox(int messageId);
  /// Shows every server box and, unless the operator dismissed it, the
  /// message of the day box.
  virtual void showAllMessageBoxes();
  virtual void hideAllMessageBoxes();
  /// The server boxes, plus 1 for a message of the day that is shown.
  virtual int getMessageBoxCount();

  /// Thread-safe: showMessage() runs later on the GUI thread with the same
  /// values. icon: 0 none, 1 information, 2 warning, 3 critical, 4 question.
  /// A non-empty key is a settings key under "/Messages": the operator may
  /// ask not to see that message again.
  virtual void postShowMessage(int messageId, const QString &caption, const QString &text,
                               int icon, const QString &button0Text, const QString &button1Text,
                               const QString &button2Text, int defaultButton, int escapeButton,
                               const QString &key);
  /// Thread-safe: doCloseMessage() runs later on the GUI thread.
  virtual void closeMessage(int messageId, const QString &reason);

  /// The box of the id (MESSAGE_OF_THE_DAY_ID for the message of the day
  /// box), or null.
  virtual OvQMessageBox *findMessageBox(int messageId);

  /// A non-empty message of the day with its box.
  virtual bool hasMessageOfTheDay();
  /// The message of the day as last received or set.
  virtual QString getMessageOfTheDay();
  /// The line telling when the message was last updated; null without a
  /// valid time or for a time in the future.
  virtual QString getMessageOfTheDayLastUpdated();
  /// When the message was last updated; invalid until it was set.
  virtual QDateTime getMessageOfTheDayTime();
  /// Sets the box's text and shows it, when the box exists.
  virtual void showMessageOfTheDay();
  /// Thread-safe: a changed non-empty text opens or refreshes the message of
  /// the day box and announces the text; an empty one closes the box.
  virtual void setMessageOfTheDay(const QString &text, const QDateTime &lastUpdated);
  /// The text updated now; GUI thread. Refreshes an open box's footer and
  /// announces the text.
  virtual void setMessageOfTheDay(const QString &text);

public slots:
  /// A button of a server box; tells the server, unless the box was
  /// answered already.
  virtual void handleMessageButtonClicked(int button);
  /// A server box closing.
  virtual void handleMessageAboutToClose();
  /// A button of the message of the day box: dismisses it.
  virtual void handleMessageOfTheDayButtonClicked(int button);
  /// The minute tick: moves the footer on while the box is open.
  virtual void handleMessageOfTheDayTimeout();

signals:
  void messagePending(int robotId, int messageId);
  void messageClosed(int robotId, int messageId);
  void messageOfTheDayChanged(const QString &message);
  void messageOfTheDayLastUpdatedChanged(const QString &lastUpdated);

public:
  /// Tells the server that the operator pressed the button of its box.
  virtual void sendButtonClicked(int messageId, int button) = 0;

  /// GUI thread: makes (or for the message of the day refreshes) the box;
  /// false only when a server box of the id is still open.
  virtual bool showMessage(int messageId, const QString &caption, const QString &text, int icon,
                           const QString &button0Text, const QString &button1Text,
                           const QString &button2Text, int defaultButton, int escapeButton,
                           const QString &key);
  /// GUI thread: shows the reason in the box and closes it
  /// OvQMessageBox::CLOSE_DELAY_MSECS later; false for an unknown id.
  virtual bool doCloseMessage(int messageId, const QString &reason);
  /// Forgets a server box; messageClosed() follows while showing is off.
  virtual void removeMessageBox(OvQMessageBox *box);
  /// The id of a server box, or -1.
  virtual int findMessageId(OvQMessageBox *box);

  virtual void lock();
  virtual void unlock();

  /// The message of the day box's text: title, message and last-updated
  /// line, each escaped, in the box's markup.
  virtual QString getMessageOfTheDayText();
  /// Recomputes the last-updated line; whether it changed.
  virtual bool updateLastUpdatedText();

protected:
  void customEvent(QEvent *event) override;

private:
  /// Shows a server box; one answered already keeps its buttons frozen.
  /// Called with the lock held.
  void showServerBox(int messageId, OvQMessageBox *box);

  struct Private;
  std::unique_ptr<Private> myPrivate;
};

#endif // OVQMESSAGEMGR_H
