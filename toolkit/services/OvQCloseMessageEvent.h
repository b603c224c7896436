#ifndef OVQCLOSEMESSAGEEVENT_H
#define OVQCLOSEMESSAGEEVENT_H

#include <QEvent>
#include <QString>

/// One request to close a message box with a reason, posted by the message
/// manager to itself so that the box is closed on the GUI thread.
class OvQCloseMessageEvent : public QEvent
{
public:
  /// The system number of the event (81532); its Qt type is eventType().
  static constexpr int CLOSE_MESSAGE_EVENT_TYPE = 81532;
  static QEvent::Type eventType();
  /// The event itself when it is a close-message event, else null.
  static OvQCloseMessageEvent *cast(QEvent *event);

  OvQCloseMessageEvent(int messageId, const QString &reason);
  ~OvQCloseMessageEvent() override;

  int getMessageId() const { return myMessageId; }
  const QString &getReason() const { return myReason; }

private:
  int myMessageId;
  QString myReason;
};

#endif // OVQCLOSEMESSAGEEVENT_H
