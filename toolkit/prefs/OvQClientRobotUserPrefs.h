#ifndef OVQCLIENTROBOTUSERPREFS_H
#define OVQCLIENTROBOTUSERPREFS_H

#include "OvQUserPrefs.h"

#include <QStringList>

#include <memory>

class QEvent;

/// How the client talks to robot servers (group "/Client"): the request
/// interval of every kind of robot data, and the connection options (TCP
/// only, retry until connected, connect time-out, time-out of a backed-up
/// send queue, missed video packets tolerated, and the thresholds with which
/// the communication monitor grades heartbeats and acknowledgements).
///
/// One live object serves the whole program, so a data type has the same
/// interval for every robot. A request interval is in milliseconds; a
/// negative interval means none is stored for the name, and 0 means the data
/// is not requested.
///
/// The interval setters and setPrefs() post emit-signal events to the object
/// instead of emitting, so requestIntervalChanged() and the prefsChanged()
/// that follows it reach their receivers on the object's thread after the
/// setter returned. The plain option setters emit prefsChanged() at once.
///
/// Names of custom data types come from robot servers: they are escaped
/// before they become settings keys or entries of the "|" list
/// "/customTypes", so a "/" or "|" in a name can neither reach another key
/// nor split the list.
class OvQClientRobotUserPrefs : public OvQUserPrefs
{
  Q_OBJECT

public:
  /// Emit-signal ids this class posts to itself.
  static constexpr int PREFS_CHANGED_SIGNAL = 87011;
  static constexpr int REQUEST_INTERVAL_CHANGED_SIGNAL = 87012;

  /// With readNow the group is read at once, written back completely at once
  /// and saved again when the application is about to quit.
  explicit OvQClientRobotUserPrefs(bool readNow, QObject *parent = nullptr,
                                   const char *name = nullptr);
  ~OvQClientRobotUserPrefs() override;

  bool setPrefs(const OvQUserPrefs *other) override;
  OvQUserPrefs *clone() override;
  OvQUserPrefs *createDefault() override;
  QString getGroupName() const override;
  void doSaveState(QSettings *settings) override;
  void doReadState(QSettings *settings) override;

  /// The stored interval of the data type (which may itself be negative);
  /// -1 for an empty name or one the object does not hold.
  virtual int getRequestInterval(const QString &name) const;
  virtual bool isTcpOnly() const;
  virtual bool isRetryConnect() const;
  /// Seconds.
  virtual int getConnectTimeout() const;
  /// The names whose interval the user may choose, custom names included,
  /// in ascending byte order.
  virtual QStringList getRequestIntervalTypes() const;
  /// Milliseconds.
  virtual int getDegradedHeartbeatThreshold() const;
  virtual int getFailedHeartbeatThreshold() const;
  virtual int getDegradedAckThreshold() const;
  virtual int getFailedAckThreshold() const;
  virtual double getUdpAckRatio() const;
  /// Minutes.
  virtual int getBackupTimeout() const;
  /// Missed video packets.
  virtual int getMissedVideoThreshold() const;

public slots:
  /// A negative interval puts the built-in one back (or none for a name
  /// without one); the signal carries the interval given.
  virtual void setRequestInterval(const QString &name, int interval);
  /// Registers the factory interval of a custom data type; no signal.
  virtual void setDefaultRequestInterval(const QString &name, int interval);
  virtual void setTcpOnly(bool isTcpOnly);
  virtual void setRetryConnect(bool isRetryConnect);
  virtual void setConnectTimeout(int seconds);
  virtual void setDegradedHeartbeatThreshold(int msecs);
  virtual void setFailedHeartbeatThreshold(int msecs);
  virtual void setDegradedAckThreshold(int msecs);
  virtual void setFailedAckThreshold(int msecs);
  virtual void setUdpAckRatio(double ratio);
  /// Stores the value without any signal.
  virtual void setBackupTimeout(int minutes);

public:
  /// Reads the interval entry of each name (inside "/Intervals"), keeping
  /// the current interval as default; every name gets an entry.
  virtual void readRequestIntervals(const QStringList &names, QSettings *settings);

signals:
  void requestIntervalChanged(const QString &name, int interval);

protected:
  void customEvent(QEvent *event) override;

private:
  void postSignal(int signalId, const QString &name = QString(), int interval = 0);

  struct Data;
  std::unique_ptr<Data> myData;
};

#endif // OVQCLIENTROBOTUSERPREFS_H
