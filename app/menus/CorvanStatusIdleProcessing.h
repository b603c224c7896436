#ifndef CORVANSTATUSIDLEPROCESSING_H
#define CORVANSTATUSIDLEPROCESSING_H

#include "OvQHBox.h"
#include "OvQHasModifiableRobotId.h"

class QLabel;

/// An hourglass while a robot has work waiting for its next idle time (its
/// server's idle-processing status); an empty space of the same size
/// otherwise. With the text flag the words "Idle Processing Pending" follow.
///
/// The owner tells it the state (handleIdleProcessingPendingChanged); with
/// the follow flag it also follows the current robot from the next change of
/// the current robot on, starting clear. GUI thread only.
class CorvanStatusIdleProcessing : public OvQHBox, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  CorvanStatusIdleProcessing(int robotId, QWidget *parent, bool isFollowingCurrentRobot, bool isShowingText);
  ~CorvanStatusIdleProcessing() override;

  int robotId() const override;
  bool isPendingShown() const { return myIsPending; }

public slots:
  void setRobotId(int robotId) override;
  /// Shows the hourglass while work is pending.
  virtual void handleIdleProcessingPendingChanged(bool isPending);

private:
  int myRobotId;
  bool myIsFollowingCurrentRobot;
  QLabel *myIconLabel;
  QLabel *myTextLabel; // null without the text flag
  bool myIsPending;
};

#endif // CORVANSTATUSIDLEPROCESSING_H
