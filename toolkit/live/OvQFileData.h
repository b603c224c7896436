#ifndef OVQFILEDATA_H
#define OVQFILEDATA_H

#include "OvQDataSubject.h"

#include <QDateTime>
#include <QString>

/// One file or directory entry, on the robot (filled from its directory
/// listings) or on the local disk. Directory views and file transfers work
/// against this interface only.
///
/// The static functions split and join paths at the platform's directory
/// separator.
class OvQFileData : public OvQDataSubject
{
  Q_OBJECT

public:
  OvQFileData(QObject *parent, const char *name);
  ~OvQFileData() override;

  virtual QString getFilePath() = 0;
  /// The directory, as getDirName() gives it.
  virtual QString getDirPath() = 0;
  /// The last path component.
  virtual QString getName() = 0;
  virtual bool isFile() = 0;
  virtual bool isDir() = 0;
  virtual QDateTime lastModified() = 0;
  virtual QDateTime lastRead() = 0;
  /// Bytes.
  virtual unsigned int size() = 0;
  /// A new object of the same class describing the same entry; the caller
  /// owns it.
  virtual OvQFileData *clone() = 0;

  /// Empty when the path ends with the separator; else what follows the
  /// last separator (the whole path without one).
  static QString getFileName(const QString &path);
  /// Empty without a separator; else the path up to and including the last
  /// separator.
  static QString getDirName(const QString &path);
  /// The directory and the name with one separator between them; the
  /// directory alone for an empty name.
  static QString joinPath(const QString &dirName, const QString &fileName);
  /// Without one trailing separator.
  static QString removeTrailingSeparator(const QString &path);

public slots:
  /// Makes the object describe the entry at that path.
  virtual void setFile(const QString &path) = 0;
  /// Forgets what was cached, so that the next read is current.
  virtual void refresh() = 0;
};

#endif // OVQFILEDATA_H
