#include "OvQClientMessageMgr.h"

OvQClientMessageMgr::OvQClientMessageMgr(int robotId, OvClientBase *clientBase,
                                         bool isAlwaysShowMessages)
  : OvQMessageMgr(robotId, isAlwaysShowMessages),
    myClientBase(clientBase)
{
}

OvQClientMessageMgr::~OvQClientMessageMgr() = default;
