/*
 * Exercises the robot directory and file data against a file-serving robot server on loopback,
 * then without a client at all. In the connected tests a request travels from the directory data
 * through the client to the server, and the answer ends in a Qt signal that the test waits for
 * while it processes events. Server scripts and the served folder must be in place before the
 * directory data is made, because making it already sets off the first listing. The later tests
 * need no network: they check how the data behaves with a null client, how it handles its own
 * event type, and how a robot path is split, stored and cloned.
 */
#include "OvQClientDirData.h"
#include "OvQClientFileData.h"
#include "OvQEmitSignalEvent.h"

#include "OvClientBase.h"
#include "OvClientFileLister.h"

#include "FileServingRobotServer.h"
#include "LoopbackClientRun.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "RobotToolkitTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QSignalSpy>
#include <QStringList>

#include <sys/stat.h>
#include <sys/time.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
typedef FileServingRobotServer::Entry Entry;

/// A "getDirListing" answer as a server sends it: success, the directory,
/// the directories, then the files, each entry (name, modification time,
/// last access time, size).
WireWriter listingPacket(const std::string &directory, const std::vector<Entry> &dirs,
                         const std::vector<Entry> &files)
{
  // The leading zero is the success code; the directory after it must match the one asked for, or
  // the client treats the answer as a failed listing.
  WireWriter writer;
  writer.u16(0).str(directory);
  // Walks pointers to the two vectors, so neither is copied. An entry carries no directory flag on
  // the wire: only its place in the first or the second group tells the two kinds apart.
  for (const std::vector<Entry> *group : {&dirs, &files})
  {
    // Each group starts with its own count, so an empty group is still written, as a bare 0.
    writer.u16(static_cast<std::uint16_t>(group->size()));
    for (const Entry &entry : *group)
      writer.str(entry.name)
          .u32(static_cast<std::uint32_t>(entry.modified))
          .u32(static_cast<std::uint32_t>(entry.accessed))
          .u32(static_cast<std::uint32_t>(entry.size));
  }
  return writer;
}

// Keeps the order of the list, so comparing the result also checks that directories come before
// files.
QStringList namesOf(const QList<OvQFileData *> &entries)
{
  QStringList names;
  for (OvQFileData *entry : entries)
    names << entry->getName();
  return names;
}

QStringList pathsOf(const QList<OvQFileData *> &entries)
{
  QStringList paths;
  for (OvQFileData *entry : entries)
    paths << entry->getFilePath();
  return paths;
}

// Takes the access time first, as utimes() does, and sets whole seconds only. Returns false when
// the system call fails.
bool setTimes(const std::string &path, long accessed, long modified)
{
  struct timeval times[2] = {{accessed, 0}, {modified, 0}};
  return utimes(path.c_str(), times) == 0;
}

/// A robot server on loopback that serves a temporary folder, a client
/// connected to it with its own loop thread, and robot directory data made
/// on that client.
class ClientDirDataTest : public ::testing::Test
{
protected:
  static constexpr int ROBOT_ID = 58;

  // Reads root while building server, which works because root is declared before it and so is
  // already constructed.
  ClientDirDataTest() : server(root.path()) {}

  void TearDown() override
  {
    // Stopping the client first ends its loop thread, so nothing handles answers any more when the
    // server and then the directory data go.
    clientRun.stop();
    server.stop();
    // The lister keeps its handler with the client: it goes only once the
    // connection is down.
    data.reset();
  }

  /// Makes a folder of the served tree.
  void makeFolder(const std::string &relative)
  {
    // mkdir() makes one level only, so a parent folder must be made before its child. A failed
    // assertion leaves just this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(mkdir(root.file(relative).c_str(), 0700), 0) << relative;
  }

  /// Serves the requests, connects and makes the directory data, with spies
  /// on its signals.
  void start(unsigned requests)
  {
    ASSERT_TRUE(root.ok());
    // The requests, the marker and the held answer are set up before the server starts, so that
    // the client meets the final set when it connects.
    server.serveFiles(requests);
    // The marker is an extra request with no effect on listings; flushClient() uses it as a fence.
    server.offer("marker");
    if (myIsDefaultDirHeld)
      server.noReplyTo("getDefaultUploadDownloadDir");
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(clientRun.start(server.port()));
    // Made only once the client is connected, since its construction leads to the first request.
    // The spies follow at once, before the test processes events and waits for a signal.
    data = std::make_unique<OvQClientDirData>(ROBOT_ID, &client);
    cdSpy = std::make_unique<QSignalSpy>(data.get(), &OvQDirData::cdComplete);
    refreshSpy = std::make_unique<QSignalSpy>(data.get(), &OvQDirData::refreshComplete);
  }

  /// The default directory's answer waits for the test (before start()).
  void holdDefaultDir() { myIsDefaultDirHeld = true; }

  /// The directories the client asked the listing of, in order.
  std::vector<std::string> asked(const char *request = "getDirListing") const
  {
    // The payload of a listing request begins with the directory name, so reading one string is
    // enough. The top folder shows up as an empty string.
    std::vector<std::string> dirs;
    for (const RobotRequest &sent : server.requestsFor(request))
      dirs.push_back(WireReader(sent.data).str());
    return dirs;
  }

  /// Waits until everything the client sent so far reached the server.
  bool flushClient()
  {
    // Requests on one connection arrive in the order they were sent, so once the marker is in,
    // whatever the client sent earlier is in too. The count is taken before sending so that the
    // method can be used repeatedly: with one marker already counted, it waits for the second.
    const std::uint16_t marker = server.commandOf("marker");
    const size_t before = server.countCommand(marker);
    client.requestOnce("marker", nullptr, true);
    return server.waitForCommand(marker, before + 1);
  }

  // Processes Qt events while it polls, because the signals reach the spies only when this
  // thread's events are handled. The limit is in milliseconds.
  static bool waitGui(const std::function<bool()> &pred, int timeoutMs = 10000)
  {
    return processEventsUntil(pred, timeoutMs);
  }

  /// Runs the change and expects the next cdComplete() to say expected.
  void expectCd(const std::function<void()> &change, bool expected)
  {
    // Signals are consumed by index and not by clearing the spy, so one that arrived before this
    // call still counts. The first call waits for a count above 0 and reads entry 0, the next
    // waits for a count above 1 and reads entry 1. An empty change therefore just awaits the first
    // listing.
    change();
    const qsizetype seen = myCdSeen;
    ASSERT_TRUE(waitGui([&] { return cdSpy->count() > seen; })) << "no cdComplete()";
    EXPECT_EQ(cdSpy->at(myCdSeen++).at(0).toBool(), expected);
  }

  // The declaration order matters: server needs the path of root, clientRun and data refer to
  // client, and the spies watch data. Destruction runs the other way round.
  TempDir root{"tolvane-robotfiles"};
  FileServingRobotServer server;
  OvClientBase client;
  LoopbackClientRun clientRun{client};
  std::unique_ptr<OvQClientDirData> data;
  std::unique_ptr<QSignalSpy> cdSpy;
  std::unique_ptr<QSignalSpy> refreshSpy;

private:
  bool myIsDefaultDirHeld = false;
  // Index of the first cdComplete() that expectCd() has not checked yet.
  qsizetype myCdSeen = 0;
};

/// Both listing forms of the server.
class ClientDirDataListingFormTest : public ClientDirDataTest,
                                     public ::testing::WithParamInterface<unsigned>
{
};
}

// Walks through one session and compares the full list of requests at the end, so a superfluous or
// lost listing shows up even if the paths come out right. The parameter picks the listing request
// that the server offers.
TEST_P(ClientDirDataListingFormTest, ListsTheDefaultFolderFirstThenFollowsCdCdUpRefreshAndSetPath)
{
  ASSERT_NO_FATAL_FAILURE(makeFolder("maps"));
  ASSERT_NO_FATAL_FAILURE(makeFolder("maps/old"));
  ASSERT_NO_FATAL_FAILURE(makeFolder("logs"));
  root.write("maps/office.map", "12345");
  root.write("maps/old/first.map", "1");
  root.write("top.txt", "t");
  // Set after the write, which would itself change the modification time. The two times differ so
  // that a mix-up of last read and last modified is noticed.
  ASSERT_TRUE(setTimes(root.file("maps/office.map"), 1000000, 2000000));
  server.setDefaultDir("maps");
  ASSERT_NO_FATAL_FAILURE(start(GetParam() | FileServingRobotServer::DEFAULT_DIR));

  ASSERT_NO_FATAL_FAILURE(expectCd([] {}, true));
  EXPECT_TRUE(data->isInitialized());
  EXPECT_EQ(data->getPath(), QStringLiteral("maps"));
  EXPECT_FALSE(data->isRootDir());
  QList<OvQFileData *> entries = data->getFileList();
  // Paths are built from the listed folder and the entry name, joined by a slash, with the
  // directory ahead of the file.
  ASSERT_EQ(pathsOf(entries), QStringList({"maps/old", "maps/office.map"}));
  EXPECT_TRUE(entries.at(0)->isDir());
  EXPECT_TRUE(entries.at(1)->isFile());
  EXPECT_EQ(entries.at(1)->size(), 5u);
  EXPECT_EQ(entries.at(1)->lastRead().toSecsSinceEpoch(), 1000000);
  EXPECT_EQ(entries.at(1)->lastModified().toSecsSinceEpoch(), 2000000);
  EXPECT_EQ(entries.at(1)->robotId(), ROBOT_ID);
  // Without a QObject parent the entries are not deleted through Qt's object tree, unlike the
  // drive entry, which has the directory data as its parent.
  EXPECT_EQ(entries.at(1)->parent(), nullptr);

  // A name given to cd() is taken relative to the current folder: "maps" and "old" give
  // "maps/old".
  ASSERT_NO_FATAL_FAILURE(expectCd([&] { data->cd(QStringLiteral("old")); }, true));
  EXPECT_EQ(data->getPath(), QStringLiteral("maps/old"));
  EXPECT_EQ(pathsOf(data->getFileList()), QStringList({"maps/old/first.map"}));

  ASSERT_NO_FATAL_FAILURE(expectCd([&] { data->cdUp(); }, true));
  EXPECT_EQ(data->getPath(), QStringLiteral("maps"));

  // The new file appears only after the refresh. This waits on refreshSpy, because a plain refresh
  // reports refreshComplete() and not cdComplete(), so expectCd() would wait in vain.
  root.write("maps/new.map", "n");
  data->refresh();
  ASSERT_TRUE(waitGui([&] { return refreshSpy->count() == 1; }));
  EXPECT_EQ(namesOf(data->getFileList()), QStringList({"old", "new.map", "office.map"}));

  // Going up from a single-part path leads to the top, whose path is the empty string and not "/".
  ASSERT_NO_FATAL_FAILURE(expectCd([&] { data->cdUp(); }, true));
  EXPECT_EQ(data->getPath(), QString(""));
  EXPECT_TRUE(data->isRootDir());
  EXPECT_EQ(namesOf(data->getFileList()), QStringList({"logs", "maps", "top.txt"}));

  // Unlike cd(), setPath() counts from the top of the served tree.
  ASSERT_NO_FATAL_FAILURE(expectCd([&] { data->setPath(QStringLiteral("maps/old")); }, true));
  EXPECT_EQ(data->getPath(), QStringLiteral("maps/old"));
  ASSERT_NO_FATAL_FAILURE(expectCd([&] { data->setPath(QStringLiteral("/")); }, true));
  EXPECT_EQ(data->getPath(), QString(""));
  // Moves away from the top first, so that the null path after it is a real change of folder.
  ASSERT_NO_FATAL_FAILURE(expectCd([&] { data->setPath(QStringLiteral("logs")); }, true));
  ASSERT_NO_FATAL_FAILURE(expectCd([&] { data->setPath(QString()); }, true));
  EXPECT_TRUE(data->isRootDir());

  const char *request = GetParam() == FileServingRobotServer::LISTING ? "getDirListing"
                                                                       : "getDirListingMultiplePackets";
  // In order: the default folder, cd to old, cdUp, the refresh, cdUp to the top, setPath to
  // maps/old, "/" sent as an empty name, logs, and the null path, again sent as an empty name.
  EXPECT_EQ(asked(request), (std::vector<std::string>{"maps", "maps/old", "maps", "maps", "", "maps/old",
                                                      "", "logs", ""}));
  EXPECT_EQ(server.onceCount("getDefaultUploadDownloadDir"), 1u);
  EXPECT_EQ(refreshSpy->count(), 1);
  EXPECT_TRUE(server.refusedPaths().empty());
}

INSTANTIATE_TEST_SUITE_P(Forms, ClientDirDataListingFormTest,
                         ::testing::Values(FileServingRobotServer::LISTING,
                                           FileServingRobotServer::LISTING_MULTIPLE_PACKETS),
                         [](const ::testing::TestParamInfo<unsigned> &info) {
                           // GoogleTest puts this text into the test name, so it has to be unique
                           // per parameter and free of spaces and punctuation.
                           return std::string(info.param == FileServingRobotServer::LISTING ? "OnePacket"
                                                                                         : "MultiplePackets");
                         });

// The server does not offer the default directory request here, so the client goes straight to the
// listing of the empty path.
TEST_F(ClientDirDataTest, WithoutADefaultFolderTheTopIsListedAndTheFirstListingInitializes)
{
  ASSERT_NO_FATAL_FAILURE(makeFolder("d1"));
  ASSERT_NO_FATAL_FAILURE(makeFolder("d2"));
  root.write("f1", "abc");
  ASSERT_NO_FATAL_FAILURE(start(FileServingRobotServer::LISTING));

  ASSERT_NO_FATAL_FAILURE(expectCd([] {}, true));
  EXPECT_TRUE(data->isInitialized());
  EXPECT_EQ(asked(), std::vector<std::string>{""});
  EXPECT_EQ(data->objectName(), QStringLiteral("Robot Directory Data"));
  EXPECT_EQ(data->robotId(), ROBOT_ID);
  EXPECT_EQ(data->getPath(), QString(""));
  EXPECT_TRUE(data->isRootDir());

  const QList<OvQFileData *> entries = data->getFileList();
  ASSERT_EQ(pathsOf(entries), QStringList({"d1", "d2", "f1"}));
  EXPECT_TRUE(entries.at(0)->isDir());
  EXPECT_TRUE(entries.at(1)->isDir());
  EXPECT_FALSE(entries.at(2)->isDir());

  // The robot has a single drive entry, "/". It belongs to the directory data through its QObject
  // parent, so callers must not delete it.
  const QList<OvQFileData *> drives = data->getDriveList();
  ASSERT_EQ(drives.size(), 1);
  EXPECT_EQ(drives.at(0)->getFilePath(), QStringLiteral("/"));
  EXPECT_EQ(drives.at(0)->parent(), data.get());
}

TEST_F(ClientDirDataTest, WithADefaultFolderNothingIsListedUntilItArrives)
{
  ASSERT_NO_FATAL_FAILURE(makeFolder("uploads"));
  root.write("uploads/new.map", "m");
  // Has to come before start(), which tells the server to hold the answer before the client can
  // ask for it.
  holdDefaultDir();
  ASSERT_NO_FATAL_FAILURE(start(FileServingRobotServer::LISTING | FileServingRobotServer::DEFAULT_DIR));

  ASSERT_TRUE(server.waitForOnce("getDefaultUploadDownloadDir"));
  // Proves a negative: a listing sent ahead of the marker would have been recorded by now, so the
  // empty list means that none was asked for.
  ASSERT_TRUE(flushClient());
  EXPECT_TRUE(asked().empty());
  EXPECT_TRUE(server.requestsFor("getDefaultUploadDownloadDir").at(0).data.empty());
  processPostedEvents();
  EXPECT_FALSE(data->isInitialized());

  // Sends the held answer by hand; only this sets off the first listing.
  server.send("getDefaultUploadDownloadDir", WireWriter().str("uploads"));

  ASSERT_NO_FATAL_FAILURE(expectCd([] {}, true));
  EXPECT_TRUE(data->isInitialized());
  EXPECT_EQ(asked(), std::vector<std::string>{"uploads"});
  EXPECT_EQ(pathsOf(data->getFileList()), QStringList({"uploads/new.map"}));
}

TEST_F(ClientDirDataTest, ARefreshDuringAListingAsksNothingAndTheAnswerCompletesIt)
{
  ASSERT_NO_FATAL_FAILURE(makeFolder("sub"));
  ASSERT_NO_FATAL_FAILURE(start(FileServingRobotServer::LISTING));
  ASSERT_NO_FATAL_FAILURE(expectCd([] {}, true));

  // Keeps the listing of "sub" open, so that the refresh falls into the time between request and
  // answer.
  server.noReplyTo("getDirListing");
  data->cd(QStringLiteral("sub"));
  // The count is 2 because the first listing, of the top, was request number one.
  ASSERT_TRUE(server.waitForOnce("getDirListing", 2));
  data->refresh();
  ASSERT_TRUE(flushClient());
  EXPECT_EQ(asked(), (std::vector<std::string>{"", "sub"}));

  server.send("getDirListing", listingPacket("sub", {}, {Entry{"x", false, 0, 0, 1}}));

  // The one answer serves both calls and is reported as a refresh. The folder still changes to
  // "sub", while the count of cdComplete() stays at the 1 of the first listing.
  ASSERT_TRUE(waitGui([&] { return refreshSpy->count() == 1; }));
  // Handles events still waiting in the queue, so that a stray cdComplete() would be counted
  // before the check.
  processPostedEvents();
  EXPECT_EQ(cdSpy->count(), 1);
  EXPECT_EQ(data->getPath(), QStringLiteral("sub"));
  EXPECT_EQ(namesOf(data->getFileList()), QStringList({"x"}));
}

TEST_F(ClientDirDataTest, AFailedOrMismatchedListingKeepsTheOldFolder)
{
  ASSERT_NO_FATAL_FAILURE(makeFolder("sub"));
  root.write("kept.txt", "k");
  ASSERT_NO_FATAL_FAILURE(start(FileServingRobotServer::LISTING));
  ASSERT_NO_FATAL_FAILURE(expectCd([] {}, true));
  ASSERT_EQ(namesOf(data->getFileList()), QStringList({"sub", "kept.txt"}));

  // The folder does not exist on the server, so the cd is reported as failed while the path and
  // the entries stay as they were.
  ASSERT_NO_FATAL_FAILURE(expectCd([&] { data->cd(QStringLiteral("missing")); }, false));
  EXPECT_EQ(data->getPath(), QString(""));
  EXPECT_EQ(namesOf(data->getFileList()), QStringList({"sub", "kept.txt"}));

  // This folder does exist, so the failure comes from the scripted error answer alone.
  server.scriptListingError("sub", 5);
  ASSERT_NO_FATAL_FAILURE(expectCd([&] { data->cd(QStringLiteral("sub")); }, false));
  EXPECT_EQ(data->getPath(), QString(""));

  // An answer for another folder than the one asked for.
  server.noReplyTo("getDirListing");
  data->cd(QStringLiteral("sub"));
  // The fourth listing request: the top, "missing", "sub" with the error, and now "sub" without an
  // answer. Waiting for it makes sure that the wrong answer meets an open request.
  ASSERT_TRUE(server.waitForOnce("getDirListing", 4));
  ASSERT_NO_FATAL_FAILURE(expectCd(
      [&] { server.send("getDirListing", listingPacket("elsewhere", {}, {Entry{"other", false, 0, 0, 1}})); },
      false));
  EXPECT_EQ(data->getPath(), QString(""));
  EXPECT_EQ(namesOf(data->getFileList()), QStringList({"sub", "kept.txt"}));
  EXPECT_EQ(refreshSpy->count(), 0);
}

TEST_F(ClientDirDataTest, ContainsFileComparesWholeNamesWithTheCaseRule)
{
  ASSERT_NO_FATAL_FAILURE(makeFolder("Folder"));
  root.write("a.txt", "a");
  ASSERT_NO_FATAL_FAILURE(start(FileServingRobotServer::LISTING));
  ASSERT_NO_FATAL_FAILURE(expectCd([] {}, true));

  struct Case
  {
    const char *name;
    bool caseSensitive;
    bool expected;
  };
  // The prefix "a" and the longer "a.txt2" must not match "a.txt", not even with case ignored. The
  // "folder" rows show that directories are searched as well, and an empty name finds nothing.
  const Case cases[] = {{"a.txt", true, true},   {"A.txt", false, true}, {"A.txt", true, false},
                        {"a", false, false},     {"a.txt2", false, false}, {"folder", false, true},
                        {"folder", true, false}, {"", false, false}};
  for (const Case &c : cases)
    EXPECT_EQ(data->containsFile(QString::fromLatin1(c.name), c.caseSensitive), c.expected)
        << c.name << " " << c.caseSensitive;
}

TEST_F(ClientDirDataTest, EntriesThatAreNoPlainNamesAreSkippedWithALogLineAndTheRestKept)
{
  // One character over the limit is skipped, while the name of exactly the limit is kept.
  const std::string longName(OvQClientDirData::MAX_NAME_LENGTH + 1, 'n');
  const std::string longestName(OvQClientDirData::MAX_NAME_LENGTH, 'k');
  server.scriptListing("", {Entry{"..", true},
                            Entry{"good", true},
                            Entry{".", true},
                            Entry{"../../etc", true},
                            Entry{"a/b", true},
                            Entry{"../escape.txt", false},
                            Entry{"ok.txt", false},
                            Entry{"/etc/passwd", false},
                            Entry{"..\\win.ini", false},
                            Entry{"", false},
                            Entry{longName, false},
                            Entry{"dots..inside", false},
                            Entry{longestName, false}});
  // Starts before the connection, because the skip lines are logged while the first listing is
  // handled.
  QtMessageCapture capture;
  ASSERT_NO_FATAL_FAILURE(start(FileServingRobotServer::LISTING_MULTIPLE_PACKETS));
  ASSERT_NO_FATAL_FAILURE(expectCd([] {}, true));

  const QList<OvQFileData *> entries = data->getFileList();

  // "dots..inside" stays: two dots are refused as a whole name or as part of a path with
  // separators, not inside a plain name.
  EXPECT_EQ(namesOf(entries),
            QStringList({"good", "ok.txt", "dots..inside", QString::fromStdString(longestName)}));
  // In the top folder an entry's path is its bare name, without a leading slash.
  EXPECT_EQ(pathsOf(entries), namesOf(entries));
  // The quotes belong to the searched text, so that '.' does not also match the line for '..', and
  // the empty name can be found as ''.
  for (const char *skipped :
       {"'..'", "'.'", "'../../etc'", "'a/b'", "'../escape.txt'", "'/etc/passwd'", "'..\\win.ini'", "''"})
    EXPECT_EQ(capture.count(QStringLiteral("OvQClientDirData::addFileList() skipping the entry %1")
                                .arg(QString::fromLatin1(skipped))),
              1)
        << skipped;
  EXPECT_EQ(capture.count(QStringLiteral("skipping the entry '%1'").arg(QString::fromStdString(longName))), 1);
  EXPECT_FALSE(data->containsFile(QStringLiteral(".."), true));
  EXPECT_FALSE(data->containsFile(QStringLiteral("../escape.txt"), true));
}

TEST_F(ClientDirDataTest, AnEntryWhosePathWouldNotFitTheListerIsSkipped)
{
  // The folder's own path fits the lister's text; an entry path would not.
  const std::string longDir(OvClientFileLister::MAX_PATH_LENGTH - 20, 'd');
  // With a folder of the limit less 20 and one separator, "short" ends at the limit less 14 and
  // fits, while 30 characters end at the limit plus 11.
  const std::string tooLong(30, 'f');
  server.scriptListing(longDir, {Entry{"short", false}, Entry{tooLong, false}});
  QtMessageCapture capture;
  ASSERT_NO_FATAL_FAILURE(start(FileServingRobotServer::LISTING));
  ASSERT_NO_FATAL_FAILURE(expectCd([] {}, true));

  // The folder is not on disk; the server answers from the script.
  ASSERT_NO_FATAL_FAILURE(expectCd([&] { data->setPath(QString::fromStdString(longDir)); }, true));

  EXPECT_EQ(namesOf(data->getFileList()), QStringList({"short"}));
  EXPECT_EQ(capture.count(QStringLiteral("skipping the entry '%1'").arg(QString::fromStdString(tooLong))), 1);
}

/// A networked robot toolkit connected to a server that serves a folder.
class ClientDirDataToolkitTest : public RobotToolkitTest
{
protected:
  ClientDirDataToolkitTest() : fileServer(root.path()) {}

  bool connectTo(unsigned requests)
  {
    fileServer.serveFiles(requests);
    if (!root.ok() || !fileServer.start())
      return false;
    // The toolkit is made after the server has started, so that it is given the port in use.
    makeToolkitFor(OvQRobotServerInfo(QStringLiteral("127.0.0.1"), fileServer.port(), QString()));
    return connectAndWait();
  }

  TempDir root{"tolvane-robotfiles"};
  FileServingRobotServer fileServer;
};

// Checks that the toolkit hands out the same object on repeated calls, and that a successful
// connect includes the wait for its first listing.
TEST_F(ClientDirDataToolkitTest, TheToolkitMakesTheDirectoryDataOnceWhenTheServerOffersListings)
{
  ASSERT_EQ(mkdir(root.file("home").c_str(), 0700), 0);
  fileServer.setDefaultDir("home");
  ASSERT_TRUE(connectTo(FileServingRobotServer::LISTING | FileServingRobotServer::DEFAULT_DIR));

  OvQDirData *dirData = toolkit->getDirData();
  ASSERT_NE(dirData, nullptr);
  EXPECT_EQ(toolkit->getDirData(), dirData);
  EXPECT_NE(qobject_cast<OvQClientDirData *>(dirData), nullptr);
  EXPECT_EQ(dirData->objectName(), QStringLiteral("Robot Directory Data"));
  EXPECT_EQ(dirData->parent(), nullptr);
  EXPECT_EQ(dirData->robotId(), ROBOT_ID);
  // The toolkit waited for it: its first listing, of the default folder, is
  // in.
  EXPECT_TRUE(dirData->isInitialized());
  EXPECT_EQ(dirData->getPath(), QStringLiteral("home"));
}

// The multiple packet request alone is not enough: without "getDirListing" on offer the toolkit
// makes no directory data and asks for no listing.
TEST_F(ClientDirDataToolkitTest, WithoutTheListingRequestThereIsNoDirectoryData)
{
  ASSERT_TRUE(connectTo(FileServingRobotServer::LISTING_MULTIPLE_PACKETS));
  EXPECT_EQ(toolkit->getDirData(), nullptr);
  EXPECT_EQ(fileServer.onceCount("getDirListingMultiplePackets"), 0u);
}

TEST(ClientDirDataWithoutClientTest, LogsTheAssertionAndStaysInertAndUninitialized)
{
  QtMessageCapture capture;
  // A null client is logged as a failed assertion but does not stop the construction, so the
  // object must cope with the calls below.
  OvQClientDirData data(7, nullptr, nullptr, "Named");

  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"myClientBase != NULL\"")));
  EXPECT_EQ(data.objectName(), QStringLiteral("Named"));
  data.cd(QStringLiteral("x"));
  data.cdUp();
  data.setPath(QStringLiteral("y"));
  data.refresh();
  // Lets events posted by the calls run, so that a delayed signal or crash would show up here and
  // not after the test.
  processPostedEvents();
  EXPECT_FALSE(data.isInitialized());
  EXPECT_TRUE(data.getFileList().isEmpty());
  EXPECT_EQ(data.getPath(), QString(""));
  EXPECT_TRUE(data.isRootDir());
  EXPECT_FALSE(data.containsFile(QStringLiteral("x"), true));
}

TEST(ClientDirDataWithoutClientTest, AnEventOfTheEmitSignalTypeThatIsNotOneIsDropped)
{
  OvQClientDirData data(7, nullptr);
  QSignalSpy cdSpy(&data, &OvQDirData::cdComplete);
  QtMessageCapture capture;

  // Has the registered type number but is a plain QEvent, so the handler cannot rely on the number
  // alone: the cast to the real event class yields null, which is logged, and no signal follows.
  QEvent impostor(OvQEmitSignalEvent::eventType());
  QCoreApplication::sendEvent(&data, &impostor);
  // A genuine event with the values 0 and -1 comes out as cdComplete(false). sendEvent() delivers
  // at once, so no event processing is needed before the checks.
  OvQEmitSignalEvent failed(OvQClientDirData::EMIT_CD_COMPLETE, new QVariant(0), new QVariant(-1));
  QCoreApplication::sendEvent(&data, &failed);

  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"sigEvt != NULL\"")));
  // Exactly one signal, from the genuine event; a second would mean that the impostor got through.
  ASSERT_EQ(cdSpy.count(), 1);
  EXPECT_FALSE(cdSpy.at(0).at(0).toBool());
}

TEST(ClientFileDataTest, SetFileSplitsARobotPathAtTheLastSlash)
{
  struct Case
  {
    const char *path;
    const char *dir;
    const char *name;
  };
  // The directory part keeps its trailing slash, so directory and name joined give back the path:
  // "a/b/" and "c.txt" make "a/b/c.txt". Without a slash the directory is empty, and with a slash
  // at the end the name is.
  const Case cases[] = {{"maps/office.map", "maps/", "office.map"},
                        {"a/b/c.txt", "a/b/", "c.txt"},
                        {"plain.txt", "", "plain.txt"},
                        {"dir/", "dir/", ""},
                        {"/", "/", ""},
                        {"", "", ""}};
  // One object serves all the cases, which also checks that a new path fully replaces the one
  // before.
  OvQClientFileData file(3, nullptr, nullptr);
  for (const Case &c : cases)
  {
    file.setFile(QString::fromLatin1(c.path));
    EXPECT_EQ(file.getDirPath(), QString::fromLatin1(c.dir)) << c.path;
    EXPECT_EQ(file.getName(), QString::fromLatin1(c.name)) << c.path;
    EXPECT_EQ(file.getFilePath(), QString::fromLatin1(c.path)) << c.path;
  }
  // Setting a path alone does not make the data initialized; that takes setFileInfo().
  EXPECT_FALSE(file.isInitialized());
}

TEST(ClientFileDataTest, SetFileInfoStoresTheValuesAndCloneCopiesThem)
{
  // Declared before file so that it outlives it.
  QObject owner;
  OvQClientFileData file(3, &owner, nullptr);
  const QDateTime modified = QDateTime::fromSecsSinceEpoch(2000000);
  const QDateTime read = QDateTime::fromSecsSinceEpoch(1000000);
  EXPECT_FALSE(file.isDir());
  EXPECT_EQ(file.size(), 0u);
  EXPECT_FALSE(file.lastModified().isValid());

  // The modification time comes before the last read time here, the reverse of setTimes(). The two
  // values differ, so a swap would fail the checks below.
  file.setFileInfo(QStringLiteral("logs/today"), true, modified, read, 4096);

  EXPECT_TRUE(file.isInitialized());
  EXPECT_TRUE(file.isDir());
  EXPECT_FALSE(file.isFile());
  EXPECT_EQ(file.getFilePath(), QStringLiteral("logs/today"));
  EXPECT_EQ(file.lastModified(), modified);
  EXPECT_EQ(file.lastRead(), read);
  EXPECT_EQ(file.size(), 4096u);

  // The caller owns the clone, hence the unique_ptr. It has no parent although the original was
  // built with an owner; a parent would delete it a second time.
  std::unique_ptr<OvQFileData> copy(file.clone());
  auto *clientCopy = dynamic_cast<OvQClientFileData *>(copy.get());
  ASSERT_NE(clientCopy, nullptr);
  EXPECT_EQ(clientCopy->parent(), nullptr);
  EXPECT_EQ(clientCopy->robotId(), 3);
  EXPECT_TRUE(clientCopy->isInitialized());
  EXPECT_TRUE(clientCopy->isDir());
  EXPECT_EQ(clientCopy->getFilePath(), QStringLiteral("logs/today"));
  EXPECT_EQ(clientCopy->getDirPath(), QStringLiteral("logs/"));
  EXPECT_EQ(clientCopy->lastModified(), modified);
  EXPECT_EQ(clientCopy->lastRead(), read);
  EXPECT_EQ(clientCopy->size(), 4096u);
}
