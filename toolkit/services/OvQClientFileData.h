#ifndef OVQCLIENTFILEDATA_H
#define OVQCLIENTFILEDATA_H

#include "OvQFileData.h"

#include <string>

/// One entry of a robot's file system, as the robot's directory listing
/// described it. Robot paths are written with "/"; the server's top
/// directory is the empty text.
///
/// Nothing is read from the robot: setFileInfo() stores what a listing
/// said, and refresh() does nothing. Every member is read and written under
/// the subjects' lock, so an entry may be made and used on any thread (the
/// file transfer worker splits robot paths with one).
class OvQClientFileData : public OvQFileData
{
  Q_OBJECT

public:
  OvQClientFileData(int robotId, QObject *parent, const char *name);
  ~OvQClientFileData() override;

  int robotId() const override;

  QString getFilePath() override;
  /// The directory part with its trailing separator.
  QString getDirPath() override;
  QString getName() override;
  bool isFile() override;
  bool isDir() override;
  QDateTime lastModified() override;
  QDateTime lastRead() override;
  unsigned int size() override;
  /// A new entry without parent holding the same values; the caller owns it.
  OvQFileData *clone() override;

  /// Stores what a listing said of the entry at path and marks the subject
  /// initialized. size in bytes.
  virtual void setFileInfo(const QString &path, bool isDir, const QDateTime &lastModified,
                           const QDateTime &lastRead, int size);

  void destroy() override;

public slots:
  /// Splits path into directory and name; the other values stay.
  void setFile(const QString &path) override;
  /// Nothing to read again: the values come from listings only.
  void refresh() override;

protected:
  int myRobotId;
  std::string myPath;
  std::string myFileName;
  std::string myDirName;
  bool myIsDir;
  QDateTime myLastModified;
  QDateTime myLastRead;
  int mySize;
};

#endif // OVQCLIENTFILEDATA_H
