#ifndef OVQDOWNLOADSTATUSDATA_H
#define OVQDOWNLOADSTATUSDATA_H

#include "OvQDataSubject.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

/// The history of a robot's configuration download messages, each stamped
/// with the time it arrived, and whether a download is in progress and
/// whether the user has acknowledged the latest messages.
///
/// Messages may be added from any thread: they travel to the GUI thread as
/// a posted event, where they are stamped, stored and announced with
/// downloadInfoAdded(). Guarded by the shared subject lock.
class OvQDownloadStatusData : public OvQDataSubject
{
  Q_OBJECT

public:
  /// The kind of message added; other values count as INFO. Any int is a
  /// valid value.
  enum AddType : int
  {
    /// The server changed the configuration on its own: a download starts
    /// and the user must acknowledge it.
    UPDATE_NEEDS_ACK = 0,
    /// A download starts that needs no acknowledgement.
    UPDATE = 1,
    /// A download finished.
    COMPLETE = 2,
    /// A plain message.
    INFO = 3
  };

  static constexpr int EMIT_DOWNLOAD_INFO = 79592;

  explicit OvQDownloadStatusData(int robotId);
  ~OvQDownloadStatusData() override;

  int robotId() const override;

  /// A copy of the time-stamped messages, oldest first.
  virtual QStringList getDownloadInfoList();
  /// True only while the history is kept and empty.
  virtual bool isHistoryEmpty();
  virtual bool isDownloading();
  virtual bool isKeepHistory();
  virtual bool isAcked();

signals:
  /// A message was added: its time-stamped text and its kind.
  void downloadInfoAdded(const QString &timedInfo, int addType);

public slots:
  /// Adds an INFO message.
  virtual void addDownloadInfo(const QString &info);
  /// Any thread: hands the message to the GUI thread; stores nothing here.
  virtual void addDownloadInfo(const QString &info, OvQDownloadStatusData::AddType addType);
  /// Empties the history and notifies.
  virtual void clear();
  virtual void setKeepHistory(bool isKeepHistory);
  /// True also clears the need for an acknowledgement.
  virtual void setAcked(bool isAcked);

protected:
  void customEvent(QEvent *event) override;
  /// Stamps, stores and announces one message; GUI thread.
  void handleDownloadInfo(const QString &info, int addType);
  /// A robot behind a central server that is not the current robot: its
  /// downloads acknowledge themselves once complete.
  bool isBackgroundSubRobot();

  const int myRobotId;
  // Everything below is guarded by the subject's lock.
  int myDownloadCount;
  bool myIsAckNeeded;
  std::vector<std::string> myHistory;
  bool myIsKeepHistory;
  bool myIsAcked;
};

#endif // OVQDOWNLOADSTATUSDATA_H
