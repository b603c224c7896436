#ifndef OVQROBOTUNIONSTARTUPSTATUSDATA_H
#define OVQROBOTUNIONSTARTUPSTATUSDATA_H

#include "OvQRobotStatusData.h"

#include <QList>
#include <QPointer>

#include <map>

/// The status data of the start-up toolkit: a status type is available when
/// some member robot offers it. Until it is initialized every true answer
/// found at a member is remembered; from then on only the remembered
/// answers count.
///
/// Member data objects are held by guarded pointers and never owned; a
/// member object deleted meanwhile is reported and skipped. GUI thread only.
class OvQRobotUnionStartupStatusData : public OvQRobotStatusData
{
  Q_OBJECT

public:
  explicit OvQRobotUnionStartupStatusData(int robotId);
  ~OvQRobotUnionStartupStatusData() override;

  bool isStatusAvailable(int statusType) override;
  /// Asks every status type once, then sets the state.
  void setInitialized(bool value) override;

  virtual void addRobot(int robotId);
  virtual void removeRobot(int robotId);

private:
  QList<QPointer<OvQRobotStatusData>> myMembers;
  std::map<int, bool> myIsAvailableMap;
};

#endif // OVQROBOTUNIONSTARTUPSTATUSDATA_H
