#ifndef OVQCLIENTDIRDATA_H
#define OVQCLIENTDIRDATA_H

#include "OvQDirData.h"

#include "OvFunctor.h"

#include <list>
#include <string>

class OvClientBase;
class OvClientFileLister;
class OvClientFileListerItem;
class OvNetPacket;

/// A robot's file system as directory data, browsed through the connection's
/// remote directory lister. The robot toolkit makes one per robot.
///
/// At construction it asks for the server's default upload and download
/// directory ("getDefaultUploadDownloadDir") when the server offers it and
/// lists that directory once the answer came; otherwise it lists the top
/// directory (the empty path). It is initialized at the first successful
/// listing once the default directory is known.
///
/// Threads: the slots and getters are called on the GUI thread. The
/// lister's answers (handleUpdated) and the default directory
/// (handleDefaultDirPacket) arrive on the connection's loop thread and are
/// handed to the GUI thread as emit-signal events posted to the object
/// itself, where cdComplete() or refreshComplete() is emitted. Members are
/// guarded by the subjects' recursive lock; the lister has its own locks
/// and is never called with the subjects' lock held.
///
/// The entries handed out by getFileList() are owned by the directory data
/// and deleted at the next directory change, refresh or listing answer.
/// Names in a listing that are not plain names within the directory
/// (empty, ".", "..", holding a separator, or too long for a path) are left
/// out with a warning, so that no entry leads outside the directory listed.
///
/// Release it with destroy(); delete it only once its connection is down.
class OvQClientDirData : public OvQDirData
{
  Q_OBJECT

public:
  /// Emit-signal ids posted to the object itself.
  static constexpr int EMIT_CD_COMPLETE = 83543;
  static constexpr int EMIT_REFRESH_COMPLETE = 83544;
  /// The longest entry name taken from a listing, in bytes.
  static constexpr int MAX_NAME_LENGTH = 255;

  /// The client is not owned. With a null name the object is named "Robot
  /// Directory Data".
  OvQClientDirData(int robotId, OvClientBase *clientBase, QObject *parent = nullptr,
                   const char *name = nullptr);
  ~OvQClientDirData() override;

  int robotId() const override;

  /// The directory of the last listing received; the top one is empty.
  QString getPath() override;
  /// Directories first, then files, each in the server's order.
  QList<OvQFileData *> getFileList() override;
  bool containsFile(const QString &name, bool caseSensitive) override;
  bool isRootDir(const char *dir = nullptr) override;
  /// One entry, "/".
  QList<OvQFileData *> getDriveList() override;

  /// The lister's update callback; loop thread.
  virtual void handleUpdated(int result);
  /// The handler of "getDefaultUploadDownloadDir"; loop thread.
  virtual void handleDefaultDirPacket(OvNetPacket *packet);
  /// Appends an entry for each plain name of the listing; under the lock.
  virtual void addFileList(const std::list<OvClientFileListerItem> &items, bool isDir);
  /// Marks the entry list stale and deletes its entries; under the lock.
  virtual void clearFileList();

  /// Whether name can stand for an entry of the directory listed: not
  /// empty, not "." or "..", without "/" or "\", at most MAX_NAME_LENGTH
  /// bytes long.
  static bool isPlainName(const std::string &name);

  /// Unregisters from the lister and the client, then the data-subject
  /// destroy.
  void destroy() override;

public slots:
  /// The empty path or "/" lists the top directory.
  void setPath(const QString &path) override;
  void cd(const QString &name) override;
  void cdUp() override;
  void refresh() override;

protected:
  void customEvent(QEvent *event) override;
  /// Marks one of the two parts of the initialization done; both done
  /// makes the subject initialized.
  void setInitPartDone(int part);

  int myRobotId;
  OvClientBase *myClientBase;
  OvClientFileLister *myFileLister;
  OvFunctor1C<OvQClientDirData, int> *myUpdatedCB;
  /// Null when the server has no default directory.
  OvFunctor1C<OvQClientDirData, OvNetPacket *> *myDefaultDirCB;
  bool myIsFileListCurrent;
  /// Owned; OvQClientFileData entries without parent.
  QList<OvQFileData *> myFileList;
  /// Owned; the one entry "/".
  QList<OvQFileData *> myDriveList;
  std::string myDefaultDir;
  bool myIsRefreshPending;
  /// [0] a listing succeeded; [1] the default directory is known, or the
  /// server has none.
  bool myInitParts[2];
};

#endif // OVQCLIENTDIRDATA_H
