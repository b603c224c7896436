#ifndef CORVANMAINWINDOWUSERPREFS_H
#define CORVANMAINWINDOWUSERPREFS_H

#include "OvQMainWindowUserPrefs.h"

#include <QString>
#include <QStringList>

/// The application's main-window preferences, group "/MainWindow" (the base's
/// keys, then its own): the robot that was current at the last save and
/// whether to make it current again at start-up, and the robot list's columns.
///
/// It also carries what the command line asked of this run only: font size,
/// strut size, hidden and added items, single-click mode and the routes
/// label. These are never saved and never read; the start-up sets them right
/// after construction. Hidden and added items are kept lower-cased, and
/// isHidden() and isAdded() ignore case.
///
/// Made once by the start-up with the read-now flag and handed to the
/// environment, from which the main window takes it. GUI thread only.
class CorvanMainWindowUserPrefs : public OvQMainWindowUserPrefs
{
  Q_OBJECT

public:
  /// With readNow the saved state is read at once and saved again when the
  /// application is about to quit.
  explicit CorvanMainWindowUserPrefs(bool readNow, QObject *parent = nullptr,
                                     const char *name = nullptr);
  ~CorvanMainWindowUserPrefs() override;

  /// Copies this class's values, the run-only ones included, not the base's;
  /// false for null or another class. Emits nothing.
  bool setPrefs(const OvQUserPrefs *other) override;
  OvQUserPrefs *clone() override;
  OvQUserPrefs *createDefault() override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  /// "/isRestoreCurrentRobot", true unless saved otherwise.
  virtual bool isRestoreCurrentRobot() const;
  /// "/currentRobot": the name of the robot current at the last save; null
  /// when none was saved.
  virtual QString getCurrentRobot() const;
  /// "/RobotList/fields": the robot list's column names; "Status" and
  /// "Icons" until saved otherwise.
  virtual QStringList getRobotListFields() const;

  // Run only.
  /// -1 when not given.
  virtual int getFontSize() const;
  virtual int getStrutWidth() const;
  virtual int getStrutHeight() const;
  virtual bool isSingleClickMode() const;
  virtual QString getRoutesLabel() const;
  /// Lower-cased.
  virtual QStringList getHiddenItems() const;
  virtual QStringList getAddedItems() const;
  /// Whether the item was given to hide (or to add), in any case.
  virtual bool isHidden(const QString &item) const;
  virtual bool isAdded(const QString &item) const;

public slots:
  virtual void setCurrentRobot(const QString &robotName);
  virtual void setRobotListFields(const QStringList &fields);

  // Run only; none of them notifies.
  virtual void setFontSize(int pointSize);
  virtual void setStrutWidth(int width);
  virtual void setStrutHeight(int height);
  virtual void setSingleClickMode(bool isSingleClick);
  virtual void setRoutesLabel(const QString &label);
  /// Replaces the list with the items lower-cased.
  virtual void setHiddenItems(const QStringList &items);
  virtual void setAddedItems(const QStringList &items);

private:
  QString myCurrentRobot;
  bool myIsRestoreCurrentRobot;
  QStringList myRobotListFields;
  int myFontSize;
  int myStrutWidth;
  int myStrutHeight;
  bool myIsSingleClickMode;
  QString myRoutesLabel;
  QStringList myHiddenItems;
  QStringList myAddedItems;
};

#endif // CORVANMAINWINDOWUSERPREFS_H
