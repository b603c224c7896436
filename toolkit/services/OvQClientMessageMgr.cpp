/*
 * Connects the packets of one robot connection to the message boxes and the message of the day
 * kept by the base class. Once a main widget exists, initHandlers() registers a functor for the
 * offered requests; the client then hands packets to the handlers, which unpack them field by
 * field, drop short ones and pass the values to the base. Button presses go the other way through
 * sendButtonClicked(). The destructor frees the functors without taking them off the client, so
 * destroy() has to run first.
 */
#include "OvQClientMessageMgr.h"

#include "OvClientBase.h"
#include "OvNetPacket.h"
#include "OvQ.h"
#include "OvQApplication.h"
#include "OvQAssert.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>

#include <cstdint>

const char *const OvQClientMessageMgr::POPUP_CREATE = "popupCreate";
const char *const OvQClientMessageMgr::POPUP_CLOSE = "popupClose";
const char *const OvQClientMessageMgr::POPUP_CLICKED = "popupClicked";
const char *const OvQClientMessageMgr::POPUP_LIST = "popupList";
const char *const OvQClientMessageMgr::GET_MOTD = "getMOTD";
const char *const OvQClientMessageMgr::MOTD_UPDATED = "MOTDUpdated";

namespace
{
/// The server's message id that would read as the message of the day's.
constexpr std::uint32_t RESERVED_SERVER_ID = 0xFFFFFFFFu;

// The spelled-out ASCII ranges make the answer independent of the locale. The bytes of a
// multi-byte UTF-8 character fail the test whether char is signed or not.
bool isSafeKeyCharacter(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '_' || c == '-' || c == '.' || c == ' ';
}
} // namespace

bool OvQClientMessageMgr::isSupported(OvClientBase *clientBase)
{
  if (!OVQ_ASSERT(clientBase != NULL))
    return false;
  // The three pop-up requests count as a set here, but initHandlers() checks them one by one: a
  // server with getMOTD and popupCreate alone still gets a handler for popupCreate.
  return (clientBase->hasData(POPUP_CREATE) && clientBase->hasData(POPUP_CLOSE) &&
          clientBase->hasData(POPUP_CLICKED)) ||
         clientBase->hasData(GET_MOTD);
}

QString OvQClientMessageMgr::toMessageKey(const QString &serverKey)
{
  QString name = serverKey;
  // One slash goes, no more: "a" and "/a" both give "/a", while "//a" keeps its second slash as an
  // escape and gives "/%2Fa".
  if (name.startsWith(QLatin1Char('/')))
    name.remove(0, 1);
  if (name.isEmpty())
    return QString();

  QString key = QStringLiteral("/");
  const QByteArray bytes = name.toUtf8();
  // Escaping works on bytes, not characters: an e with an acute accent is C3 A9 in UTF-8 and
  // becomes "%C3%A9". The cast to unsigned char keeps such bytes from turning negative where char
  // is signed.
  for (char c : bytes)
  {
    if (isSafeKeyCharacter(c))
      key += QLatin1Char(c);
    else
      key += QStringLiteral("%%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0')).toUpper();
  }
  if (key.size() > MAX_MESSAGE_KEY_LENGTH)
  {
    // "~" never comes out of the escaping above, so a cut key meets no
    // whole one; the hash keeps two cut keys apart.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(serverKey.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    // 128 - 1 - 16 leaves 111 characters of the escaped key; with "~" and the 16 hex digits the
    // result is exactly 128 long. The cut may fall inside a %XX escape.
    key = key.left(MAX_MESSAGE_KEY_LENGTH - 1 - hash.size()) + QLatin1Char('~') + hash;
  }
  return key;
}

OvQClientMessageMgr::OvQClientMessageMgr(int robotId, OvClientBase *clientBase,
                                         bool isAlwaysShowMessages)
  : OvQMessageMgr(robotId, isAlwaysShowMessages),
    myClientBase(clientBase),
    myIsInitialized(false),
    myPopupCreateCB(nullptr),
    myPopupCloseCB(nullptr),
    myMessageOfTheDayCB(nullptr),
    myMessageOfTheDayUpdatedCB(nullptr),
    myStringBuffer{}
{
  if (!OVQ_ASSERT(myClientBase != NULL))
    return;
  // Nothing is asked before the main window exists: the boxes need it.
  OvQApplication *app = OvQApplication::getApp();
  // A null application counts as ready, so the handlers are set up without one too. Called from a
  // constructor, the virtual initHandlers() runs this class's version, not that of a derived
  // class.
  if (app == nullptr || app->mainWidget() != nullptr)
    initHandlers();
  else
    connect(app, &OvQApplication::mainWidgetSet, this, &OvQClientMessageMgr::handleMainWidgetSet);
}

OvQClientMessageMgr::~OvQClientMessageMgr()
{
  // Deleting a null pointer does nothing, which covers the requests that got no handler.
  delete myPopupCreateCB;
  delete myPopupCloseCB;
  delete myMessageOfTheDayCB;
  delete myMessageOfTheDayUpdatedCB;
}

void OvQClientMessageMgr::destroy()
{
  // The exchange gives the pointer to a single caller, so a second destroy() skips the removals,
  // and a handler that loads the pointer from now on sees null. The functors stay allocated until
  // the destructor.
  OvClientBase *client = myClientBase.exchange(nullptr);
  if (client != nullptr)
  {
    // Once removed, no handler runs any more (the client holds a record's
    // handler lock while it calls one).
    if (myPopupCreateCB != nullptr)
      client->remHandler(POPUP_CREATE, myPopupCreateCB);
    if (myPopupCloseCB != nullptr)
      client->remHandler(POPUP_CLOSE, myPopupCloseCB);
    if (myMessageOfTheDayCB != nullptr)
      client->remHandler(GET_MOTD, myMessageOfTheDayCB);
    if (myMessageOfTheDayUpdatedCB != nullptr)
      client->remHandler(MOTD_UPDATED, myMessageOfTheDayUpdatedCB);
  }
  // The base is shut down after the removals, so that no packet handler can still post to it.
  OvQMessageMgr::destroy();
}

bool OvQClientMessageMgr::hasMessageOfTheDay()
{
  // The pointer is loaded once, so the test and the call use the same value even if destroy()
  // clears the member in between.
  OvClientBase *client = myClientBase.load();
  return client != nullptr && client->hasData(GET_MOTD);
}

bool OvQClientMessageMgr::isInitialized() const
{
  return myIsInitialized.load();
}

void OvQClientMessageMgr::handleMainWidgetSet()
{
  OvQApplication *app = OvQApplication::getApp();
  // With an application but no main widget yet, the connection stays and a later signal tries
  // again.
  if (app != nullptr && app->mainWidget() == nullptr)
    return;
  initHandlers();
}

void OvQClientMessageMgr::initHandlers()
{
  OvClientBase *client = myClientBase.load();
  // A second pass would overwrite the functor pointers, lose the old functors and register the
  // handlers twice.
  if (client == nullptr || myIsInitialized.load())
    return;

  typedef OvFunctor1C<OvQClientMessageMgr, OvNetPacket *> PacketHandler;
  if (client->hasData(POPUP_CREATE))
  {
    myPopupCreateCB = new PacketHandler(this, &OvQClientMessageMgr::handlePopupCreate);
    // The handler goes in before the request, so that an early answer finds it; the other blocks
    // that add a handler keep this order.
    client->addHandler(POPUP_CREATE, myPopupCreateCB);
    client->requestRepeating(POPUP_CREATE, -1);
  }
  if (client->hasData(POPUP_CLOSE))
  {
    myPopupCloseCB = new PacketHandler(this, &OvQClientMessageMgr::handlePopupClose);
    client->addHandler(POPUP_CLOSE, myPopupCloseCB);
    client->requestRepeating(POPUP_CLOSE, -1);
  }
  // Asked once the pop-up handlers are in place, so that boxes the server
  // sends again in answer are not lost.
  if (client->hasData(POPUP_LIST))
    client->requestOnce(POPUP_LIST);
  if (client->hasData(GET_MOTD))
  {
    myMessageOfTheDayCB = new PacketHandler(this, &OvQClientMessageMgr::handleMessageOfTheDay);
    client->addHandler(GET_MOTD, myMessageOfTheDayCB);
    // Asked once: later texts are fetched by handleMessageOfTheDayUpdated() when the server
    // announces a change.
    client->requestOnce(GET_MOTD);
  }
  if (client->hasData(MOTD_UPDATED))
  {
    myMessageOfTheDayUpdatedCB =
        new PacketHandler(this, &OvQClientMessageMgr::handleMessageOfTheDayUpdated);
    client->addHandler(MOTD_UPDATED, myMessageOfTheDayUpdatedCB);
    client->requestRepeating(MOTD_UPDATED, -1);
  }
  myIsInitialized = true;
}

QString OvQClientMessageMgr::readString(OvNetPacket *packet)
{
  packet->bufToStr(myStringBuffer, STRING_BUFFER_LENGTH);
  // The QString is a copy, so the next call may overwrite the shared buffer. The bytes are taken
  // as Latin-1, one character each.
  return QString::fromLatin1(myStringBuffer);
}

void OvQClientMessageMgr::handlePopupCreate(OvNetPacket *packet)
{
  if (!OVQ_ASSERT(packet != NULL))
    return;
  // The fields must be read in packet order. C++ leaves the order of evaluating function arguments
  // open, so they go into locals first; none is used before isValid() has been asked after the
  // last read.
  const std::uint32_t id = packet->bufToUByte4();
  const QString key = readString(packet);
  const QString caption = readString(packet);
  const QString text = readString(packet);
  int icon = packet->bufToByte();
  const QString button0Text = readString(packet);
  const QString button1Text = readString(packet);
  const QString button2Text = readString(packet);
  const int defaultButton = packet->bufToByte();
  const int escapeButton = packet->bufToByte();
  if (!packet->isValid())
  {
    qWarning("%sOvQClientMessageMgr::handlePopupCreate() packet cut short, msg not displayed",
             OvQ::getRobotLogPrefix(robotId()));
    return;
  }
  // In the cast to int below, 0xFFFFFFFF would become -1.
  if (id == RESERVED_SERVER_ID)
  {
    qWarning("%sOvQClientMessageMgr::handlePopupCreate() ID = %u is reserved, the following msg "
             "not displayed: %s",
             OvQ::getRobotLogPrefix(robotId()), id, qPrintable(text));
    return;
  }
  // An unknown icon does not cost the operator the message: 7, for example, becomes 0 and the box
  // is still posted.
  if (icon < 0 || icon > 4)
    icon = 0;
  // Ids from 0x80000000 up turn negative here; sendButtonClicked() casts back to 32 unsigned bits,
  // so the server gets its own id again.
  postShowMessage(static_cast<int>(id), caption, text, icon, button0Text, button1Text,
                  button2Text, defaultButton, escapeButton, toMessageKey(key));
}

void OvQClientMessageMgr::handlePopupClose(OvNetPacket *packet)
{
  if (!OVQ_ASSERT(packet != NULL))
    return;
  const std::uint32_t id = packet->bufToUByte4();
  const QString reason = readString(packet);
  if (!packet->isValid())
  {
    qWarning("%sOvQClientMessageMgr::handlePopupClose() packet cut short, ignored",
             OvQ::getRobotLogPrefix(robotId()));
    return;
  }
  if (id == RESERVED_SERVER_ID)
  {
    qWarning("%sOvQClientMessageMgr::handlePopupClose() ID = %u is reserved, ignored",
             OvQ::getRobotLogPrefix(robotId()), id);
    return;
  }
  // The same cast as in handlePopupCreate(), so the id matches the box opened under it.
  closeMessage(static_cast<int>(id), reason);
}

void OvQClientMessageMgr::handleMessageOfTheDay(OvNetPacket *packet)
{
  if (!OVQ_ASSERT(packet != NULL))
    return;
  QString text = readString(packet);
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  const std::uint32_t lastUpdated = packet->bufToUByte4();
  const std::uint32_t serverNow = packet->bufToUByte4();
  if (!packet->isValid())
  {
    qWarning("%sOvQClientMessageMgr::handleMessageOfTheDay() packet cut short, ignored",
             OvQ::getRobotLogPrefix(robotId()));
    return;
  }
  // The server's clock offset drops out: the update lies as far before our
  // now as it lay before the server's. In 32 unsigned bits, which wrap
  // consistently.
  QDateTime updateTime;
  // Zero leaves updateTime invalid instead of turning into a date.
  if (lastUpdated != 0)
  {
    // With an update at 1000, the server's clock at 1600 and ours at 5000, this gives 1000 + (5000
    // - 1600) = 4400, 600 seconds before our now. If our clock is behind, the difference wraps and
    // the sum wraps back.
    const std::uint32_t local =
        lastUpdated + (static_cast<std::uint32_t>(now) - serverNow);
    updateTime = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(local));
  }
  // Blanks alone count as no message; other texts keep their surrounding blanks.
  if (text.trimmed().isEmpty())
    text = QString();
  setMessageOfTheDay(text, updateTime);
}

void OvQClientMessageMgr::handleMessageOfTheDayUpdated(OvNetPacket * /*packet*/)
{
  OvClientBase *client = myClientBase.load();
  if (client == nullptr)
  {
    ovqAssertFailed("myClientBase != NULL", __FILE__, __LINE__);
    return;
  }
  // The notice's own content is not read; the new text comes with the answer, through
  // handleMessageOfTheDay().
  client->requestOnce(GET_MOTD);
}

void OvQClientMessageMgr::sendButtonClicked(int messageId, int button)
{
  OvClientBase *client = myClientBase.load();
  if (client == nullptr)
    return;
  OvNetPacket packet;
  packet.uByte4ToBuf(static_cast<std::uint32_t>(messageId));
  packet.byteToBuf(static_cast<std::int8_t>(button));
  client->requestOnce(POPUP_CLICKED, &packet);
}
