// The networked toolkit's work on the GUI thread: the connect event, the
// packet events of the server's drawing and command lists, and the
// registration of the server's drawings as map item prototypes.

#include "OvQClientRobotToolkit.h"

#include "OvClientBase.h"
#include "OvLog.h"
#include "OvNetPacket.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQClientBaseManager.h"
#include "OvQClientRobotCommander.h"
#include "OvQClientRobotUserPrefs.h"
#include "OvQEventTypes.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapPolyArrows.h"
#include "OvQMapPolyDots.h"
#include "OvQMapPolyLine.h"
#include "OvQMapPolyPoints.h"
#include "OvQMapPolySegments.h"
#include "OvQMapPrototypeEvent.h"
#include "OvQMapRobotPrototypeMgr.h"
#include "OvQPacketEvent.h"
#include "OvQRobotAuxPolyData.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

namespace
{
/// Strings of the drawing and command lists are read into buffers of this
/// size; longer ones are cut.
const int STRING_BUFFER_SIZE = 512;
/// The fewest bytes one "listDrawings" record can take: two empty strings
/// and five 4-byte integers.
const int MIN_DRAWING_RECORD_BYTES = 2 + 5 * 4;
/// The fewest bytes one command of a command list can take: two empty
/// strings.
const int MIN_COMMAND_RECORD_BYTES = 2;

QString readString(OvNetPacket *packet)
{
  char buf[STRING_BUFFER_SIZE];
  packet->bufToStr(buf, sizeof(buf));
  return QString::fromLatin1(buf);
}

/// A colour of the wire (0xRRGGBB); the top byte is ignored.
QColor toColor(std::int32_t rgb)
{
  return QColor(static_cast<QRgb>(rgb));
}
} // namespace

void OvQClientRobotToolkit::customEvent(QEvent *evt)
{
  if (!OVQ_ASSERT(evt != NULL))
    return;

  if (isShuttingDown())
  {
    OvLog::log(OvLog::Normal, "%scustomEvent() robot %i shutdown has already started",
               clientLogPrefix().c_str(), robotId());
    // The connection got through just before the shutdown began, too late
    // for the shutdown to see it: no loop will ever serve it, so it says
    // goodbye and closes now rather than stay open until the toolkit goes.
    // That holds as much once the shutdown has finished (a blocking one
    // handles no events before it ends): the finish found no loop serving
    // this connection to take it from.
    if (evt->type() == OvQEventTypes::type(OvQEventTypes::CONNECT_EVENT) && myClientBase != nullptr &&
        myClientBase->getState() == OvClientBase::STATE_CONNECTED)
    {
      OvLog::log(OvLog::Normal, "%scustomEvent() robot %i connected while shutting down, disconnecting",
                 clientLogPrefix().c_str(), robotId());
      // Goodbye and close without the pause of disconnect(): this is the
      // GUI thread.
      myClientBase->finishDisconnect();
    }
    OvQRobotToolkit::customEvent(evt);
    return;
  }

  const QEvent::Type type = evt->type();
  if (type == OvQPacketEvent::eventType())
  {
    OvQPacketEvent *packetEvt = dynamic_cast<OvQPacketEvent *>(evt);
    if (!OVQ_ASSERT(packetEvt != NULL))
      return;
    switch (packetEvt->getKind())
    {
    case AUX_DATA_LIST_KIND:
      handleAuxDataList(packetEvt->getPacket());
      return;
    case AUX_DATA_LIST_ITEM_KIND:
      handleAuxDataListItem(packetEvt->getPacket());
      return;
    case COMMAND_LIST_KIND:
      processCommandList(packetEvt->getPacket());
      return;
    case STRING_COMMAND_LIST_KIND:
      processStringCommandList(packetEvt->getPacket());
      return;
    default:
      break;
    }
  }
  else if (type == OvQMapPrototypeEvent::eventType())
  {
    OvQMapPrototypeEvent *protoEvt = dynamic_cast<OvQMapPrototypeEvent *>(evt);
    if (!OVQ_ASSERT(protoEvt != NULL))
      return;
    if (protoEvt->getName().endsWith(QLatin1String("Cumulative")))
      OvLog::log(OvLog::Normal, "%sregistering %s with vis %i", clientLogPrefix().c_str(),
                 protoEvt->getName().toLatin1().constData(), protoEvt->getVisibility());
    registerPrototype(protoEvt->getName(), protoEvt->getShape(), protoEvt->getPrimaryColor(),
                      protoEvt->getSecondaryColor(), protoEvt->getSize(), protoEvt->getLayer(),
                      protoEvt->getVisibility());
  }
  else if (type == OvQEventTypes::type(OvQEventTypes::CONNECT_EVENT))
  {
    handleConnectEvent();
  }
  OvQRobotToolkit::customEvent(evt);
}

void OvQClientRobotToolkit::handleConnectEvent()
{
  lock("OvQClientRobotToolkit::customEvent()");
  if (myClientBase == nullptr)
  {
    OvLog::log(OvLog::Normal, "%scustomEvent() client base is null, aborting connection",
               clientLogPrefix().c_str());
    unlock("OvQClientRobotToolkit::customEvent() - 1");
    return;
  }
  OvQClientRobotUserPrefs *prefs = getClientRobotUserPrefs();
  if (prefs != nullptr && prefs->isTcpOnly())
    myClientBase->setTcpOnlyFromServer();
  // Both run on the connection's loop thread after everything else the
  // client base does about the loss.
  if (myDisconnectOnErrorCB == nullptr)
  {
    myDisconnectOnErrorCB =
        new ClientCB(this, &OvQClientRobotToolkit::handleServerDisconnectOnError);
    OVQ_CHECK_PTR(myDisconnectOnErrorCB);
    myClientBase->addDisconnectOnErrorCB(myDisconnectOnErrorCB, 2);
  }
  if (myServerShutdownCB == nullptr)
  {
    myServerShutdownCB = new ClientCB(this, &OvQClientRobotToolkit::handleServerShutdown);
    OVQ_CHECK_PTR(myServerShutdownCB);
    myClientBase->addServerShutdownCB(myServerShutdownCB, 2);
  }
  unlock("OvQClientRobotToolkit::customEvent()");

  setStatusMessage(tr("Connected to %1, waiting for data...").arg(robotName()));
  setConnected(true);

  checkDataExists();
  requestData();
  if (getRequestedCount() == 0)
  {
    OvLog::log(OvLog::Normal, "%scustomEvent() there is no data to download",
               clientLogPrefix().c_str());
    setInit(true);
  }

  setLocationInfo(false);

  if (lookupDataExists(QStringLiteral("subRobotListData")))
  {
    OvLog::log(OvLog::Normal,
               "OvQClientRobotToolkit::customEvent() connected to central server, running own "
               "client thread");
    myUseClientBaseManager = false;
  }
  if (myUseClientBaseManager)
  {
    OvQClientBaseManager::getIt()->addClient(robotId(), myClientBase);
  }
  else
  {
    OvLog::log(OvLog::Normal, "%scustomEvent() calling client base runAsync...",
               clientLogPrefix().c_str());
    myClientBase->runAsync();
  }

  if (QCoreApplication::instance() != nullptr && !myIsAboutToQuitConnected)
  {
    myIsAboutToQuitConnected = true;
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &OvQClientRobotToolkit::handleAboutToQuit);
  }

  OvLog::log(OvLog::Normal, "%scustomEvent() (%i) connection complete",
             clientLogPrefix().c_str(), robotId());
}

// --- Receivers: the connection's loop thread ---

void OvQClientRobotToolkit::receiveAuxDataList(OvNetPacket *packet)
{
  QCoreApplication::postEvent(this, new OvQPacketEvent(AUX_DATA_LIST_KIND, packet));
}

void OvQClientRobotToolkit::receiveAuxDataListItem(OvNetPacket *packet)
{
  QCoreApplication::postEvent(this, new OvQPacketEvent(AUX_DATA_LIST_ITEM_KIND, packet));
}

void OvQClientRobotToolkit::receiveCommandList(OvNetPacket *packet)
{
  QCoreApplication::postEvent(this, new OvQPacketEvent(COMMAND_LIST_KIND, packet));
}

void OvQClientRobotToolkit::receiveStringCommandList(OvNetPacket *packet)
{
  QCoreApplication::postEvent(this, new OvQPacketEvent(STRING_COMMAND_LIST_KIND, packet));
}

// --- The drawing lists: the GUI thread ---

void OvQClientRobotToolkit::handleAuxDataList(OvNetPacket *packet)
{
  if (!OVQ_ASSERT(packet != NULL))
    return;

  const int count = packet->bufToByte4();
  OvLog::log(OvLog::Normal, "%shandleAuxDataList received list of %d data items",
             clientLogPrefix().c_str(), count);
  // The whole list comes in one packet: a list sent again adds nothing.
  lock("OvQClientRobotToolkit::handleAuxDataList()");
  const bool isEnded = myIsAuxDataListEnded;
  myIsAuxDataListEnded = true;
  unlock("OvQClientRobotToolkit::handleAuxDataList()");
  // A count the packet cannot hold is not believed: the records that are
  // there are read, and no more.
  const int readable = isEnded ? 0 : packet->boundedCount(count, MIN_DRAWING_RECORD_BYTES);
  if (!isEnded && readable < count)
    OvLog::log(OvLog::Normal,
               "%shandleAuxDataList packet holds at most %d of the %d data items",
               clientLogPrefix().c_str(), readable, count);

  for (int i = 0; i < readable && packet->isValid(); ++i)
  {
    const int readBefore = packet->getDataReadLength();
    const QString name = readString(packet);
    OvLog::log(OvLog::Normal, "%sAdding data item: %s", clientLogPrefix().c_str(),
               name.toLatin1().constData());
    const QString shape = readString(packet);
    const std::int32_t primaryColor = packet->bufToByte4();
    const int size = packet->bufToByte4();
    const int layer = packet->bufToByte4();
    const int defaultInterval = packet->bufToByte4();
    const std::int32_t secondaryColor = packet->bufToByte4();
    // A record cut short is no record.
    if (!packet->isValid() || packet->getDataReadLength() == readBefore)
      break;

    lock("OvQClientRobotToolkit::handleAuxDataList()");
    myAuxDataList.emplace_back(name.toLatin1().toStdString(), defaultInterval);
    unlock("OvQClientRobotToolkit::handleAuxDataList()");

    QCoreApplication::postEvent(
        this, new OvQMapPrototypeEvent(name, shape, toColor(primaryColor), toColor(secondaryColor),
                                       size, layer, OvQMapPrototypeMgr::DEFAULT_ON));

    requestDataObject(getAuxData(name), false);
  }
  handleDataInitialized(QStringLiteral("auxPolyData"));
}

void OvQClientRobotToolkit::handleAuxDataListItem(OvNetPacket *packet)
{
  if (!OVQ_ASSERT(packet != NULL))
    return;

  // A packet without data ends the list; drawings after its end are not
  // part of it.
  lock("OvQClientRobotToolkit::handleAuxDataList()");
  const bool isEnded = myIsAuxDataListEnded;
  if (packet->getDataLength() == 0)
    myIsAuxDataListEnded = true;
  unlock("OvQClientRobotToolkit::handleAuxDataList()");
  if (packet->getDataLength() == 0)
  {
    handleDataInitialized(QStringLiteral("auxPolyData"));
    return;
  }
  if (isEnded)
    return;

  const QString name = readString(packet);
  const QString shape = readString(packet);
  const std::int32_t primaryColor = packet->bufToByte4();
  const int size = packet->bufToByte4();
  const int layer = packet->bufToByte4();
  const int defaultInterval = packet->bufToByte4();
  const std::int32_t secondaryColor = packet->bufToByte4();
  const QString visibilityText = readString(packet);
  if (!packet->isValid())
    return;
  const int visibility = OvQMapPrototypeMgr::toVisibility(visibilityText);

  lock("OvQClientRobotToolkit::handleAuxDataList()");
  myAuxDataList.emplace_back(name.toLatin1().toStdString(), defaultInterval);
  unlock("OvQClientRobotToolkit::handleAuxDataList()");

  QCoreApplication::postEvent(
      this, new OvQMapPrototypeEvent(name, shape, toColor(primaryColor), toColor(secondaryColor),
                                     size, layer, visibility));

  requestDataObject(getAuxData(name), false);
}

// --- The command lists: the GUI thread ---

void OvQClientRobotToolkit::processCommandList(OvNetPacket *packet)
{
  handleCommandList(packet, false);
  handleDataInitialized(QStringLiteral("Command List"));
}

void OvQClientRobotToolkit::processStringCommandList(OvNetPacket *packet)
{
  handleCommandList(packet, true);
  handleDataInitialized(QStringLiteral("String Command List"));
}

void OvQClientRobotToolkit::handleCommandList(OvNetPacket *packet, bool isStringCommands)
{
  if (!OVQ_ASSERT(packet != NULL))
    return;
  OvQClientRobotCommander *commander =
      dynamic_cast<OvQClientRobotCommander *>(OvQRobotCommander::getIt(robotId()));
  if (!OVQ_ASSERT(commander != NULL))
    return;

  const int count = packet->bufToByte2();
  OvLog::log(OvLog::Normal, "%shandleCommandList received list of %d commands",
             clientLogPrefix().c_str(), count);
  const int readable = packet->boundedCount(count, MIN_COMMAND_RECORD_BYTES);
  if (readable < count)
    OvLog::log(OvLog::Normal, "%shandleCommandList packet holds at most %d of the %d commands",
               clientLogPrefix().c_str(), readable, count);

  for (int i = 0; i < readable && packet->isValid(); ++i)
  {
    const int readBefore = packet->getDataReadLength();
    const QString name = readString(packet);
    const QString description = readString(packet);
    if (!packet->isValid() || packet->getDataReadLength() == readBefore)
      break;
    commander->addCustomCommand(name, description, isStringCommands);
  }
}

// --- Drawing prototypes: the GUI thread ---

bool OvQClientRobotToolkit::registerPrototype(const QString &name, const QString &shape,
                                              const QColor &primary, const QColor &secondary,
                                              int size, int layer, int visibility)
{
  Q_UNUSED(secondary);
  if (!OVQ_ASSERT((size > 0) && (layer >= OvQ::NULL_LAYER_ID) && (layer <= OvQ::UI_LAYER)))
    return false;

  if (layer == 0)
    layer = (name == QLatin1String("path")) ? 70 : 35;

  OvQMapItemUserPrefs *prefs = new OvQMapItemUserPrefs(name, primary, size, false, nullptr);
  OVQ_CHECK_PTR(prefs);
  OvQRobotAuxPolyData *subject = new OvQRobotAuxPolyData(0, nullptr);
  OVQ_CHECK_PTR(subject);

  OvQMapPolyItem *item = nullptr;
  if (shape == QLatin1String("polyArrows"))
    item = new OvQMapPolyArrows(subject, prefs, nullptr, layer);
  else if (shape == QLatin1String("polyDots"))
    item = new OvQMapPolyDots(subject, prefs, nullptr, layer);
  else if (shape == QLatin1String("polyLine"))
    item = new OvQMapPolyLine(subject, prefs, nullptr, layer);
  else if (shape == QLatin1String("polyPoints"))
    item = new OvQMapPolyPoints(subject, prefs, nullptr, layer);
  else if (shape == QLatin1String("polySegments"))
    item = new OvQMapPolySegments(subject, prefs, nullptr, layer);

  if (item == nullptr)
  {
    // Nothing is registered for a shape the client cannot draw, so nothing
    // would ever release these.
    delete prefs;
    delete subject;
    return false;
  }
  // The prototype item keeps the preferences: they go when the prototype
  // manager releases the item. The manager keeps the subject prototype.
  prefs->setParent(item);

  OvQMapRobotPrototypeMgr *mgr = getPrototypeMgr();
  if (mgr == nullptr)
  {
    delete item;
    delete subject;
    return false;
  }

  item->setActive(false);
  item->setSelectable(false);

  QString display = name;
  if (!display.isEmpty())
    display[0] = display[0].toUpper();
  if (display.endsWith(QLatin1String("Current")))
    display.chop(7);

  // The item carries the layer of the type.
  return mgr->registerType(name, item, subject, display, QString(), QString(), visibility, false,
                           true);
}
