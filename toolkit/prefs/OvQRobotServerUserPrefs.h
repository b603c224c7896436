#ifndef OVQROBOTSERVERUSERPREFS_H
#define OVQROBOTSERVERUSERPREFS_H

#include "OvQStringHistoryUserPrefs.h"

/// Robot server preferences (group "/Robots"): the history of robot servers
/// (each entry a server text, the host alone or host:port), the auto-connect
/// choice, the normal and long connection time-outs, whether the user details
/// of a rejected login are shown and logged, and whether sub-robot changes
/// are delayed. Settings that hold only the former group "/Robot" are taken
/// over on the first read and written in the new layout on the next save.
class OvQRobotServerUserPrefs : public OvQStringHistoryUserPrefs
{
  Q_OBJECT

public:
  explicit OvQRobotServerUserPrefs(bool readNow, QObject *parent = nullptr,
                                   const char *name = nullptr);
  ~OvQRobotServerUserPrefs() override;

  /// Copies only the six own values, not the current text or the history;
  /// emits nothing.
  bool setPrefs(const OvQUserPrefs *other) override;
  OvQUserPrefs *clone() override;
  OvQUserPrefs *createDefault() override;
  QString getGroupName() const override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;
  /// True when the group holds "/isAutoConnect".
  bool hasState(QSettings *settings) override;
  /// "/Robot".
  QString getLegacyGroupName() const override;
  void doReadLegacyState(QSettings *settings) override;

  /// True when either the saved or the for-this-run flag is set.
  virtual bool isAutoConnect() const;
  /// Milliseconds.
  virtual int getNormalConnTimeout() const;
  virtual int getLongConnTimeout() const;
  /// Whether the user details of a rejected login are shown and logged.
  virtual bool isShowAndLogPassword() const;
  virtual bool isDelaySubRobotChanges() const;

public slots:
  virtual void setAutoConnect(bool isAutoConnect);
  /// Auto-connect for this run only; never saved, no signal.
  virtual void setAutoConnectThisSession(bool isAutoConnect);
  /// No signal.
  virtual void setShowAndLogPassword(bool isShow);

private:
  bool myIsAutoConnect;
  bool myIsAutoConnectThisSession;
  int myNormalConnTimeout;
  int myLongConnTimeout;
  bool myIsShowAndLogUserDetails;
  bool myIsDelaySubRobotChanges;
};

#endif // OVQROBOTSERVERUSERPREFS_H
