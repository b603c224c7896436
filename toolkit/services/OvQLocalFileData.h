#ifndef OVQLOCALFILEDATA_H
#define OVQLOCALFILEDATA_H

#include "OvQFileData.h"

#include <QFileInfo>

/// One entry of the local disk. What it says of the entry (kind, times,
/// size) is read from the disk on first use and kept until refresh().
///
/// It takes no lock: use an entry on one thread at a time.
class OvQLocalFileData : public OvQFileData
{
  Q_OBJECT

public:
  OvQLocalFileData(QObject *parent, const char *name);
  ~OvQLocalFileData() override;

  /// The path as set, with native separators (a relative path stays
  /// relative).
  QString getFilePath() override;
  QString getDirPath() override;
  QString getName() override;
  bool isFile() override;
  bool isDir() override;
  QDateTime lastModified() override;
  /// The access time; the modification time when the disk keeps none.
  QDateTime lastRead() override;
  unsigned int size() override;
  /// A new entry without parent for the same path; the caller owns it.
  OvQFileData *clone() override;

public slots:
  void setFile(const QString &path) override;
  /// Drops what was read from the disk; sends no change notice.
  void refresh() override;

protected:
  QFileInfo myFileInfo;
};

#endif // OVQLOCALFILEDATA_H
