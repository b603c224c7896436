#ifndef OVQDIRDATA_H
#define OVQDIRDATA_H

#include "OvQDataSubject.h"

#include <QList>
#include <QString>

class OvQFileData;

/// The directory a user is looking at in some file system, and the entries
/// found there: what a file browser shows, moves through and picks from.
///
/// OvQClientDirData serves a robot's file system, OvQLocalDirData the local
/// disk. The slots only ask for a change: every attempt to change the
/// directory ends with cdComplete() (ok false when it failed, the directory
/// then being the old one), and a refresh with refreshComplete(). Both
/// signals come on the GUI thread; holders fetch a new getFileList() then,
/// since the entries of an older list may be gone.
class OvQDirData : public OvQDataSubject
{
  Q_OBJECT

public:
  /// The directory and file data pass no producer and are not pausable.
  OvQDirData(QObject *parent, const char *name);
  ~OvQDirData() override;

  /// The current directory.
  virtual QString getPath() = 0;
  /// The entries of the current directory; the list does not own them.
  virtual QList<OvQFileData *> getFileList() = 0;
  /// Whether an entry's name equals name (with the case rule given).
  virtual bool containsFile(const QString &name, bool caseSensitive) = 0;
  /// Whether dir (the current directory when null) is the top directory.
  virtual bool isRootDir(const char *dir = nullptr) = 0;
  /// The top-level entries (drives); the list does not own them.
  virtual QList<OvQFileData *> getDriveList() = 0;

public slots:
  virtual void setPath(const QString &path) = 0;
  /// Into the subdirectory of that name.
  virtual void cd(const QString &name) = 0;
  /// One level up.
  virtual void cdUp() = 0;
  /// Reads the current directory again.
  virtual void refresh() = 0;

signals:
  /// After every attempt to change the directory.
  void cdComplete(bool ok);
  void refreshComplete();
};

#endif // OVQDIRDATA_H
