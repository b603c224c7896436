/*
 * Checks the local-disk directory data and file entry classes against real temporary folders, so
 * names, sizes and times come from the file system itself. The directory tests mostly enter a
 * folder with setPath(), read the bool that cdComplete carries, and compare getFileList() by name.
 * The signals arrive during the call, so the spies are read at once, without running an event
 * loop. Entries are children of the directory data and are replaced when it lists again, which the
 * tests follow through addresses, guarded pointers and child counts. File entries are checked for
 * path splitting, kept attributes, time fallback and cloning.
 */
#include "OvQLocalDirData.h"
#include "OvQLocalFileData.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>

#include <sys/stat.h>
#include <sys/time.h>

#include <string>

namespace
{
QString qpath(const std::string &path)
{
  return QString::fromStdString(path);
}

// Keeps the order of the entries, so comparing the result with a QStringList checks the sorting as
// well as the content.
QStringList namesOfLocalDirData(const QList<OvQFileData *> &entries)
{
  QStringList names;
  for (OvQFileData *entry : entries)
    names << entry->getName();
  return names;
}

/// A temporary folder holding the directory "A", the file "b" (three
/// bytes), the hidden file ".hidden" and the file "a.txt" inside "A".
class LocalDirDataTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs on a
    // half-built folder.
    ASSERT_TRUE(dir.ok());
    // Made before "A/a.txt" is written into it. Mode 0700 gives the owner the read, write and
    // search rights that listing and entering need.
    ASSERT_EQ(mkdir(dir.file("A").c_str(), 0700), 0);
    dir.write("b", "abc");
    dir.write(".hidden", "x");
    dir.write("A/a.txt", "hello");
  }

  /// The data moved into the temporary folder.
  void enterTemp(OvQLocalDirData &data)
  {
    // The spy has to exist before setPath(), because the signal is sent during that call. It is
    // local, so this first move does not count in the spies a test creates afterwards. A failed
    // ASSERT only leaves this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    QSignalSpy cdSpy(&data, &OvQDirData::cdComplete);
    data.setPath(qpath(dir.path()));
    ASSERT_EQ(cdSpy.count(), 1);
    ASSERT_TRUE(cdSpy.at(0).at(0).toBool());
  }

  TempDir dir{"tolvane-localdir"};
};
}

TEST_F(LocalDirDataTest, StartsInitializedInTheHomeDirectoryWithTheRootDrive)
{
  OvQLocalDirData data(nullptr, nullptr);
  EXPECT_TRUE(data.isInitialized());
  EXPECT_EQ(data.robotId(), 0);
  // QDir::homePath() uses "/" on every platform, so it is converted before the comparison with the
  // native path.
  EXPECT_EQ(data.getPath(), QDir::toNativeSeparators(QDir::homePath()));
  const QList<OvQFileData *> drives = data.getDriveList();
  ASSERT_EQ(drives.size(), 1);
  EXPECT_EQ(drives.at(0)->getFilePath(), QStringLiteral("/"));
  EXPECT_TRUE(drives.at(0)->isDir());
}

TEST_F(LocalDirDataTest, ListsDirectoriesAndFilesByNameWithoutDotEntriesOrHiddenFiles)
{
  OvQLocalDirData data(nullptr, nullptr);
  ASSERT_NO_FATAL_FAILURE(enterTemp(data));
  EXPECT_EQ(data.getPath(), qpath(dir.path()));

  const QList<OvQFileData *> entries = data.getFileList();
  // An exact comparison: ".hidden", "." and ".." would each make the list longer and fail it.
  ASSERT_EQ(namesOfLocalDirData(entries), QStringList({"A", "b"}));
  EXPECT_TRUE(entries.at(0)->isDir());
  EXPECT_FALSE(entries.at(0)->isFile());
  EXPECT_TRUE(entries.at(1)->isFile());
  EXPECT_EQ(entries.at(1)->size(), 3u);
  EXPECT_EQ(entries.at(1)->getFilePath(), qpath(dir.file("b")));
  // The folder part keeps its trailing separator, unlike getPath() of the directory data.
  EXPECT_EQ(entries.at(1)->getDirPath(), qpath(dir.path() + "/"));
  // The entries live as long as the directory data.
  EXPECT_EQ(entries.at(0)->parent(), &data);
}

TEST_F(LocalDirDataTest, ContainsFileComparesWholeNamesWithTheCaseRuleAndSeesTheDotEntries)
{
  OvQLocalDirData data(nullptr, nullptr);
  ASSERT_NO_FATAL_FAILURE(enterTemp(data));
  QSignalSpy cdSpy(&data, &OvQDirData::cdComplete);
  // Inside "A" the one file is "a.txt", so a match below can come from no other file.
  data.cd(QStringLiteral("A"));
  ASSERT_EQ(cdSpy.count(), 1);
  ASSERT_TRUE(cdSpy.at(0).at(0).toBool());

  struct Case
  {
    const char *name;
    bool caseSensitive;
    bool expected;
  };
  // "A.txt" matches "a.txt" only while case is ignored. "a" and "a.txt2" are a shorter and a
  // longer name, so a prefix comparison would wrongly accept one of them. The dot entries are
  // found here although getFileList() leaves them out.
  const Case cases[] = {{"a.txt", true, true},  {"A.txt", false, true}, {"A.txt", true, false},
                        {"a", false, false},    {"a.txt2", false, false}, {"..", true, true},
                        {".", true, true}};
  for (const Case &c : cases)
    EXPECT_EQ(data.containsFile(QString::fromLatin1(c.name), c.caseSensitive), c.expected)
        << c.name << " " << c.caseSensitive;
}

TEST_F(LocalDirDataTest, CdAndCdUpFollowTheDiskAndSignalAtOnce)
{
  OvQLocalDirData data(nullptr, nullptr);
  ASSERT_NO_FATAL_FAILURE(enterTemp(data));
  QSignalSpy cdSpy(&data, &OvQDirData::cdComplete);

  data.cd(QStringLiteral("A"));
  ASSERT_EQ(cdSpy.count(), 1);
  EXPECT_TRUE(cdSpy.at(0).at(0).toBool());
  EXPECT_EQ(data.getPath(), qpath(dir.file("A")));
  EXPECT_EQ(namesOfLocalDirData(data.getFileList()), QStringList({"a.txt"}));

  data.cdUp();
  ASSERT_EQ(cdSpy.count(), 2);
  EXPECT_TRUE(cdSpy.at(1).at(0).toBool());
  EXPECT_EQ(data.getPath(), qpath(dir.path()));
  EXPECT_EQ(namesOfLocalDirData(data.getFileList()), QStringList({"A", "b"}));

  data.setPath(QStringLiteral("/"));
  ASSERT_EQ(cdSpy.count(), 3);
  EXPECT_TRUE(cdSpy.at(2).at(0).toBool());
  EXPECT_TRUE(data.isRootDir());
  // There is nothing above the root, yet the signal still comes, now with false, so a caller
  // waiting for cdComplete gets its answer.
  data.cdUp();
  ASSERT_EQ(cdSpy.count(), 4);
  EXPECT_FALSE(cdSpy.at(3).at(0).toBool());
  EXPECT_TRUE(data.isRootDir());
}

TEST_F(LocalDirDataTest, AFailedCdStaysButDropsTheCachedList)
{
  OvQLocalDirData data(nullptr, nullptr);
  ASSERT_NO_FATAL_FAILURE(enterTemp(data));
  const QList<OvQFileData *> before = data.getFileList();
  ASSERT_EQ(namesOfLocalDirData(before), QStringList({"A", "b"}));
  // Kept until the directory changes or is refreshed.
  EXPECT_EQ(data.getFileList(), before);

  QSignalSpy cdSpy(&data, &OvQDirData::cdComplete);
  data.cd(QStringLiteral("missing"));
  ASSERT_EQ(cdSpy.count(), 1);
  EXPECT_FALSE(cdSpy.at(0).at(0).toBool());
  EXPECT_EQ(data.getPath(), qpath(dir.path()));
  const QList<OvQFileData *> after = data.getFileList();
  EXPECT_EQ(namesOfLocalDirData(after), QStringList({"A", "b"}));
  // Only the addresses are compared, and the old entry is not dereferenced. A different first
  // entry shows that the folder was read again, although the names are the same.
  EXPECT_NE(after.at(0), before.at(0));
}

TEST_F(LocalDirDataTest, SetPathTakesARelativePathFromTheCurrentDirectory)
{
  OvQLocalDirData data(nullptr, nullptr);
  ASSERT_NO_FATAL_FAILURE(enterTemp(data));
  // If the process itself ran in the temporary folder, "A" would resolve there either way and the
  // test could not tell the two starting points apart.
  ASSERT_NE(QDir::currentPath(), qpath(dir.path()));
  QSignalSpy cdSpy(&data, &OvQDirData::cdComplete);

  // The two failing paths come first. Neither may move the data, or "A" would no longer be found
  // from the temporary folder in the third call.
  data.setPath(QStringLiteral("missing"));
  data.setPath(QString());
  data.setPath(QStringLiteral("A"));

  ASSERT_EQ(cdSpy.count(), 3);
  EXPECT_FALSE(cdSpy.at(0).at(0).toBool());
  EXPECT_FALSE(cdSpy.at(1).at(0).toBool());
  EXPECT_TRUE(cdSpy.at(2).at(0).toBool());
  EXPECT_EQ(data.getPath(), qpath(dir.file("A")));
  EXPECT_EQ(namesOfLocalDirData(data.getFileList()), QStringList({"a.txt"}));
}

TEST_F(LocalDirDataTest, RefreshReadsTheDirectoryAgainAndSignalsAtOnce)
{
  OvQLocalDirData data(nullptr, nullptr);
  ASSERT_NO_FATAL_FAILURE(enterTemp(data));
  ASSERT_EQ(namesOfLocalDirData(data.getFileList()), QStringList({"A", "b"}));
  // Written after the list was read, so "C" can only show up if refresh() drops the kept list.
  dir.write("C", "new");
  QSignalSpy cdSpy(&data, &OvQDirData::cdComplete);
  QSignalSpy refreshSpy(&data, &OvQDirData::refreshComplete);

  data.refresh();

  EXPECT_EQ(refreshSpy.count(), 1);
  // A refresh is not a move: it reports through refreshComplete alone.
  EXPECT_EQ(cdSpy.count(), 0);
  // "C" comes after "b", so the order ignores case. By character code "C" (67) would stand before
  // "b" (98).
  EXPECT_EQ(namesOfLocalDirData(data.getFileList()), QStringList({"A", "b", "C"}));
  EXPECT_EQ(data.getDriveList().size(), 1);
}

TEST_F(LocalDirDataTest, ListingAgainFreesTheEntriesOfTheLastListing)
{
  // A folder of its own instead of the fixture's, so the listing holds exactly the 50 files
  // written here.
  TempDir many("tolvane-manyfiles");
  ASSERT_TRUE(many.ok());
  const int fileCount = 50;
  for (int i = 0; i < fileCount; ++i)
    many.write("file" + std::to_string(i), "x");
  OvQLocalDirData data(nullptr, nullptr);
  data.setPath(qpath(many.path()));
  ASSERT_EQ(data.getFileList().size(), fileCount);
  // QPointer turns null when its object is deleted, so it shows the end of the first listing's
  // entry without touching freed memory.
  const QPointer<OvQFileData> firstEntry = data.getFileList().at(0);
  // The drive entries are direct children of the data too, so the child counts below must include
  // them.
  const int driveCount = static_cast<int>(data.getDriveList().size());

  // If old entries stayed, 100 more listings of 50 files would leave 5000 extra children. The
  // count must stay at 50 plus the drives.
  for (int i = 0; i < 100; ++i)
  {
    data.refresh();
    ASSERT_EQ(data.getFileList().size(), fileCount);
  }
  EXPECT_TRUE(firstEntry.isNull());
  EXPECT_EQ(data.findChildren<OvQFileData *>(Qt::FindDirectChildrenOnly).size(), fileCount + driveCount);

  // Moving away and back lists twice more.
  data.cdUp();
  // Listing the parent folder creates entries for it, which must be gone as well after the move
  // back.
  data.getFileList();
  data.setPath(qpath(many.path()));
  ASSERT_EQ(data.getFileList().size(), fileCount);
  EXPECT_EQ(data.findChildren<OvQFileData *>(Qt::FindDirectChildrenOnly).size(), fileCount + driveCount);
}

TEST(LocalFileDataTest, DescribesTheEntryAtItsPath)
{
  TempDir dir("tolvane-localfile");
  ASSERT_TRUE(dir.ok());
  const std::string full = dir.write("data.bin", "12345");
  OvQLocalFileData file(nullptr, nullptr);
  EXPECT_FALSE(file.isInitialized());

  file.setFile(qpath(full));

  EXPECT_TRUE(file.isInitialized());
  EXPECT_EQ(file.getFilePath(), qpath(full));
  EXPECT_EQ(file.getDirPath(), qpath(dir.path() + "/"));
  EXPECT_EQ(file.getName(), QStringLiteral("data.bin"));
  EXPECT_TRUE(file.isFile());
  EXPECT_FALSE(file.isDir());
  EXPECT_EQ(file.size(), 5u);

  // The path is split by its text at the last slash, with no need for the file to exist: folder
  // "some/relative/", name "name.txt". A relative path stays relative.
  file.setFile(QStringLiteral("some/relative/name.txt"));
  EXPECT_EQ(file.getFilePath(), QStringLiteral("some/relative/name.txt"));
  EXPECT_EQ(file.getDirPath(), QStringLiteral("some/relative/"));
  EXPECT_EQ(file.getName(), QStringLiteral("name.txt"));
  EXPECT_FALSE(file.isFile());
}

TEST(LocalFileDataTest, KeepsWhatItReadUntilRefresh)
{
  TempDir dir("tolvane-localfile");
  ASSERT_TRUE(dir.ok());
  const std::string full = dir.write("grows.txt", "ab");
  OvQLocalFileData file(nullptr, nullptr);
  file.setFile(qpath(full));
  // This first read makes the entry keep a size of 2, which the longer content written next must
  // not change before refresh().
  ASSERT_EQ(file.size(), 2u);

  dir.write("grows.txt", "abcdef");
  EXPECT_EQ(file.size(), 2u);
  file.refresh();
  EXPECT_EQ(file.size(), 6u);
}

TEST(LocalFileDataTest, LastReadFallsBackToTheModificationTimeWithoutAnAccessTime)
{
  TempDir dir("tolvane-localfile");
  ASSERT_TRUE(dir.ok());
  const std::string both = dir.write("both.txt", "x");
  const std::string noAccess = dir.write("noaccess.txt", "x");
  // utimes() takes the access time first and the modification time second, each as seconds and
  // microseconds.
  struct timeval bothTimes[2] = {{1000000, 0}, {2000000, 0}};
  // An access time of 0 counts as having none, so lastRead() is expected to give the modification
  // time, 3000000.
  struct timeval noAccessTimes[2] = {{0, 0}, {3000000, 0}};
  ASSERT_EQ(utimes(both.c_str(), bothTimes), 0);
  ASSERT_EQ(utimes(noAccess.c_str(), noAccessTimes), 0);

  OvQLocalFileData file(nullptr, nullptr);
  file.setFile(qpath(both));
  EXPECT_EQ(file.lastRead().toSecsSinceEpoch(), 1000000);
  EXPECT_EQ(file.lastModified().toSecsSinceEpoch(), 2000000);

  // The same object is reused, so setFile() must also drop the times kept for the first path.
  file.setFile(qpath(noAccess));
  EXPECT_EQ(file.lastModified().toSecsSinceEpoch(), 3000000);
  EXPECT_EQ(file.lastRead().toSecsSinceEpoch(), 3000000);
}

TEST(LocalFileDataTest, CloneIsAParentlessEntryForTheSamePath)
{
  // Gives the original a parent, so that the copy's null parent shows that the parent is not
  // carried over.
  QObject owner;
  OvQLocalFileData file(&owner, nullptr);
  file.setFile(QStringLiteral("/tmp/some/name.txt"));

  // The caller owns the clone. With no parent to delete it as well, a unique_ptr can hold it.
  std::unique_ptr<OvQFileData> copy(file.clone());

  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->parent(), nullptr);
  EXPECT_NE(dynamic_cast<OvQLocalFileData *>(copy.get()), nullptr);
  EXPECT_EQ(copy->getFilePath(), file.getFilePath());
  EXPECT_TRUE(copy->isInitialized());
}
