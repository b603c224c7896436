/*
 * Checks the actions a robot server can trigger on the client: ringing a bell and asking for a
 * screenshot. Requests are made on a worker thread and take effect only when the GUI loop is
 * pumped. A screenshot name passes through two steps: it is cut to a plain base name, then turned
 * into a free .jpg path inside the screenshot folder. The tests use a temporary folder so that
 * real files can occupy names or block the folder.
 */
#include "OvQClientActionData.h"

#include "OvQEmitSignalEvent.h"

#include "QtMessageCapture.h"
#include "TempDir.h"
#include "TestClientActionData.h"
#include "WorkerThreadSetters.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>

namespace {

class OvQClientActionDataTest : public ::testing::Test
{
protected:
  // The subfolder does not exist at the start, so a test that writes files into it must create it
  // first.
  QString folder() const { return QString::fromStdString(myDir.path()) + "/shots"; }
  QString inFolder(const QString &name) const { return folder() + "/" + name; }

  // The temporary directory must be declared before the actions, whose constructor argument is
  // built from its path.
  TempDir myDir{"client-action"};
  TestClientActionData myActions{2, folder()};
};

TEST_F(OvQClientActionDataTest, Construction)
{
  OvQClientActionData actions(7);
  EXPECT_EQ(actions.objectName(), QStringLiteral("Beep Data"));
  EXPECT_EQ(actions.robotId(), 7);
  EXPECT_FALSE(actions.isPausable());
  EXPECT_EQ(actions.getProducer(), nullptr);
  EXPECT_FALSE(actions.isScreenshotAvailable());
  EXPECT_EQ(actions.screenshotFolder(), QDir::homePath() + "/Screenshots");
}

TEST_F(OvQClientActionDataTest, AvailabilityIsStoredWithoutNotice)
{
  EmissionCounter changed(&myActions, &OvQDataSubject::dataChanged);
  // Unlike the camera setters, this one stores the flag under the lock but emits no change notice,
  // even after the loop has run.
  callOnWorkerAndPump([&] { myActions.setScreenshotAvailable(true); });
  EXPECT_TRUE(myActions.isScreenshotAvailable());
  EXPECT_EQ(changed.count(), 0);
  EXPECT_TRUE(accessWaitsForLock(myActions, [&] { myActions.isScreenshotAvailable(); }));
}

TEST_F(OvQClientActionDataTest, EachBeepRingsOnTheGuiThreadEvenUnobserved)
{
  callOnWorker([&] {
    myActions.beep();
    myActions.beep();
  });
  // Nothing rings on the worker; both beeps wait for the GUI loop. They are not merged into one,
  // so two calls give two rings.
  EXPECT_EQ(myActions.myRings.load(), 0);
  pumpGuiLoop();
  EXPECT_EQ(myActions.myRings.load(), 2);
  EXPECT_FALSE(myActions.myWasRungOffGuiThread);

  // Blocked signals do not stop the bell.
  myActions.recursiveBlockSignals(true);
  callOnWorkerAndPump([&] { myActions.beep(); });
  myActions.recursiveBlockSignals(false);
  EXPECT_EQ(myActions.myRings.load(), 3);
}

TEST_F(OvQClientActionDataTest, ServerFileNameIsCutToAPlainBaseName)
{
  struct Case
  {
    const char *given;
    const char *baseName;
  };
  // Only the part after the last slash or backslash is kept, then leading dots and control
  // characters go and double dots shrink to one. So "../../.bashrc" becomes ".bashrc" and then
  // "bashrc". When nothing is left, as with "..." or "dir/", the name falls back to "screenshot".
  const Case cases[] = {
    {"map1", "map1"},
    {"a.jpg", "a.jpg"},
    {"../../.bashrc", "bashrc"},
    {"/etc/passwd", "passwd"},
    {"shots/../../x.jpg", "x.jpg"},
    {"..\\..\\win.jpg", "win.jpg"},
    {".hidden", "hidden"},
    {"...", "screenshot"},
    {"..", "screenshot"},
    {"a..b", "a.b"},
    {"dir/", "screenshot"},
    {"", "screenshot"},
    {"tab\tname\n", "tabname"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(OvQClientActionData::toScreenshotBaseName(c.given), QString(c.baseName)) << c.given;
}

TEST_F(OvQClientActionDataTest, ScreenshotPathStaysInTheFolderAndEndsInJpg)
{
  struct Case
  {
    const char *given;
    const char *file;
  };
  // The extension is added only where it is missing, so "a.jpg" does not become "a.jpg.jpg".
  const Case cases[] = {
    {"map1", "map1.jpg"},
    {"a.jpg", "a.jpg"},
    {"../../evil", "evil.jpg"},
    {".profile", "profile.jpg"},
    {"", "screenshot.jpg"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(myActions.screenshotPath(c.given), inFolder(c.file)) << c.given;
  // The folder was made.
  EXPECT_TRUE(QDir(folder()).exists());
}

TEST_F(OvQClientActionDataTest, ExistingFilesAreNeverOverwritten)
{
  ASSERT_TRUE(QDir().mkpath(folder()));
  writeFileText(inFolder("map1.jpg").toStdString(), "first");
  EXPECT_EQ(myActions.screenshotPath("map1"), inFolder("map1-1.jpg"));
  writeFileText(inFolder("map1-1.jpg").toStdString(), "second");
  // Given with or without its extension, the name leads to the same file. Here map1.jpg and
  // map1-1.jpg are both taken, so the number goes on to 2, placed before the extension.
  EXPECT_EQ(myActions.screenshotPath("map1.jpg"), inFolder("map1-2.jpg"));
  // A link that leads nowhere is taken too: writing through it would land
  // somewhere else.
  ASSERT_EQ(symlink((myDir.path() + "/elsewhere").c_str(), inFolder("link.jpg").toLocal8Bit().constData()),
            0);
  EXPECT_EQ(myActions.screenshotPath("link"), inFolder("link-1.jpg"));
  EXPECT_EQ(readFileText(inFolder("map1.jpg").toStdString()), "first");
}

TEST_F(OvQClientActionDataTest, AServerNameHoldingPlaceMarkersKeepsThemInTheNumberedName)
{
  ASSERT_TRUE(QDir().mkpath(folder()));
  struct Case
  {
    const char *given;
    const char *taken;
    const char *numbered;
  };
  // Percent markers such as %1 are what QString::arg replaces. A name inserted into a pattern
  // before the number would have its own marker filled in, so "map%1" must come out as
  // "map%1-1.jpg" with the marker intact.
  const Case cases[] = {
    {"map%1", "map%1.jpg", "map%1-1.jpg"},
    {"map%2", "map%2.jpg", "map%2-1.jpg"},
    {"%2%3", "%2%3.jpg", "%2%3-1.jpg"},
    {"100%", "100%.jpg", "100%-1.jpg"},
  };
  for (const Case &c : cases)
  {
    writeFileText(inFolder(c.taken).toStdString(), "taken");
    EXPECT_EQ(myActions.screenshotPath(c.given), inFolder(c.numbered)) << c.given;
  }
}

TEST_F(OvQClientActionDataTest, RequestFromTheLoopThreadGivesTheSafePathOnTheGuiThread)
{
  QSignalSpy requested(&myActions, &OvQClientActionData::screenshotRequested);
  callOnWorker([&] {
    myActions.requestScreenshot("../../../tmp/owned");
    myActions.requestScreenshot("map1");
  });
  EXPECT_EQ(requested.count(), 0);
  pumpGuiLoop();
  // The test must stop here on a wrong count, since the lines below index into the recorded
  // signals.
  ASSERT_EQ(requested.count(), 2);
  EXPECT_EQ(requested.at(0).at(0).toString(), inFolder("owned.jpg"));
  EXPECT_EQ(requested.at(1).at(0).toString(), inFolder("map1.jpg"));
}

TEST_F(OvQClientActionDataTest, RequestWithoutItsNameOrFolderEmitsNothing)
{
  QSignalSpy requested(&myActions, &OvQClientActionData::screenshotRequested);
  // The event is posted by hand without a name, and the handler must then stay silent. The event
  // queue takes ownership, so it is allocated with new and not deleted here.
  QCoreApplication::postEvent(&myActions,
                              new OvQEmitSignalEvent(OvQClientActionData::EMIT_SCREENSHOT_REQUESTED));
  pumpGuiLoop();
  EXPECT_EQ(requested.count(), 0);

  // A folder that cannot be made: a file stands in its way.
  writeFileText(myDir.file("blocked"), "");
  TestClientActionData blocked(3, QString::fromStdString(myDir.file("blocked")) + "/shots");
  QSignalSpy blockedRequested(&blocked, &OvQClientActionData::screenshotRequested);
  // The capture has to exist before the request, because the failure is reported only as a logged
  // message and no signal follows.
  QtMessageCapture qt;
  blocked.requestScreenshot("map1");
  pumpGuiLoop();
  EXPECT_EQ(blockedRequested.count(), 0);
  EXPECT_TRUE(qt.contains("OvQClientActionData::screenshotPath() cannot make the folder"));
}

} // namespace
