#ifndef CORVANSTATUSIDLEPROCESSING_H
#define CORVANSTATUSIDLEPROCESSING_H

#include "OvQHBox.h"
#include "OvQHasAnimation.h"
#include "OvQHasModifiableRobotId.h"

#include <QPointer>

class OvQRobotStatusData;
class QHideEvent;
class QLabel;
class QShowEvent;

/// Visible while a robot has an update pending that it applies when idle
/// (its server's idle-processing status): an animated icon and, with the
/// text flag, the words "Update Pending". Hidden otherwise.
///
/// It follows the robot's status data itself; with the follow flag it also
/// follows the current robot from the next change of the current robot on.
/// While shown it animates: without end when it follows the current robot,
/// five full cycles otherwise (a robot list item), then it rests on the
/// first frame. GUI thread only.
class CorvanStatusIdleProcessing : public OvQHBox, public OvQHasModifiableRobotId, public OvQHasAnimation
{
  Q_OBJECT

public:
  static constexpr int FRAME_COUNT = 12;

  CorvanStatusIdleProcessing(int robotId, QWidget *parent, bool isFollowingCurrentRobot, bool isShowingText);
  ~CorvanStatusIdleProcessing() override;

  int robotId() const override;
  bool isPendingShown() const { return myIsPending; }
  /// The frame on the icon, 0 to FRAME_COUNT - 1.
  int frame() const { return myFrame; }

public slots:
  void setRobotId(int robotId) override;
  void nextAnimationStep() override;
  /// Shows the indicator while an update is pending.
  virtual void handleIdleProcessingPendingChanged(bool isPending);
  virtual void handleRobotStatusDataDestroyed();

protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  void showFrame(int index);

  int myRobotId;
  bool myIsFollowingCurrentRobot;
  QLabel *myIconLabel;
  QLabel *myTextLabel; // null without the text flag
  int myFrame;
  int myCycleCount;
  QPointer<OvQRobotStatusData> myRobotStatusData;
  bool myIsPending;
};

#endif // CORVANSTATUSIDLEPROCESSING_H
