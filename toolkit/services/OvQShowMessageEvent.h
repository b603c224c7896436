#ifndef OVQSHOWMESSAGEEVENT_H
#define OVQSHOWMESSAGEEVENT_H

#include <QEvent>
#include <QString>

/// One request to show a message box, posted by the message manager to
/// itself so that the box is made on the GUI thread. The event holds copies
/// of every value.
class OvQShowMessageEvent : public QEvent
{
public:
  /// The system number of the event (81531); its Qt type is eventType().
  static constexpr int SHOW_MESSAGE_EVENT_TYPE = 81531;
  static QEvent::Type eventType();
  /// The event itself when it is a show-message event, else null.
  static OvQShowMessageEvent *cast(QEvent *event);

  OvQShowMessageEvent(int messageId, const QString &caption, const QString &text, int icon,
                      const QString &button0Text, const QString &button1Text,
                      const QString &button2Text, int defaultButton, int escapeButton,
                      const QString &key);
  ~OvQShowMessageEvent() override;

  int getMessageId() const { return myMessageId; }
  const QString &getCaption() const { return myCaption; }
  const QString &getText() const { return myText; }
  int getIcon() const { return myIcon; }
  /// The text of button 0 to 2; empty for none (and for an index out of range).
  QString getButtonText(int button) const;
  int getDefaultButton() const { return myDefaultButton; }
  int getEscapeButton() const { return myEscapeButton; }
  const QString &getKey() const { return myKey; }

private:
  int myMessageId;
  QString myCaption;
  QString myText;
  int myIcon;
  QString myButtonTexts[3];
  int myDefaultButton;
  int myEscapeButton;
  QString myKey;
};

#endif // OVQSHOWMESSAGEEVENT_H
