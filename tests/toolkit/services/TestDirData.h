#ifndef TOLVANE_TESTS_TESTDIRDATA_H
#define TOLVANE_TESTS_TESTDIRDATA_H

#include "OvQDirData.h"
#include "OvQFileData.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QSet>
#include <QString>
#include <QStringList>

/// One entry of a TestDirData: a name, a kind, a size and a time, set by
/// the test; nothing is read from a disk.
class TestFileData : public OvQFileData
{
public:
  TestFileData(QObject *parent, const QString &path, bool isDir, unsigned int size = 0,
               const QDateTime &lastModified = QDateTime())
    : OvQFileData(parent, nullptr), myIsDir(isDir), mySize(size), myLastModified(lastModified)
  {
    setFile(path);
  }

  QString getFilePath() override { return myPath; }
  QString getDirPath() override { return OvQFileData::getDirName(myPath); }
  QString getName() override { return OvQFileData::getFileName(myPath); }
  bool isFile() override { return !myIsDir && !myIsSpecial; }
  bool isDir() override { return myIsDir; }
  QDateTime lastModified() override { return myLastModified; }
  QDateTime lastRead() override { return myLastModified; }
  unsigned int size() override { return mySize; }
  OvQFileData *clone() override
  {
    TestFileData *copy = new TestFileData(nullptr, myPath, myIsDir, mySize, myLastModified);
    copy->myIsSpecial = myIsSpecial;
    return copy;
  }
  void setFile(const QString &path) override { myPath = path; }
  void refresh() override {}

  /// Neither a file nor a directory (a device, a socket).
  void setSpecial() { myIsSpecial = true; }

private:
  QString myPath;
  bool myIsDir;
  bool myIsSpecial = false;
  unsigned int mySize;
  QDateTime myLastModified;
};

/// Directory data over a tree the test describes: directories by path, each
/// with its entries, and directories that refuse to be entered. Paths are
/// joined like a robot's (relative to the top directory, whose path is
/// rootPath, "" by default) or like a local disk's when the test gives
/// absolute paths. Answers come at once, or later from the event loop when
/// asynchronous (as a robot's listing answers do).
class TestDirData : public OvQDirData
{
public:
  /// Uninitialized data waits for the test's setInitialized(true).
  explicit TestDirData(const QString &rootPath = QString(""), const QStringList &drives = QStringList() << "/",
                       bool isInitialized = true)
    : OvQDirData(nullptr, "Test Directory Data"), myRootPath(rootPath), myPath(rootPath)
  {
    myDirs[rootPath];
    for (const QString &drive : drives)
      myDrives.append(new TestFileData(this, drive, true));
    if (isInitialized)
      setInitialized(true);
  }

  /// Adds a directory (and an entry for it in its parent when the parent is
  /// known).
  void addDir(const QString &path)
  {
    myDirs[path];
    addToParent(path, true, 0, QDateTime());
  }
  void addFile(const QString &path, unsigned int size, const QDateTime &lastModified = QDateTime())
  {
    addToParent(path, false, size, lastModified);
  }
  /// Adds an entry for a directory that cannot be entered.
  void addBadDir(const QString &path)
  {
    addToParent(path, true, 0, QDateTime());
    myBadDirs.insert(path);
  }
  TestFileData *entry(const QString &path)
  {
    const QString dir = parentOf(path);
    for (OvQFileData *fileData : myDirs.value(dir))
      if (fileData->getFilePath() == path)
        return static_cast<TestFileData *>(fileData);
    return nullptr;
  }
  /// Takes the entry out of its directory's list and deletes it.
  void removeEntry(const QString &path)
  {
    TestFileData *fileData = entry(path);
    if (fileData == nullptr)
      return;
    myDirs[parentOf(path)].removeAll(fileData);
    delete fileData;
  }
  void setAsynchronous(bool isAsynchronous) { myIsAsynchronous = isAsynchronous; }

  /// What the box asked, in order: "cd <name>", "setPath <path>", "cdUp",
  /// "refresh".
  QStringList requests() const { return myRequests; }
  void clearRequests() { myRequests.clear(); }

  QString getPath() override { return myPath; }
  QList<OvQFileData *> getFileList() override { return myDirs.value(myPath); }
  bool containsFile(const QString &name, bool caseSensitive) override
  {
    for (OvQFileData *fileData : myDirs.value(myPath))
      if (fileData->getName().compare(name, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
        return true;
    return false;
  }
  bool isRootDir(const char *dir = nullptr) override
  {
    return (dir == nullptr ? myPath : QString::fromLatin1(dir)) == myRootPath;
  }
  QList<OvQFileData *> getDriveList() override { return myDrives; }

  void setPath(const QString &path) override
  {
    myRequests << QString("setPath ") + path;
    const QString target = path.isEmpty() || path == "/" ? myRootPath : path;
    answerChange(target);
  }
  void cd(const QString &name) override
  {
    myRequests << QString("cd ") + name;
    answerChange(OvQFileData::joinPath(myPath, name));
  }
  void cdUp() override
  {
    myRequests << QString("cdUp");
    QString parent = parentOf(myPath);
    answerChange(parent.isEmpty() ? myRootPath : parent);
  }
  void refresh() override
  {
    myRequests << QString("refresh");
    if (myIsAsynchronous)
      QMetaObject::invokeMethod(this, [this] { emit refreshComplete(); }, Qt::QueuedConnection);
    else
      emit refreshComplete();
  }

private:
  static QString parentOf(const QString &path)
  {
    QString parent = OvQFileData::getDirName(OvQFileData::removeTrailingSeparator(path));
    if (parent.length() > 1)
      parent = OvQFileData::removeTrailingSeparator(parent);
    return parent;
  }
  void addToParent(const QString &path, bool isDir, unsigned int size, const QDateTime &lastModified)
  {
    const QString parent = parentOf(path).isEmpty() ? myRootPath : parentOf(path);
    if (myDirs.contains(parent))
      myDirs[parent].append(new TestFileData(this, path, isDir, size, lastModified));
  }
  void answerChange(const QString &target)
  {
    const bool isOk = myDirs.contains(target) && !myBadDirs.contains(target);
    auto finish = [this, target, isOk] {
      if (isOk)
        myPath = target;
      emit cdComplete(isOk);
    };
    if (myIsAsynchronous)
      QMetaObject::invokeMethod(this, finish, Qt::QueuedConnection);
    else
      finish();
  }

  QString myRootPath;
  QString myPath;
  QMap<QString, QList<OvQFileData *>> myDirs;
  QSet<QString> myBadDirs;
  QList<OvQFileData *> myDrives;
  QStringList myRequests;
  bool myIsAsynchronous = false;
};

#endif // TOLVANE_TESTS_TESTDIRDATA_H
