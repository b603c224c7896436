#ifndef CORVANSTATUSROBOTVOLTAGE_H
#define CORVANSTATUSROBOTVOLTAGE_H

#include "OvQHBox.h"
#include "OvQHasModifiableRobotId.h"

#include <QPointer>
#include <QString>

class OvQRobotData;
class QLabel;

/// A robot's battery as a small battery filled to its level (high, medium,
/// low, empty, judged against the thresholds the server gave), with the
/// voltage or state of charge beside it while the details are shown.
///
/// Made for one robot by its owner, which calls refresh() when it wants the
/// picture brought up to date. With the follow flag it also follows the
/// current robot from the next change of the current robot on. GUI thread
/// only.
class CorvanStatusRobotVoltage : public OvQHBox, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  CorvanStatusRobotVoltage(int robotId, QWidget *parent, bool isFollowingCurrentRobot, bool isShowingDetails);
  ~CorvanStatusRobotVoltage() override;

  int robotId() const override;
  /// The level shown (CorvanStatusGlyphs' BATTERY levels).
  int level() const { return myLevel; }
  /// The number shown beside the battery; empty without details.
  QString detailsText() const;
  bool isShowingDetails() const { return myIsShowingDetails; }

public slots:
  void setRobotId(int robotId) override;
  /// Reads the robot data; changes the picture and the number only when they
  /// changed.
  virtual void refresh();
  /// Shows or hides the number beside the battery.
  virtual void setShowDetails(bool isShowing);

private:
  int myRobotId;
  bool myIsFollowingCurrentRobot;
  bool myIsShowingDetails;
  QPointer<OvQRobotData> myRobotDataPtr;
  QLabel *myIconLabel;
  QLabel *myTextLabel;
  int myLevel;
  QString myText;
};

#endif // CORVANSTATUSROBOTVOLTAGE_H
