#ifndef CORVANSCHEDULEBOX_H
#define CORVANSCHEDULEBOX_H

#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class CorvanCalendarDayView;
class CorvanMainWindowUserPrefs;
class OvQButtonWithPopup;
class OvQScheduleData;
class OvQToolButton;
class QAction;
class QMenu;

/// The Schedule tab of the routes, goals and schedule pane: the robot's
/// schedule for the day in a calendar (CorvanCalendarDayView), and below it
/// a Pause toggle button and a Resume button whose popup chooses how an
/// overdue schedule resumes ("Continue overdue routes" or "Skip overdue
/// routes"; the choice is kept in the main-window preferences as "cont" or
/// "skip").
///
/// Pause sends "pauseScheduler" (command 20); un-pressing it, or Resume,
/// sends "resumeScheduler" (command 21) with 1 to continue the overdue
/// routes or 0 to skip them. Un-pressing Pause resumes at once when nothing
/// is overdue and asks when something is; Resume uses the stored choice
/// without asking, and asks only when there is none.
///
/// While the robot's scheduler is paused with overdue or interrupted items
/// the box announces it once with itemsOverdue(true, pausedByUser), and
/// withdraws it once with itemsOverdue(false, false) when that is over.
///
/// The box follows the robot the pane gives it (setRobotId()); the
/// schedule data and the preferences are not owned. GUI thread only.
class CorvanScheduleBox : public QWidget
{
  Q_OBJECT

public:
  /// Ids of the resume popup's entries.
  static constexpr int CONTINUE_ID = 101;
  static constexpr int SKIP_ID = 102;
  /// Resume modes.
  static constexpr int RESUME_NO_CHOICE = 0;
  static constexpr int RESUME_CONTINUE = 1;
  static constexpr int RESUME_SKIP = 2;

  /// The robot id is not used: the pane calls setRobotId(). The preferences
  /// may be null.
  CorvanScheduleBox(int robotId, CorvanMainWindowUserPrefs *prefs, QWidget *parent = nullptr,
                    const char *name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  ~CorvanScheduleBox() override;

  CorvanScheduleBox(const CorvanScheduleBox &) = delete;
  CorvanScheduleBox &operator=(const CorvanScheduleBox &) = delete;

  virtual int robotId() const;

public slots:
  virtual void setRobotId(int robotId);
  /// Nothing here.
  virtual void handleMapDataLoaded(const QString &mapName, bool isLoaded);
  /// Nothing here.
  virtual void handleAboutToDeleteMapData(const QString &mapName);
  /// Follows the scheduler's paused state with both buttons.
  virtual void handlePausedChanged(bool isPaused);
  virtual void handlePauseToggled(bool isOn);
  virtual void handleResumeClicked();
  virtual void handleResumePopupActivated(int id);
  /// Follows the items' statuses with the overdue announcement.
  virtual void handleItemStatusChanged(int status);

public:
  /// Resumes the scheduler: 1 continues the overdue routes, 2 skips them,
  /// 0 asks when items are overdue.
  virtual void resume(int mode);
  virtual void setNotifying(bool isNotifying);

  int resumeMode() const { return myResumeMode; }
  bool isNotifying() const { return myIsNotifying; }
  /// Whether the operator paused the shown schedule with this box and it
  /// has not resumed since.
  bool isPausedByUser() const;
  /// Null while the robot has none.
  OvQScheduleData *scheduleData() const;
  CorvanCalendarDayView *dayView() const { return myDayView; }
  OvQToolButton *pauseButton() const { return myPauseButton; }
  OvQButtonWithPopup *resumeButton() const { return myResumeButton; }
  QMenu *resumePopup() const { return myResumePopup; }
  /// The popup's entry of an id, or null.
  QAction *resumeAction(int id) const;

signals:
  void itemsOverdue(bool isOverdue, bool isPausedByUser);

protected:
  /// Takes the mode of a popup id and stores it in the preferences.
  void setResumeMode(int id);
  /// The entries' check marks, the label and the tool tip of Resume.
  void updateResumeButton();
  /// The calendar's What's This help.
  void addHelp();
  /// The robot id of the schedule data; 0 without.
  int scheduleRobotId() const;
  /// The operator paused the schedule with this box: remembered for its
  /// robot until the schedule resumes or the operator un-presses Pause.
  void rememberPausedByUser(OvQScheduleData *data);
  void forgetPausedByUser(int scheduleRobotId);

  int myRobotId;
  QPointer<OvQScheduleData> myScheduleDataPtr;
  CorvanMainWindowUserPrefs *myPrefs; // not owned, may be null
  CorvanCalendarDayView *myDayView;
  OvQToolButton *myPauseButton;
  OvQButtonWithPopup *myResumeButton;
  QMenu *myResumePopup;
  QAction *myContinueAction;
  QAction *mySkipAction;
  int myResumeMode;
  bool myIsNotifying;
  /// The schedules (by robot id) the operator paused with this box, each
  /// with the watch of its resumption.
  QHash<int, QMetaObject::Connection> myPausedByUserWatches;
  /// The receiver of those watches, apart from the box's own connections
  /// to the shown schedule.
  QObject *myPauseWatcher;
};

#endif // CORVANSCHEDULEBOX_H
