#ifndef OVQLOCALDIRDATA_H
#define OVQLOCALDIRDATA_H

#include "OvQDirData.h"

#include <QDir>

/// The local disk as directory data, through QDir. It starts in the user's
/// home directory and is initialized from its construction.
///
/// The slots change the directory at once and emit their signal before they
/// return, on the calling thread. The listing holds directories and files
/// together, sorted by name without regard to case; hidden entries (on this
/// platform the names beginning with "."), special files and the entries
/// "." and ".." are left out.
///
/// The entries of getFileList() are children of the directory data: they
/// stay valid until it lists its directory again (the first getFileList()
/// after a change of directory or a refresh), which deletes them.
class OvQLocalDirData : public OvQDirData
{
  Q_OBJECT

public:
  OvQLocalDirData(QObject *parent, const char *name);
  ~OvQLocalDirData() override;

  /// Always 0: the local disk belongs to no robot.
  int robotId() const override;

  /// Absolute, with native separators.
  QString getPath() override;
  QList<OvQFileData *> getFileList() override;
  /// Looks at every name of the directory, "." and ".." included.
  bool containsFile(const QString &name, bool caseSensitive) override;
  /// Whether the current directory is the root; dir is not looked at.
  bool isRootDir(const char *dir = nullptr) override;
  QList<OvQFileData *> getDriveList() override;

public slots:
  /// A relative path is taken from the current directory. Emits
  /// cdComplete(false) and stays when nothing of that name exists.
  void setPath(const QString &path) override;
  void cd(const QString &name) override;
  void cdUp() override;
  void refresh() override;

protected:
  /// Makes the drive entries again.
  virtual void fillDriveList();
  /// Marks the entry list stale; the next getFileList() lists the directory
  /// again and deletes the entries of this list. Under the lock.
  void invalidateFileList();

  QDir myDir;
  bool myIsFileListCurrent;
  /// The entries of the last listing, children of the directory data.
  QList<OvQFileData *> myFileList;
  /// Owned.
  QList<OvQFileData *> myDriveList;
};

#endif // OVQLOCALDIRDATA_H
