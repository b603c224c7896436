#ifndef CORVANSTATUSROBOTTEMPERATURE_H
#define CORVANSTATUSROBOTTEMPERATURE_H

#include "OvQHBox.h"
#include "OvQHasModifiableRobotId.h"

#include <QPointer>
#include <QString>

class OvQRobotData;
class QLabel;

/// A robot's temperature as a thermometer coloured by its level (low,
/// medium from the server's high threshold, high from its shutdown
/// threshold), with the degrees beside it while the details are shown.
///
/// Made for one robot by its owner, which calls refresh() when it wants the
/// picture brought up to date. With the follow flag it also follows the
/// current robot from the next change of the current robot on. GUI thread
/// only.
class CorvanStatusRobotTemperature : public OvQHBox, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  CorvanStatusRobotTemperature(int robotId, QWidget *parent, bool isFollowingCurrentRobot,
                               bool isShowingDetails);
  ~CorvanStatusRobotTemperature() override;

  int robotId() const override;
  /// The level shown (CorvanStatusGlyphs' TEMPERATURE levels).
  int level() const { return myLevel; }
  /// The degrees shown; empty without details.
  QString detailsText() const;
  bool isShowingDetails() const { return myIsShowingDetails; }

public slots:
  void setRobotId(int robotId) override;
  /// Reads the robot data; changes the picture and the number only when they
  /// changed.
  virtual void refresh();
  /// Shows or hides the degrees beside the thermometer.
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

#endif // CORVANSTATUSROBOTTEMPERATURE_H
