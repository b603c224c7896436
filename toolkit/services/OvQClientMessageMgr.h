#ifndef OVQCLIENTMESSAGEMGR_H
#define OVQCLIENTMESSAGEMGR_H

#include "OvQMessageMgr.h"

#include "OvFunctor.h"

#include <QString>

#include <atomic>

class OvClientBase;
class OvNetPacket;

/// The message manager of one robot server connection: the server opens
/// boxes ("popupCreate"), closes them ("popupClose"), learns which button
/// the operator pressed ("popupClicked") and publishes a message of the day
/// ("getMOTD", announced as changed by "MOTDUpdated").
///
/// The robot's toolkit makes one per connection when isSupported() is true.
/// Nothing is asked of the server until the application has a main widget
/// (initHandlers() then runs once); only the requests the server offers get
/// a handler.
///
/// Threads: the packet handlers run on the connection's loop thread and only
/// call the thread-safe operations of the base (postShowMessage(),
/// closeMessage(), setMessageOfTheDay() with a time). Construction,
/// handleMainWidgetSet() and sendButtonClicked() run on the GUI thread; the
/// client guards its own state.
///
/// What the server sends is outside input: its message id 0xFFFFFFFF, which
/// would read as the message of the day's id, is refused; its message key is
/// made a safe settings key (toMessageKey()); its texts are shown as plain
/// text (see the base); packets cut short are dropped.
///
/// The client is not owned and is never touched after destroy().
class OvQClientMessageMgr : public OvQMessageMgr
{
  Q_OBJECT

public:
  static const char *const POPUP_CREATE;  ///< "popupCreate"
  static const char *const POPUP_CLOSE;   ///< "popupClose"
  static const char *const POPUP_CLICKED; ///< "popupClicked"
  static const char *const POPUP_LIST;    ///< "popupList"
  static const char *const GET_MOTD;      ///< "getMOTD"
  static const char *const MOTD_UPDATED;  ///< "MOTDUpdated"

  /// The longest string read from a packet, in bytes (longer ones are cut).
  static constexpr int STRING_BUFFER_LENGTH = 2048;
  /// The longest settings key made from a server's message key, leading "/"
  /// included.
  static constexpr int MAX_MESSAGE_KEY_LENGTH = 128;

  /// True when the server offers "popupCreate", "popupClose" and
  /// "popupClicked", or offers "getMOTD". False for a null client.
  static bool isSupported(OvClientBase *clientBase);

  /// The settings key of a server's message key: empty for an empty key (or
  /// "/" alone); otherwise "/" followed by the key without its one leading
  /// "/", in which every character but ASCII letters, digits, "_", "-", "."
  /// and blanks is percent-encoded (its UTF-8 bytes, "%2F" for "/"). A key
  /// longer than MAX_MESSAGE_KEY_LENGTH is cut and ends in "~" and a hash
  /// of the whole key, so that two long keys stay apart. Plain keys keep
  /// the form "/key".
  static QString toMessageKey(const QString &serverKey);

  /// The connection is not owned; the always-show flag is true for a
  /// central server. With a null connection the manager asks nothing.
  OvQClientMessageMgr(int robotId, OvClientBase *clientBase, bool isAlwaysShowMessages);
  /// Deletes the packet handlers.
  ~OvQClientMessageMgr() override;

  /// Removes the handlers from the connection and forgets it, then the base
  /// destroy().
  void destroy() override;
  /// Whether the server offers "getMOTD"; false without a connection.
  bool hasMessageOfTheDay() override;
  /// Sends "popupClicked" (id as uByte4, button as byte) once; nothing
  /// after destroy().
  void sendButtonClicked(int messageId, int button) override;

  /// Adds the handlers and makes the requests, once.
  virtual void initHandlers();
  /// Whether initHandlers() has run.
  bool isInitialized() const;

  /// Packet handlers; loop thread.
  virtual void handlePopupCreate(OvNetPacket *packet);
  virtual void handlePopupClose(OvNetPacket *packet);
  virtual void handleMessageOfTheDay(OvNetPacket *packet);
  virtual void handleMessageOfTheDayUpdated(OvNetPacket *packet);

public slots:
  /// Runs initHandlers() once the application has a main widget.
  virtual void handleMainWidgetSet();

protected:
  /// Reads a string field of the packet into myStringBuffer.
  QString readString(OvNetPacket *packet);

  /// Null after destroy().
  std::atomic<OvClientBase *> myClientBase;
  std::atomic<bool> myIsInitialized;
  /// Owned; null for a request the server does not offer.
  OvFunctor1C<OvQClientMessageMgr, OvNetPacket *> *myPopupCreateCB;
  OvFunctor1C<OvQClientMessageMgr, OvNetPacket *> *myPopupCloseCB;
  OvFunctor1C<OvQClientMessageMgr, OvNetPacket *> *myMessageOfTheDayCB;
  OvFunctor1C<OvQClientMessageMgr, OvNetPacket *> *myMessageOfTheDayUpdatedCB;
  /// Used only by the packet handlers, on the one loop thread.
  char myStringBuffer[STRING_BUFFER_LENGTH];
};

#endif // OVQCLIENTMESSAGEMGR_H
