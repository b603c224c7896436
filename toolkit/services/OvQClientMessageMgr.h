#ifndef OVQCLIENTMESSAGEMGR_H
#define OVQCLIENTMESSAGEMGR_H

#include "OvQMessageMgr.h"

class OvClientBase;

/// The message manager of one robot server connection: the form of
/// OvQMessageMgr that the robot's toolkit makes and hands out.
class OvQClientMessageMgr : public OvQMessageMgr
{
  Q_OBJECT

public:
  /// The connection is not owned; the always-show flag is true for a central
  /// server.
  OvQClientMessageMgr(int robotId, OvClientBase *clientBase, bool isAlwaysShowMessages);
  ~OvQClientMessageMgr() override;

protected:
  OvClientBase *myClientBase;
};

#endif // OVQCLIENTMESSAGEMGR_H
