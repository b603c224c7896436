#include "OvQClientRobotToolkit.h"

#include "OvClientBase.h"
#include "OvQClientBaseManager.h"
#include "OvQEventTypes.h"

#include <QEvent>

void OvQClientRobotToolkit::customEvent(QEvent *event)
{
  if (event != nullptr && event->type() == OvQEventTypes::type(OvQEventTypes::CONNECT_EVENT))
  {
    handleConnectEvent();
    return;
  }
  OvQRobotToolkit::customEvent(event);
}

void OvQClientRobotToolkit::handleConnectEvent()
{
  if (isShuttingDown() || myClientBase == nullptr)
    return;
  setConnected(true);
  checkDataExists();
  requestData();
  if (myClientBase->hasData("clientList"))
  {
    myUseClientBaseManager = false;
    myClientBase->runAsync();
  }
  else
    OvQClientBaseManager::getIt()->addClient(robotId(), myClientBase);
  setInit(true);
}

void OvQClientRobotToolkit::receiveAuxDataList(OvNetPacket *) {}
void OvQClientRobotToolkit::receiveAuxDataListItem(OvNetPacket *) {}
void OvQClientRobotToolkit::receiveCommandList(OvNetPacket *) {}
void OvQClientRobotToolkit::receiveStringCommandList(OvNetPacket *) {}
void OvQClientRobotToolkit::handleAuxDataList(OvNetPacket *) {}
void OvQClientRobotToolkit::handleAuxDataListItem(OvNetPacket *) {}
void OvQClientRobotToolkit::processCommandList(OvNetPacket *) {}
void OvQClientRobotToolkit::processStringCommandList(OvNetPacket *) {}
void OvQClientRobotToolkit::handleCommandList(OvNetPacket *, bool) {}

bool OvQClientRobotToolkit::registerPrototype(const QString &, const QString &, const QColor &,
                                              const QColor &, int, int, int)
{
  return false;
}
