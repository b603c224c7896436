#ifndef CORVANMAINWINDOWUSERPREFS_H
#define CORVANMAINWINDOWUSERPREFS_H

#include "OvQMainWindowUserPrefs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

/// The application's main-window preferences, group "/MainWindow" (the base's
/// keys, then its own).
///
/// Saved per user: the pane table (for each pane id of CorvanMainWindow
/// whether it is shown, its last width and its current tab), the pane layout
/// flags, the map pane's detail switches, the camera pane's video and audio
/// counts, splitter sizes and per-camera controls, the map pane's splitter
/// sizes, the robot list's columns, this station's pickup location, the robot
/// that was current at the last save and whether to make it current again,
/// the routes box's patrol mode, the delivery pane's smart-call switch and
/// the schedule box's resume choice.
///
/// It also carries what the command line asked of this run only: font size,
/// strut size, hidden and added items, single-click mode and the routes
/// label. These are never saved and never read; the start-up sets them right
/// after construction. Hidden and added items are kept lower-cased, and
/// isHidden() and isAdded() ignore case.
///
/// Made once by the start-up with the read-now flag and handed to the
/// environment, from which the main window takes it. It never saves itself:
/// its owner calls saveState(). A bad pane id, a negative width or a column
/// count below 1 is reported with the toolkit's assertion line and changes
/// nothing. GUI thread only.
class CorvanMainWindowUserPrefs : public OvQMainWindowUserPrefs
{
  Q_OBJECT

public:
  /// The most video controls the camera pane's list is grown to; a larger
  /// count (a damaged settings file) is refused.
  static const int MAX_VIDEO_COUNT = 1024;

  /// With readNow the saved state is read at once.
  explicit CorvanMainWindowUserPrefs(bool readNow, QObject *parent = nullptr,
                                     const char *name = nullptr);
  ~CorvanMainWindowUserPrefs() override;

  /// Copies every value of this class, the run-only ones included, not the
  /// base's; false for null or another class. Emits nothing.
  bool setPrefs(const OvQUserPrefs *other) override;
  OvQUserPrefs *clone() override;
  OvQUserPrefs *createDefault() override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  // Pane table; a pane id outside the window's panes answers 0, false or an
  // empty text.
  /// The pane's last width in pixels; 0 when none was saved.
  virtual int paneWidth(int pane) const;
  virtual bool isPaneVisible(int pane) const;
  virtual QString paneCurrentTab(int pane) const;

  /// The goal that is this station's pickup location.
  virtual QString location() const;
  /// "/isRestoreCurrentRobot", true unless saved otherwise.
  virtual bool isRestoreCurrentRobot() const;
  /// The name of the robot current at the last save; null when none.
  virtual QString currentRobot() const;
  /// The delivery pane's Call button waits for the robot to take pickups.
  virtual bool isSmartDelivery() const;
  virtual bool isDetailsVisible() const;
  virtual bool isCustomVisible() const;
  /// At least 1.
  virtual int customColCount() const;
  virtual bool isReverseCameraOrder() const;
  /// Bit set of CorvanMainWindow's pane layout flags; 5 by default.
  virtual int paneLayout() const;
  virtual bool isContinuousPatrol() const;
  virtual int videoCount() const;
  virtual int audioCount() const;
  /// The camera pane's splitter sizes (logged as they are returned).
  virtual QList<int> audioVideoSplitterSizes() const;
  virtual QList<int> mapSplitterSizes() const;
  /// Whether the video control shows its controls; true for an index
  /// outside the list.
  virtual bool isControlsVisible(int videoIndex) const;
  /// The robot list's column names; "Status" and "Icons" until saved
  /// otherwise.
  virtual QStringList robotListFields() const;
  /// "cont", "skip" or empty.
  virtual QString resSched() const;

  // Run only.
  /// -1 when not given.
  virtual int fontSize() const;
  virtual int strutWidth() const;
  virtual int strutHeight() const;
  /// Lower-cased.
  virtual QStringList hiddenItems() const;
  virtual QStringList addedItems() const;
  /// Whether the item was given to hide (or to add), in any case.
  virtual bool isHidden(const QString &item) const;
  virtual bool isAdded(const QString &item) const;
  virtual bool isSingleClickMode() const;
  virtual QString routesLabel() const;

public slots:
  /// Refuses a negative width. Emits nothing.
  virtual void setPaneWidth(int pane, int width);
  /// Stores and announces paneVisibleChanged() on every call.
  virtual void setPaneVisible(int pane, bool isVisible);
  /// Announces paneVisibleChanged() without storing anything.
  virtual void notifyPaneVisible(int pane, bool isVisible);
  virtual void setPaneCurrentTab(int pane, const QString &tab);
  /// Announces prefsChanged() on every call.
  virtual void setLocation(const QString &location);
  virtual void setCurrentRobot(const QString &robotName);
  /// Announces prefsChanged() on every call.
  virtual void setSmartDelivery(bool isSmart);
  // These announce prefsChanged() only when the value changes.
  virtual void setDetailsVisible(bool isVisible);
  virtual void setCustomVisible(bool isVisible);
  /// Refuses a count below 1.
  virtual void setCustomColCount(int count);
  virtual void setReverseCameraOrder(bool isReverse);
  /// Announces paneLayoutChanged() (not prefsChanged()) when it changes.
  virtual void setPaneLayout(int layout);
  virtual void setContinuousPatrol(bool isContinuous);
  /// Grows the controls list to at least count entries (shown); the list
  /// never shrinks. Refuses a count above MAX_VIDEO_COUNT.
  virtual void setVideoCount(int count);
  virtual void setAudioCount(int count);
  /// Logs the sizes and stores them; emits nothing.
  virtual void setAudioVideoSplitterSizes(const QList<int> &sizes);
  virtual void setMapSplitterSizes(const QList<int> &sizes);
  /// Ignored for an index outside the controls list.
  virtual void setControlsVisible(int videoIndex, bool isVisible);
  virtual void setRobotListFields(const QStringList &fields);
  virtual void setResSched(const QString &choice);

  // Run only; none of them notifies.
  virtual void setFontSize(int pointSize);
  virtual void setStrutWidth(int width);
  virtual void setStrutHeight(int height);
  /// Replaces the list with the items lower-cased.
  virtual void setHiddenItems(const QStringList &items);
  virtual void setAddedItems(const QStringList &items);
  virtual void setSingleClickMode(bool isSingleClick);
  virtual void setRoutesLabel(const QString &label);

signals:
  /// The pane's visibility was set (or announced), changed or not.
  void paneVisibleChanged(int pane, bool isVisible);
  /// The pane layout flags changed.
  void paneLayoutChanged(int layout);

protected:
  /// The look-and-feel keys of this class, inside the base's "/LookAndFeel".
  void doSaveLookAndFeel(QSettings *settings) override;
  /// Reads them straight into the members, announcing nothing.
  void doReadLookAndFeel(QSettings *settings) override;

private:
  struct PaneInfo
  {
    bool isVisible = true;
    int width = 0;
    QString currentTab;
  };

  /// Reports a pane id outside the window's panes.
  static bool isPaneValid(int pane);

  QString myLocation;
  QString myCurrentRobot;
  bool myIsRestoreCurrentRobot;
  int myPaneLayout;
  bool myIsDetailsVisible;
  bool myIsCustomVisible;
  int myCustomColCount;
  bool myIsReverseCameraOrder;
  bool myIsContinuousPatrol;
  bool myIsSmartDelivery;
  int myVideoCount;
  int myAudioCount;
  QList<int> myAudioVideoSizes;
  QList<int> myMapSizes;
  QList<bool> myControlsVisible;
  QStringList myRobotListFields;
  QString myResSched;
  int myFontSize;
  int myStrutWidth;
  int myStrutHeight;
  QStringList myHiddenItems;
  QStringList myAddedItems;
  bool myIsSingleClickMode;
  QString myRoutesLabel;
  /// Indexed by pane id; filled last at construction.
  QVector<PaneInfo> myPanes;
};

#endif // CORVANMAINWINDOWUSERPREFS_H
