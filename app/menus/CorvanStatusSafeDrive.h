#ifndef CORVANSTATUSSAFEDRIVE_H
#define CORVANSTATUSSAFEDRIVE_H

#include "OvQHBox.h"
#include "OvQHasModifiableRobotId.h"

#include <QPointer>

class OvQRobotStatusData;
class QLabel;

/// A warning sign while a robot drives without its safe-drive protection (its
/// server reports the safe-drive status and it is off); an empty space of the
/// same size otherwise. With the text flag the words "Unsafe Drive" follow the
/// sign.
///
/// Made for one robot by its owner, which calls refresh() when it wants the
/// sign brought up to date. With the follow flag it also follows the current
/// robot from the next change of the current robot on. GUI thread only.
class CorvanStatusSafeDrive : public OvQHBox, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  CorvanStatusSafeDrive(int robotId, QWidget *parent, bool isFollowingCurrentRobot, bool isShowingText);
  ~CorvanStatusSafeDrive() override;

  int robotId() const override;
  /// Whether the warning is shown.
  bool isUnsafeShown() const { return myIsUnsafe; }

public slots:
  void setRobotId(int robotId) override;
  /// Reads the status data and shows or hides the warning.
  virtual void refresh();

private:
  void showUnsafe(bool isUnsafe);

  int myRobotId;
  bool myIsFollowingCurrentRobot;
  QPointer<OvQRobotStatusData> myStatusData;
  QLabel *myIconLabel;
  QLabel *myTextLabel; // null without the text flag
  bool myIsUnsafe;
};

#endif // CORVANSTATUSSAFEDRIVE_H
