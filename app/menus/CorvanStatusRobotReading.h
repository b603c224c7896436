#ifndef CORVANSTATUSROBOTREADING_H
#define CORVANSTATUSROBOTREADING_H

#include "OvQHBox.h"
#include "OvQHasModifiableRobotId.h"

#include <QPointer>
#include <QString>

class CorvanMainWindow;
class OvQRobotData;
class QLabel;
class QTimer;

/// One reading of a robot's data (its battery, its temperature): an icon
/// naming the reading's level, the value beside it while the details are
/// shown, and the value as tool tip. Entering the alarm level blinks the
/// icon for BLINK_STEPS steps, then leaves the alarm icon with red text, and
/// asks the main window to warn the user once.
///
/// A subclass reads its value in refresh() and hands the text and the level
/// on to showValueText() and showLevel(); it calls startFollowing() at the
/// end of its constructor. Made for one robot by its owner, which calls
/// refresh() when it wants the display brought up to date; with the follow
/// flag it instead follows the current robot from the next change of the
/// current robot on and redraws on every change of the robot data. GUI
/// thread only.
class CorvanStatusRobotReading : public OvQHBox, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  static constexpr int BLINK_INTERVAL_MS = 500;
  static constexpr int BLINK_STEPS = 30;

  /// What tells one kind of reading from another; the texts and the icon
  /// table are static.
  struct Kind
  {
    /// The class name in debug lines.
    const char *className;
    const char *timerName;
    /// The level that blinks and warns.
    int alarmLevel;
    /// Icon file of each level, indexed by level; level 0 has no reading.
    const char *const *levelIcons;
    /// Icon shown on the odd blink steps.
    const char *blinkIcon;
  };

  ~CorvanStatusRobotReading() override;

  int robotId() const override;
  /// The tool tip of the value last shown.
  virtual QString toolTipText() const = 0;
  int level() const { return myLevel; }
  /// The icon file shown.
  QString iconFileName() const { return myIconFileName; }
  /// The value shown beside the icon (also while the details are hidden).
  QString detailsText() const;
  bool isBlinking() const;

  /// Applies the colour to the indicator and its labels.
  virtual void setPaletteBackgroundColor(const QColor &color);

public slots:
  virtual void setShowDetails(bool isShowing);
  virtual void handleInitialized();
  virtual void handleDataChanged();
  /// Reads the robot data and shows what changed.
  virtual void refresh() = 0;
  /// One blink step.
  virtual void handleTimeout();
  void setRobotId(int robotId) override;
  virtual void refreshPixmaps();

protected:
  CorvanStatusRobotReading(const Kind &kind, QWidget *parent, bool followsCurrentRobot, bool showsDetails);

  /// Registers with the environment to follow the current robot, or takes
  /// the robot at once when the indicator does not follow.
  void startFollowing(int robotId);

  bool event(QEvent *event) override;
  virtual void setStatusPixmap(const QString &fileName);

  /// The robot data read; null without one.
  OvQRobotData *robotData() const { return myRobotDataPtr.data(); }
  /// Forgets the value last shown, for a new robot.
  virtual void clearReading() = 0;
  /// Whether the robot data has this reading at all; called once the data
  /// is initialized, and the place to hide an indicator that has nothing to
  /// show.
  virtual bool hasReading(OvQRobotData *data);
  /// Asks the main window to warn that the alarm level was entered.
  virtual void warnOfAlarm(CorvanMainWindow *mainWindow, OvQRobotData *data) = 0;

  /// Writes the value beside the icon; the label only ever grows, so that
  /// the status bar does not jitter.
  void showValueText(const QString &text);
  /// Shows the level's icon when the level changed: entering the alarm level
  /// starts the blink and warns, any other level takes black text.
  void showLevel(int level, OvQRobotData *data);

private:
  void setTextColor(const QColor &color);

  const Kind myKind;
  int myRobotId;
  bool myFollowsCurrentRobot;
  bool myShowsDetails;
  bool myIsRefreshConnected;
  QLabel *myIconLabel;
  QLabel *myTextLabel;
  QPointer<OvQRobotData> myRobotDataPtr;
  int myLevel;
  int myBlinkCount;
  QTimer *myTimer;
  QString myIconFileName;
};

#endif // CORVANSTATUSROBOTREADING_H
