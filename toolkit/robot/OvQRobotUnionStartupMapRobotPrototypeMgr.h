#ifndef OVQROBOTUNIONSTARTUPMAPROBOTPROTOTYPEMGR_H
#define OVQROBOTUNIONSTARTUPMAPROBOTPROTOTYPEMGR_H

#include "OvQMapRobotPrototypeMgr.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <string>
#include <vector>

/// The map item prototypes of the start-up toolkit: it registers nothing
/// itself and answers from the prototype managers of the member robots. A
/// member knows a type when it has an item prototype for it.
///
/// The list of types is merged from the members present when it is first
/// asked for and does not change afterwards; the other answers keep
/// following the members that remain.
///
/// Member managers are held by guarded pointers and never owned; a member
/// manager deleted meanwhile is reported and skipped. GUI thread only.
class OvQRobotUnionStartupMapRobotPrototypeMgr : public OvQMapRobotPrototypeMgr
{
  Q_OBJECT

public:
  explicit OvQRobotUnionStartupMapRobotPrototypeMgr(int robotId);
  ~OvQRobotUnionStartupMapRobotPrototypeMgr() override;

  /// The members' types in member order, each once; merged on the first
  /// call only.
  QStringList registeredTypes() override;
  /// The first member's non-null answer.
  OvQMapCoordItem *itemPrototype(const QString &type) override;
  OvQCoordDataSubject *subjectPrototype(const QString &type) override;
  /// The first member's non-empty text, else an empty text.
  QString toDisplay(const QString &type) override;
  QString description(const QString &type) override;
  /// The most visible setting among the members that know the type;
  /// ALWAYS_OFF when none does.
  int visibility(const QString &type) override;
  /// True when a member that knows the type answers true.
  bool isMapDataItem(const QString &type) override;
  /// The first member's non-null pixmap, else a null pixmap.
  QPixmap pixmap(const QString &type) override;

  /// Adds the prototype manager of the robot's toolkit as a member; the
  /// union's own robot id is refused.
  virtual void addRobot(int robotId);
  /// Drops the first member manager of that robot; nothing else changes.
  virtual void removeRobot(int robotId);

private:
  /// The member managers still alive, in order; a deleted one is reported.
  std::vector<OvQMapRobotPrototypeMgr *> liveMembers() const;

  QList<QPointer<OvQMapRobotPrototypeMgr>> myMembers;
  std::vector<std::string> myTypes;
  bool myIsTypesMerged = false;
};

#endif // OVQROBOTUNIONSTARTUPMAPROBOTPROTOTYPEMGR_H
