#ifndef CORVANSTATUSINDICATOR_H
#define CORVANSTATUSINDICATOR_H

#include "OvQHBox.h"
#include "OvQHasModifiableRobotId.h"

class OvQDataSubject;
class OvQRobotToolkit;

/// What the status-bar indicators that draw one data subject of a robot
/// share: the robot shown, whether the indicator follows the current robot,
/// and the binding to the robot's data subject.
///
/// setRobotId() lets go of the previous robot's subject, takes the new
/// robot's subject from its toolkit (dataOf()) and connects its initialized()
/// and destroyed(); once the subject is initialized the indicator draws it
/// with refresh(). A following indicator also redraws on every dataChanged();
/// one that does not follow draws once and afterwards only when its owner
/// calls refresh(). The indicator is enabled exactly while the robot it shows
/// has the subject: a following one disabled for a robot without it is
/// enabled again by the next robot that has it.
///
/// A subclass builds its widgets, then calls startFollowing() at the end of
/// its constructor. GUI thread only.
class CorvanStatusIndicator : public OvQHBox, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  ~CorvanStatusIndicator() override;

  int robotId() const override;

public slots:
  /// Switches to the robot; 0 shows no robot (the indicator hides).
  void setRobotId(int robotId) override;
  virtual void handleInitialized();
  virtual void handleDataChanged();
  virtual void handleDestroyed();
  /// Draws the bound data; does nothing without data.
  virtual void refresh() = 0;

protected:
  /// dataAssertion: the condition text logged when a slot finds no data, in
  /// the subclass's words (for example "myStatusData != NULL").
  CorvanStatusIndicator(QWidget *parent, bool followsCurrentRobot, const char *dataAssertion);

  /// Registers with the environment to follow the current robot, or takes
  /// the robot at once when the indicator does not follow.
  void startFollowing(int robotId);

  bool followsCurrentRobot() const { return myFollowsCurrentRobot; }
  /// The subject drawn; null without one.
  OvQDataSubject *boundData() const { return myData; }

  /// The subject of the robot this indicator draws; null when the robot has
  /// none.
  virtual OvQDataSubject *dataOf(OvQRobotToolkit *toolkit) const = 0;
  /// The new robot's toolkit was found; hasData tells whether it has the
  /// subject. Called once the indicator is enabled or disabled for it and
  /// before the subject is connected, so that what a subclass shows of the
  /// previous robot can be put aside here. Hides the indicator when there
  /// is no subject, so that nothing of the previous robot stays in view.
  virtual void handleRobotBound(bool hasData);

private:
  /// Logs the subclass's assertion when no data is bound.
  bool isDataBound() const;

  int myRobotId;
  bool myFollowsCurrentRobot;
  OvQDataSubject *myData;
  const char *myDataAssertion;
};

#endif // CORVANSTATUSINDICATOR_H
