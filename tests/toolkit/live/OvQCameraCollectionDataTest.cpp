/*
 * Drives a camera collection through the life of its cameras: entries, commands and parameters
 * come and go, data and producers are made on request, and a new list replaces the old one. Fake
 * producers write their creation, stop and deletion into a shared log with the thread, so the
 * tests can check order and thread alike. Many changes run on a worker thread, after which the GUI
 * loop is pumped to deliver what was posted. A new list needs a fixed order: clearCameras(), the
 * additions, then setInitialized(true). Cameras missing from it are released later, on the GUI
 * thread.
 */
#include "OvQCameraCollectionData.h"
#include "OvQCameraCollectionProducer.h"
#include "OvQCameraData.h"
#include "OvQCameraProducer.h"
#include "OvQVideoData.h"
#include "OvQVideoProducer.h"

#include "OvConfigArg.h"

#include "FakeProducer.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "WorkerThreadSetters.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

/// What happened to the fakes, in order, and on which thread.
class EventLog
{
public:
  void add(const std::string &text)
  {
    // The fakes may write from a worker thread while the test reads. Both vectors grow under one
    // lock, so the same index means the same event in each.
    std::lock_guard<std::mutex> guard(myMutex);
    myEvents.push_back(text);
    myThreads.push_back(std::this_thread::get_id());
  }
  // Returns a copy, so a caller can loop over it while calling threadOf(), which locks the same
  // non-recursive mutex.
  std::vector<std::string> events() const
  {
    std::lock_guard<std::mutex> guard(myMutex);
    return myEvents;
  }
  bool contains(const std::string &text) const
  {
    std::lock_guard<std::mutex> guard(myMutex);
    for (const std::string &event : myEvents)
      if (event == text)
        return true;
    return false;
  }
  /// Position of the event, -1 when absent.
  int indexOf(const std::string &text) const
  {
    std::lock_guard<std::mutex> guard(myMutex);
    for (size_t i = 0; i < myEvents.size(); ++i)
      if (myEvents[i] == text)
        return static_cast<int>(i);
    // A missing event compares as smaller than any real position. A greater-than check on it
    // therefore fails, but a less-than check with it on the left passes, so there its presence has
    // to be shown separately.
    return -1;
  }
  /// The thread of the event's first occurrence.
  std::thread::id threadOf(const std::string &text) const
  {
    std::lock_guard<std::mutex> guard(myMutex);
    for (size_t i = 0; i < myEvents.size(); ++i)
      if (myEvents[i] == text)
        return myThreads[i];
    // A default id equals that of no running thread, so a comparison with a real thread fails for
    // an event that did not happen.
    return std::thread::id();
  }

private:
  // Mutable so that the const readers can lock it too.
  mutable std::mutex myMutex;
  std::vector<std::string> myEvents;
  std::vector<std::thread::id> myThreads;
};

// Camera producer that logs its stop and its deletion under the name of its camera. It owns
// neither the log nor the data, and the log must outlive it, because the destructor still writes
// there.
class FakeCameraProducer : public CountingProducer<OvQCameraProducer>
{
public:
  FakeCameraProducer(const std::string &name, EventLog *log) : myName(name), myLog(log) {}
  ~FakeCameraProducer() override { myLog->add("delete camera producer " + myName); }
  void setCameraData(OvQCameraData *cameraData) override { myCameraData = cameraData; }
  void stopProduction() override { myLog->add("stop camera producer " + myName); }

  std::string myName;
  EventLog *myLog;
  OvQCameraData *myCameraData = nullptr;
};

// The counterpart for video. Its texts differ from those of the camera producer, so the log tells
// the two kinds apart for the same camera. The pause count that the tests read is inherited.
class FakeVideoProducer : public CountingProducer<OvQVideoProducer>
{
public:
  FakeVideoProducer(const std::string &name, EventLog *log) : myName(name), myLog(log) {}
  ~FakeVideoProducer() override { myLog->add("delete video producer " + myName); }
  void setVideoData(OvQVideoData *videoData) override { myVideoData = videoData; }
  void stopProduction() override { myLog->add("stop video producer " + myName); }

  std::string myName;
  EventLog *myLog;
  // Stays null until the collection hands over its data, which lets a test tell a producer made
  // together with its data from one made alone.
  OvQVideoData *myVideoData = nullptr;
};

/// Makes producers for every camera except those it is told have none, and
/// remembers the last it made for each camera.
class FakeCollectionProducer : public CountingProducer<OvQCameraCollectionProducer>
{
public:
  explicit FakeCollectionProducer(EventLog *log) : myLog(log) {}

  OvQCameraProducer *createCameraProducer(const QString &cameraName) override
  {
    std::string name = cameraName.toStdString();
    // Logged before the refusal below, so that a request answered with null is counted as well.
    myLog->add("create camera producer " + name);
    if (myWithoutProducers.count(name) != 0)
      return nullptr;
    // The map only remembers the pointer; the collection deletes the producer. After that the
    // entry dangles, so a test may use it only while the camera's producer still exists. A second
    // producer for the same name replaces the entry.
    return myCameraProducers[name] = new FakeCameraProducer(name, myLog);
  }
  OvQVideoProducer *createVideoProducer(const QString &cameraName) override
  {
    std::string name = cameraName.toStdString();
    myLog->add("create video producer " + name);
    if (myWithoutProducers.count(name) != 0)
      return nullptr;
    return myVideoProducers[name] = new FakeVideoProducer(name, myLog);
  }

  EventLog *myLog;
  // Read at each request, so a test can refuse a camera first and serve it later by changing this
  // set.
  std::set<std::string> myWithoutProducers;
  std::map<std::string, FakeCameraProducer *> myCameraProducers;
  std::map<std::string, FakeVideoProducer *> myVideoProducers;
};

class OvQCameraCollectionDataTest : public ::testing::Test
{
protected:
  /// Adds the cameras on a worker thread, as the producer does for a
  /// camera list, and delivers the notices.
  void addCameras(const QStringList &names)
  {
    // All additions run in one worker call before the loop is pumped, so their notices are pending
    // together and can fold.
    callOnWorkerAndPump([&] {
      for (const QString &name : names)
        myCameras.addCamera(name, QStringLiteral("ptz"), QString(), QString());
    });
  }
  /// Delivers deferred deletions too.
  static void pumpWithDeletions()
  {
    pumpGuiLoop();
    // Deferred deletions posted outside a running event loop may be left lying by ordinary event
    // processing, so they are asked for by type, with a null receiver meaning all objects. The
    // first pump has to come before, since it runs the release that posts them; the last one
    // delivers what the destructions posted in turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    pumpGuiLoop();
  }

  // The order of these three matters. Members are destroyed in reverse, so the collection goes
  // first and the producers it deletes can still write to the log.
  EventLog myLog;
  FakeCollectionProducer myProducer{&myLog};
  OvQCameraCollectionData myCameras{4, &myProducer};
};

TEST_F(OvQCameraCollectionDataTest, Construction)
{
  EXPECT_EQ(myCameras.objectName(), QStringLiteral("Camera Collection"));
  EXPECT_EQ(myCameras.robotId(), 4);
  EXPECT_EQ(myCameras.getCollectionProducer(), &myProducer);
  // The base holds no producer: it never pauses anything.
  EXPECT_EQ(myCameras.getProducer(), nullptr);
  EXPECT_FALSE(myCameras.isPausable());
  EXPECT_TRUE(myCameras.isEmpty());
  EXPECT_TRUE(myCameras.getCameraNames().isEmpty());
  EXPECT_FALSE(myCameras.isInitialized());
}

TEST_F(OvQCameraCollectionDataTest, DataTypeNames)
{
  struct Case
  {
    const char *command;
    bool isSlow;
    const char *expected;
  };
  // The slow flag matters for video and pictures: getVideo on front gives front_SlowVideoData with
  // it and front_VideoData without. The camera data command gives front_CameraData even when slow,
  // and a command that only sets something has no data type, so its name is empty.
  const Case cases[] = {
    {"getVideo", true, "front_SlowVideoData"},      {"getVideo", false, "front_VideoData"},
    {"getPicture", false, "front_VideoData"},       {"getPictureOptim", true, "front_SlowVideoData"},
    {"getCameraData", false, "front_CameraData"},   {"getCameraDataInt", true, "front_CameraData"},
    {"setCameraAbs", false, ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(myCameras.getDataTypeName("front", c.command, c.isSlow), QString(c.expected))
      << c.command << " " << c.isSlow;
}

TEST_F(OvQCameraCollectionDataTest, CamerasAndTheirTexts)
{
  EXPECT_TRUE(myCameras.addCamera("front", "ptz", "", ""));
  EXPECT_TRUE(myCameras.addCamera("back", "fixed", "Rear", "Fixed camera"));
  // Names come sorted and not in the order of addition: front was added first, yet back leads.
  EXPECT_EQ(myCameras.getCameraNames(), QStringList({"back", "front"}));
  // Empty display texts fall back on the plain ones, so front shows its own name and its type ptz,
  // while back shows the texts it was given.
  EXPECT_EQ(myCameras.getDisplayName("front"), QStringLiteral("front"));
  EXPECT_EQ(myCameras.getDisplayType("front"), QStringLiteral("ptz"));
  EXPECT_EQ(myCameras.getCameraType("back"), QStringLiteral("fixed"));
  EXPECT_EQ(myCameras.getDisplayName("back"), QStringLiteral("Rear"));
  EXPECT_EQ(myCameras.getDisplayType("back"), QStringLiteral("Fixed camera"));
  EXPECT_TRUE(myCameras.hasCamera("front"));
  EXPECT_FALSE(myCameras.hasCamera("side"));
  // The fallback needs a known camera; an unknown one gives an empty text and not the name asked
  // for.
  EXPECT_EQ(myCameras.getDisplayName("side"), QStringLiteral(""));

  QtMessageCapture qt;
  // A duplicate is refused with a message and leaves the first entry as it was: the type stays ptz
  // and does not become other.
  EXPECT_FALSE(myCameras.addCamera("front", "other", "", ""));
  EXPECT_TRUE(qt.contains("OvQCameraCollectionData::addCamera() camera front already exists"));
  EXPECT_EQ(myCameras.getCameraType("front"), QStringLiteral("ptz"));
  // An empty name trips an assertion that reports and returns false, so the program goes on.
  EXPECT_FALSE(myCameras.addCamera("", "ptz", "", ""));
  EXPECT_TRUE(qt.contains("ASSERT: \"!OvQ::isStringEmpty(cameraName)\""));

  // The result tells whether there was something to remove, hence true and then false for the same
  // name.
  EXPECT_TRUE(myCameras.removeCamera("back"));
  EXPECT_FALSE(myCameras.removeCamera("back"));
  EXPECT_EQ(myCameras.getCameraNames(), QStringList({"front"}));
}

TEST_F(OvQCameraCollectionDataTest, WorkerBurstGivesOneNoticeAndFoldedUpdateOneCamerasChanged)
{
  EmissionCounter changed(&myCameras, &OvQDataSubject::dataChanged);
  EmissionCounter camerasChanged(&myCameras, &OvQCameraCollectionData::camerasChanged);

  // Unbracketed: each addition announces itself, the change notices fold.
  addCameras({"a", "b", "c"});
  EXPECT_EQ(changed.take(), 1);
  EXPECT_EQ(camerasChanged.take(), 3);

  callOnWorkerAndPump([&] {
    myCameras.beginUpdate();
    myCameras.addCamera("d", "", "", "");
    myCameras.addCamera("e", "", "", "");
    myCameras.addCommand("d", "getVideo", "getVideo", 100);
    myCameras.endUpdate();
  });
  // Two cameras and a command changed inside the bracket, and still there is one notice of each
  // kind.
  EXPECT_EQ(changed.take(), 1);
  EXPECT_EQ(camerasChanged.take(), 1);
  // The changes were made on the worker, but windows listen to these signals, so they have to
  // arrive on the GUI thread.
  EXPECT_FALSE(changed.wasOffGuiThread());
  EXPECT_FALSE(camerasChanged.wasOffGuiThread());

  // Between the two, nothing is posted.
  myCameras.beginUpdate();
  myCameras.addCamera("f", "", "", "");
  pumpGuiLoop();
  EXPECT_EQ(changed.take(), 0);
  EXPECT_EQ(camerasChanged.take(), 0);
  myCameras.endUpdate();
  // Closing the bracket posted the notice held back for f, and this pump delivers it.
  pumpGuiLoop();
  EXPECT_EQ(camerasChanged.take(), 1);
}

TEST_F(OvQCameraCollectionDataTest, SettersThatChangeNothingEmitNothing)
{
  addCameras({"front"});
  myCameras.addCommand("front", "getVideo", "getVideo", 100);
  myCameras.addParam("front", OvConfigArg("Brightness", 5));
  // Delivers the notices of the setup before the counters exist, so that they start from zero.
  pumpGuiLoop();
  EmissionCounter changed(&myCameras, &OvQDataSubject::dataChanged);
  EmissionCounter camerasChanged(&myCameras, &OvQCameraCollectionData::camerasChanged);
  QSignalSpy paramChanged(&myCameras, &OvQCameraCollectionData::paramChanged);

  QtMessageCapture qt;
  // Each call leaves the collection as it was: a known camera, a known command with other values,
  // two removals of things that are absent, and a parameter given the value it already has.
  callOnWorkerAndPump([&] {
    myCameras.addCamera("front", "ptz", "", "");
    myCameras.addCommand("front", "getVideo", "other", 5);
    myCameras.removeCamera("side");
    myCameras.removeCommand("front", "getPicture");
    // The result tells that the parameter exists, not that it changed. Writing 5 over 5 therefore
    // succeeds without a signal.
    EXPECT_TRUE(myCameras.setParam("front", OvConfigArg("Brightness", 5)));
    EXPECT_TRUE(myCameras.updateParam("front", OvConfigArg("Brightness", 5)));
  });
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(camerasChanged.count(), 0);
  EXPECT_EQ(paramChanged.count(), 0);
  // The refused second addition did not replace the request name with other.
  EXPECT_EQ(myCameras.getRequestName("front", "getVideo"), QStringLiteral("getVideo"));
}

TEST_F(OvQCameraCollectionDataTest, Commands)
{
  myCameras.addCamera("front", "ptz", "", "");
  EXPECT_TRUE(myCameras.addCommand("front", "getVideo", "getVideoJpeg", 200));
  EXPECT_TRUE(myCameras.addCommand("front", "getCameraData", "getCameraData", 0));
  // A command is unique within its camera and the first entry stands: the request name stays
  // getVideoJpeg and the interval 200, although this call offers 50.
  EXPECT_FALSE(myCameras.addCommand("front", "getVideo", "getVideo", 50));
  EXPECT_FALSE(myCameras.addCommand("side", "getVideo", "getVideo", 50));
  EXPECT_EQ(myCameras.getCommands("front"), QStringList({"getCameraData", "getVideo"}));
  EXPECT_EQ(myCameras.getRequestName("front", "getVideo"), QStringLiteral("getVideoJpeg"));
  EXPECT_EQ(myCameras.getRequestInterval("front", "getVideo"), 200);
  // An unknown command or camera gives -1. Zero would not do as the mark, since getCameraData
  // above is stored with the interval 0.
  EXPECT_EQ(myCameras.getRequestInterval("front", "getPicture"), -1);
  EXPECT_EQ(myCameras.getRequestInterval("side", "getVideo"), -1);
  EXPECT_EQ(myCameras.getRequestName("front", "getPicture"), QStringLiteral(""));
  EXPECT_TRUE(myCameras.hasCommand("front", "getVideo"));
  EXPECT_FALSE(myCameras.hasCommand("front", "getPicture"));

  EXPECT_TRUE(myCameras.removeCommand("front", "getVideo"));
  EXPECT_FALSE(myCameras.removeCommand("front", "getVideo"));
  EXPECT_FALSE(myCameras.hasCommand("front", "getVideo"));

  QtMessageCapture qt;
  EXPECT_FALSE(myCameras.addCommand("front", "", "x", 0));
  EXPECT_FALSE(myCameras.removeCommand("", "getVideo"));
  EXPECT_FALSE(myCameras.hasCommand("front", QString()));
  // Three calls with one empty argument each give three messages. A null QString counts as empty
  // just like an empty one.
  EXPECT_EQ(qt.count("ASSERT: \"!OvQ::isStringEmpty(cameraName) && !OvQ::isStringEmpty(command)\""),
            3);
}

TEST_F(OvQCameraCollectionDataTest, ParametersAndTheirSignals)
{
  myCameras.addCamera("front", "ptz", "", "");
  EXPECT_TRUE(myCameras.addParam("front", OvConfigArg("Brightness", 5)));
  EXPECT_TRUE(myCameras.addParam("front", OvConfigArg("Contrast", 1.5)));
  // Adding does not overwrite. A parameter that exists is changed through setParam() or
  // updateParam().
  EXPECT_FALSE(myCameras.addParam("front", OvConfigArg("Brightness", 7)));
  EXPECT_FALSE(myCameras.addParam("side", OvConfigArg("Brightness", 7)));
  EXPECT_EQ(myCameras.getParamNames("front"), QStringList({"Brightness", "Contrast"}));
  pumpGuiLoop();

  QSignalSpy changed(&myCameras, &OvQCameraCollectionData::paramChanged);
  QSignalSpy updated(&myCameras, &OvQCameraCollectionData::paramUpdated);
  QSignalSpy saved(&myCameras, &OvQCameraCollectionData::paramSaved);
  // The two ways of writing a value announce themselves differently: setParam() through
  // paramChanged, updateParam() through paramUpdated. The last two calls name a parameter or
  // camera that was never added, so they fail without a signal and each spy ends at one.
  callOnWorkerAndPump([&] {
    EXPECT_TRUE(myCameras.setParam("front", OvConfigArg("Brightness", 9)));
    EXPECT_TRUE(myCameras.updateParam("front", OvConfigArg("Contrast", 2.5)));
    myCameras.notifyParamSaved("front", "Brightness");
    EXPECT_FALSE(myCameras.setParam("front", OvConfigArg("Focus", 1)));
    EXPECT_FALSE(myCameras.updateParam("side", OvConfigArg("Brightness", 1)));
  });
  // An assertion that ends the test, because at(0) on an empty spy would read out of range.
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("front"));
  EXPECT_EQ(changed.at(0).at(1).toString(), QStringLiteral("Brightness"));
  ASSERT_EQ(updated.count(), 1);
  EXPECT_EQ(updated.at(0).at(1).toString(), QStringLiteral("Contrast"));
  ASSERT_EQ(saved.count(), 1);
  EXPECT_EQ(saved.at(0).at(1).toString(), QStringLiteral("Brightness"));

  // getParam() writes the stored value into the caller's object, so the 0 given here turns into
  // the 9 set above.
  OvConfigArg copy("Brightness", 0);
  EXPECT_TRUE(myCameras.getParam("front", "Brightness", &copy));
  EXPECT_EQ(copy.getInt(), 9);
  EXPECT_FALSE(myCameras.getParam("front", "Focus", &copy));

  // A parameter event with an empty text emits nothing.
  myCameras.notifyParamSaved("front", "");
  pumpGuiLoop();
  EXPECT_EQ(saved.count(), 1);

  EXPECT_TRUE(myCameras.removeParam("front", "Contrast"));
  EXPECT_FALSE(myCameras.removeParam("front", "Contrast"));
  EXPECT_EQ(myCameras.getParamNames("front"), QStringList({"Brightness"}));
}

TEST_F(OvQCameraCollectionDataTest, GettersWaitForTheLock)
{
  myCameras.addCamera("front", "ptz", "", "");
  myCameras.addCommand("front", "getVideo", "getVideo", 100);
  // The worker thread changes these tables while the GUI reads them, so a getter that skipped the
  // lock could meet a half-changed one.
  EXPECT_TRUE(accessWaitsForLock(myCameras, [&] { myCameras.getCameraNames(); }));
  EXPECT_TRUE(accessWaitsForLock(myCameras, [&] { myCameras.getRequestName("front", "getVideo"); }));
  EXPECT_TRUE(accessWaitsForLock(myCameras, [&] { myCameras.getDisplayName("front"); }));
}

TEST_F(OvQCameraCollectionDataTest, PerCameraDataIsMadeOnceOnFirstRequest)
{
  myCameras.addCamera("front", "ptz", "", "");
  myCameras.addCamera("fixed", "ptz", "", "");
  myProducer.myWithoutProducers.insert("fixed");

  // The first request makes the producer and the data and links them in both directions; the
  // second must return the same object, since callers keep the pointer.
  OvQCameraData *cameraData = myCameras.getCameraData("front");
  ASSERT_NE(cameraData, nullptr);
  EXPECT_EQ(myCameras.getCameraData("front"), cameraData);
  FakeCameraProducer *cameraProducer = myProducer.myCameraProducers["front"];
  EXPECT_EQ(myCameras.getCameraProducer("front"), cameraProducer);
  EXPECT_EQ(cameraProducer->myCameraData, cameraData);
  EXPECT_EQ(cameraData->getProducer(), cameraProducer);
  EXPECT_EQ(cameraData->objectName(), QStringLiteral("Camera Data"));
  EXPECT_EQ(cameraData->name(), QStringLiteral("camera"));
  EXPECT_EQ(cameraData->cameraName(), QStringLiteral("front"));
  EXPECT_EQ(cameraData->robotId(), 4);

  OvQVideoData *videoData = myCameras.getVideoData("front");
  ASSERT_NE(videoData, nullptr);
  EXPECT_EQ(myCameras.getVideoData("front"), videoData);
  FakeVideoProducer *videoProducer = myProducer.myVideoProducers["front"];
  EXPECT_EQ(videoProducer->myVideoData, videoData);
  EXPECT_EQ(videoData->getSource(), videoProducer);
  // Video flows only while someone shows it.
  EXPECT_EQ(videoProducer->myPauses.load(), 1);
  EXPECT_EQ(videoData->cameraName(), QStringLiteral("front"));

  // Without producers there is no data, and the producer is asked once.
  EXPECT_EQ(myCameras.getCameraData("fixed"), nullptr);
  EXPECT_EQ(myCameras.getCameraData("fixed"), nullptr);
  EXPECT_EQ(myCameras.getVideoData("fixed"), nullptr);
  // This camera was never added, so the producer is not even asked: the log below has no entry for
  // side.
  EXPECT_EQ(myCameras.getVideoData("side"), nullptr);
  // The whole log is compared in order, so a repeated request to the producer would show as an
  // additional entry.
  const std::vector<std::string> expected = {"create camera producer front", "create video producer front",
                                             "create camera producer fixed", "create video producer fixed"};
  EXPECT_EQ(myLog.events(), expected);
}

TEST_F(OvQCameraCollectionDataTest, WhatIsAskedForWhileAListIsReadIsMadeOnceTheListIsComplete)
{
  // A list being read: its cameras may still lack the commands their
  // producers are made from.
  myCameras.clearCameras();
  addCameras({"front", "side"});
  // Until the list is complete, requests return null but are remembered: for front the data, for
  // side only the producers. Without the clearCameras() above they would be answered at once, as
  // in the test before this one.
  EXPECT_EQ(myCameras.getCameraData("front"), nullptr);
  EXPECT_EQ(myCameras.getVideoData("front"), nullptr);
  EXPECT_EQ(myCameras.getCameraProducer("side"), nullptr);
  EXPECT_EQ(myCameras.getVideoProducer("side"), nullptr);
  EXPECT_TRUE(myLog.events().empty());

  // Made after the additions were delivered, so it counts only the announcement that follows the
  // end of the list.
  QSignalSpy changed(&myCameras, &OvQCameraCollectionData::camerasChanged);
  // This call ends the reading of the list; once the loop has been pumped, the remembered requests
  // have been carried out.
  callOnWorkerAndPump([&] { myCameras.setInitialized(true); });
  // The data asked for is made with its producer, a video producer asked
  // for alone without its data, and the askers hear of it. (Every camera's
  // pose data is made for the initialization check anyway.)
  FakeCameraProducer *frontCamera = myProducer.myCameraProducers["front"];
  FakeVideoProducer *frontVideo = myProducer.myVideoProducers["front"];
  ASSERT_NE(frontCamera, nullptr);
  ASSERT_NE(frontVideo, nullptr);
  EXPECT_NE(frontCamera->myCameraData, nullptr);
  EXPECT_EQ(myCameras.getCameraData("front"), frontCamera->myCameraData);
  EXPECT_EQ(myCameras.getVideoData("front"), frontVideo->myVideoData);
  EXPECT_EQ(frontVideo->myPauses.load(), 1);
  ASSERT_NE(myProducer.myCameraProducers["side"], nullptr);
  ASSERT_NE(myProducer.myVideoProducers["side"], nullptr);
  EXPECT_EQ(myProducer.myVideoProducers["side"]->myVideoData, nullptr);
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(OvQCameraCollectionDataTest, ACameraWhoseCommandsGaveNoProducersGetsANewTryWithTheNextList)
{
  myProducer.myWithoutProducers.insert("front");
  addCameras({"front"});
  // The refusal is remembered and the producer is not asked again for this camera, so clearing the
  // set of refusals alone would change nothing.
  EXPECT_EQ(myCameras.getCameraData("front"), nullptr);
  EXPECT_EQ(myCameras.getVideoData("front"), nullptr);

  // The next list gives the camera what its producers are made from.
  myProducer.myWithoutProducers.clear();
  // The same name comes back in the new list, and the remembered refusal must not survive with it.
  callOnWorkerAndPump([&] {
    myCameras.clearCameras();
    myCameras.addCamera("front", "ptz", QString(), QString());
    myCameras.setInitialized(true);
  });
  EXPECT_NE(myCameras.getCameraData("front"), nullptr);
  EXPECT_NE(myCameras.getVideoData("front"), nullptr);
}

TEST_F(OvQCameraCollectionDataTest, DataAskedForOnAWorkerBelongsToTheGuiThread)
{
  myCameras.addCamera("front", "ptz", "", "");
  OvQCameraData *cameraData = nullptr;
  OvQVideoData *videoData = nullptr;
  // A QObject belongs to the thread that creates it. Data made here would stay tied to the worker,
  // where no event loop need be running for its events and its deferred deletion, so the
  // collection has to see that it ends up on its own thread.
  callOnWorker([&] {
    cameraData = myCameras.getCameraData("front");
    videoData = myCameras.getVideoData("front");
  });
  ASSERT_NE(cameraData, nullptr);
  ASSERT_NE(videoData, nullptr);
  EXPECT_EQ(cameraData->thread(), myCameras.thread());
  EXPECT_EQ(videoData->thread(), myCameras.thread());
}

TEST_F(OvQCameraCollectionDataTest, InitializedOnlyOnceEveryCamerasPoseDataArrived)
{
  addCameras({"front", "back"});
  // Refused before the camera is added, so that the initialization check already finds it without
  // data.
  myProducer.myWithoutProducers.insert("still");
  addCameras({"still"}); // no pose data: not waited for
  EmissionCounter initialized(&myCameras, &OvQDataSubject::initialized);

  callOnWorkerAndPump([&] { myCameras.setInitialized(true); });
  // The list is complete, but front and back have not reported their pose data yet.
  EXPECT_FALSE(myCameras.isInitialized());
  OvQCameraData *front = myCameras.getCameraData("front");
  OvQCameraData *back = myCameras.getCameraData("back");
  ASSERT_NE(front, nullptr);
  ASSERT_NE(back, nullptr);

  // One of the two awaited cameras has reported, which is not enough.
  callOnWorkerAndPump([&] { front->setInitialized(true); });
  EXPECT_FALSE(myCameras.isInitialized());
  EXPECT_EQ(initialized.count(), 0);

  QtMessageCapture qt;
  // The last awaited camera completes the collection, even though the call comes from the worker
  // thread.
  callOnWorkerAndPump([&] { back->setInitialized(true); });
  EXPECT_TRUE(myCameras.isInitialized());
  EXPECT_EQ(initialized.count(), 1);
  EXPECT_FALSE(initialized.wasOffGuiThread());
  EXPECT_TRUE(qt.contains("OvQCameraCollectionData::handleCameraDataInitialized() all cameras init"));

  // A further list completes at once and announces nothing new.
  callOnWorkerAndPump([&] { myCameras.setInitialized(true); });
  EXPECT_EQ(initialized.count(), 1);
}

TEST_F(OvQCameraCollectionDataTest, WithoutCamerasInitializedOnTheGuiThread)
{
  EmissionCounter initialized(&myCameras, &OvQDataSubject::initialized);
  // There is nothing to wait for, yet the call only posts the completion, even on the GUI thread:
  // the state is still false right after it and turns true with the pump.
  myCameras.setInitialized(true);
  EXPECT_FALSE(myCameras.isInitialized());
  pumpGuiLoop();
  EXPECT_TRUE(myCameras.isInitialized());
  EXPECT_EQ(initialized.count(), 1);
}

TEST_F(OvQCameraCollectionDataTest, CameraGoneWhileAwaitedDoesNotHoldUpInitialization)
{
  struct Case
  {
    const char *what;
    std::function<void(OvQCameraCollectionData &)> change;
  };
  // Two ways for back to go after the wait for it has begun.
  const std::vector<Case> cases = {
    {"removed", [](OvQCameraCollectionData &cameras) { cameras.removeCamera("back"); }},
    {"left out of a new list",
     [](OvQCameraCollectionData &cameras) {
       cameras.clearCameras();
       cameras.addCamera("front", "ptz", "", "");
       cameras.setInitialized(true);
     }},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // Fresh objects for each case, because a collection that is initialized stays so and would
    // spoil the next one. The log comes first so that it outlives the others.
    EventLog log;
    FakeCollectionProducer producer(&log);
    OvQCameraCollectionData cameras(5, &producer);
    cameras.addCamera("front", "ptz", "", "");
    cameras.addCamera("back", "ptz", "", "");
    cameras.setInitialized(true);
    pumpGuiLoop();
    OvQCameraData *front = cameras.getCameraData("front");
    ASSERT_NE(front, nullptr);

    // The pointer front stays good through the new list as well, since a camera named again keeps
    // its data object.
    callOnWorkerAndPump([&] { c.change(cameras); });
    // front is still awaited, so the going of back must not complete the collection by itself.
    EXPECT_FALSE(cameras.isInitialized());
    callOnWorkerAndPump([&] { front->setInitialized(true); });
    EXPECT_TRUE(cameras.isInitialized());
    // Carries out the deletions the change deferred while the log and the producer of this case
    // still exist.
    pumpWithDeletions();
  }
}

TEST_F(OvQCameraCollectionDataTest, NewListKeepsObjectsOfStayingCamerasAndReleasesTheOthersOnTheGuiThread)
{
  addCameras({"front", "back"});
  // A QPointer turns null when its object is destroyed, so the test can watch for the deletion
  // without touching freed memory.
  QPointer<OvQCameraData> front = myCameras.getCameraData("front");
  QPointer<OvQVideoData> frontVideo = myCameras.getVideoData("front");
  QPointer<OvQCameraData> back = myCameras.getCameraData("back");
  QPointer<OvQVideoData> backVideo = myCameras.getVideoData("back");
  ASSERT_TRUE(front && frontVideo && back && backVideo);
  myCameras.addCommand("front", "getVideo", "getVideo", 100);

  QObject::connect(&myCameras, &OvQCameraCollectionData::camerasChanged,
                   [this] { myLog.add("camerasChanged"); });
  // A lambda connected without a context object runs directly in the emitting thread, so the log
  // records the thread on which the data was really destroyed.
  QObject::connect(back.data(), &QObject::destroyed, [this] { myLog.add("destroyed back"); });
  QObject::connect(backVideo.data(), &QObject::destroyed,
                   [this] { myLog.add("destroyed back video"); });

  // The producer's answer to a new camera list, on the loop thread.
  callOnWorker([&] {
    // The worker call is not followed by a pump, which leaves the release pending and lets the
    // checks below look at the state in between.
    myCameras.clearCameras();
    myCameras.addCamera("front", "ptz", "Front", "");
    myCameras.addCamera("side", "ptz", "", "");
    myCameras.addCommand("front", "getPicture", "getPicture", 500);
    myCameras.setInitialized(true);
  });
  // Nothing was released on the loop thread.
  EXPECT_FALSE(myLog.contains("stop camera producer back"));
  EXPECT_FALSE(myLog.contains("delete camera producer back"));
  EXPECT_TRUE(back);
  // The new list itself is in force at once, on the worker; only the release of what left it
  // waits.
  EXPECT_EQ(myCameras.getCameraNames(), QStringList({"front", "side"}));
  // Commands are not carried over the way objects are: getVideo, added before the new list, is
  // gone although front stayed.
  EXPECT_EQ(myCameras.getCommands("front"), QStringList({"getPicture"}));

  std::thread::id guiThread = std::this_thread::get_id();
  pumpWithDeletions();
  EXPECT_TRUE(processEventsUntil([&] { return back.isNull() && backVideo.isNull(); }));

  // The cameras that stayed kept their objects.
  EXPECT_EQ(myCameras.getCameraData("front"), front.data());
  EXPECT_EQ(myCameras.getVideoData("front"), frontVideo.data());
  EXPECT_TRUE(front && frontVideo);
  EXPECT_EQ(myCameras.getDisplayName("front"), QStringLiteral("Front"));
  EXPECT_FALSE(myLog.contains("stop camera producer front"));
  EXPECT_FALSE(myLog.contains("delete video producer front"));

  // The camera that went was released after camerasChanged(), on the GUI
  // thread: producers stopped and deleted, data destroyed.
  int announced = myLog.indexOf("camerasChanged");
  // Without an announcement the position would be -1, and the comparisons below would hold for any
  // event that happened at all.
  ASSERT_GE(announced, 0);
  for (const char *event : {"stop camera producer back", "delete camera producer back",
                            "destroyed back", "stop video producer back",
                            "delete video producer back", "destroyed back video"})
  {
    EXPECT_GT(myLog.indexOf(event), announced) << event;
  }
  // The producer keeps a plain pointer to its data, so it has to go first; in the other order it
  // would be left with a dangling one for a while.
  EXPECT_LT(myLog.indexOf("delete camera producer back"), myLog.indexOf("destroyed back"));
  std::vector<std::string> releases;
  for (const std::string &event : myLog.events())
    if (event.find("back") != std::string::npos && event.find("create") == std::string::npos)
      releases.push_back(event);
  // Each of the six steps was found above, so a total of six shows that none of them ran twice.
  EXPECT_EQ(releases.size(), 6u);
  // threadOf() looks at the first occurrence only, which is enough because each text occurs once.
  for (const std::string &event : releases)
    EXPECT_EQ(myLog.threadOf(event), guiThread) << event;
}

TEST_F(OvQCameraCollectionDataTest, RemovedCameraReleasedOnTheGuiThread)
{
  addCameras({"front"});
  QPointer<OvQCameraData> front = myCameras.getCameraData("front");
  ASSERT_TRUE(front);
  QObject::connect(&myCameras, &OvQCameraCollectionData::camerasChanged,
                   [this] { myLog.add("camerasChanged"); });

  callOnWorker([&] {
    myLog.add("removing");
    myCameras.removeCamera("front");
  });
  // Removal on the worker only sets the camera aside. The object lives on until the GUI loop runs,
  // so code there that is using it does not lose it halfway through.
  EXPECT_TRUE(front);
  EXPECT_FALSE(myLog.contains("delete camera producer front"));
  pumpWithDeletions();
  EXPECT_TRUE(processEventsUntil([&] { return front.isNull(); }));
  // Listeners to camerasChanged() get the chance to drop their pointers before the objects go.
  EXPECT_GT(myLog.indexOf("delete camera producer front"), myLog.indexOf("camerasChanged"));
  EXPECT_EQ(myLog.threadOf("delete camera producer front"), std::this_thread::get_id());
  EXPECT_EQ(myCameras.getCameraData("front"), nullptr);
}

TEST_F(OvQCameraCollectionDataTest, ARemovedCamerasDataForgetsItsProducersBeforeTheyGo)
{
  addCameras({"front"});
  QPointer<OvQCameraData> pose = myCameras.getCameraData("front");
  QPointer<OvQVideoData> video = myCameras.getVideoData("front");
  ASSERT_TRUE(pose && video);
  ASSERT_NE(video->getSource(), nullptr);

  myCameras.removeCamera("front");
  // The collection's own events only: the producers go, the data waits for
  // its deferred deletion, and a window may still ask it meanwhile.
  QCoreApplication::sendPostedEvents(&myCameras, 0);
  // Sending events for one receiver leaves the deletions addressed to the data objects pending.
  // The rest of the test makes sense only in this state, producers gone and data alive, hence the
  // assertions.
  ASSERT_TRUE(myLog.contains("delete camera producer front"));
  ASSERT_TRUE(myLog.contains("delete video producer front"));
  ASSERT_TRUE(pose && video);
  ASSERT_EQ(video->getSource(), nullptr);
  EXPECT_EQ(pose->getProducer(), nullptr);
  // With no source left there is nothing that could be paused, and the answer must come without
  // reaching for the deleted producer.
  EXPECT_FALSE(video->isPaused());
  QtMessageCapture qt;
  // Both calls stop at the assertion on the missing source, which gives the two messages counted
  // below.
  video->pauseVideo();
  video->resumeVideo();
  EXPECT_EQ(qt.count("ASSERT: \"getSource() != NULL\""), 2);

  pumpWithDeletions();
  EXPECT_TRUE(processEventsUntil([&] { return pose.isNull() && video.isNull(); }));
}

TEST_F(OvQCameraCollectionDataTest, ClearProducerStopsEveryCamerasProducers)
{
  myCameras.addCamera("front", "ptz", "", "");
  myCameras.addCamera("back", "ptz", "", "");
  // front gets only a camera producer and back only a video producer, so the two stop entries show
  // that both kinds are reached.
  myCameras.getCameraData("front");
  myCameras.getVideoData("back");
  myCameras.clearProducer();
  EXPECT_EQ(myCameras.getCollectionProducer(), nullptr);
  EXPECT_TRUE(myLog.contains("stop camera producer front"));
  EXPECT_TRUE(myLog.contains("stop video producer back"));
  // Stopped is not deleted: the producers still belong to the collection, and the data objects may
  // go on pointing to them.
  EXPECT_FALSE(myLog.contains("delete camera producer front"));
  // No more producers are made.
  myCameras.addCamera("side", "ptz", "", "");
  // Without a collection producer the request ends in null, even for a camera that is known.
  EXPECT_EQ(myCameras.getCameraData("side"), nullptr);
  EXPECT_FALSE(myLog.contains("create camera producer side"));
}

TEST_F(OvQCameraCollectionDataTest, DestructionReleasesEverything)
{
  // On the heap so that the destruction can happen in the middle of the test. The log and the
  // producer belong to the fixture and outlive it.
  auto cameras = std::make_unique<OvQCameraCollectionData>(6, &myProducer);
  cameras->addCamera("front", "ptz", "", "");
  cameras->addCamera("back", "ptz", "", "");
  QPointer<OvQCameraData> front = cameras->getCameraData("front");
  QPointer<OvQVideoData> backVideo = cameras->getVideoData("back");
  cameras->clearCameras(); // set aside, not yet released
  // Events posted to a QObject are dropped when it is destroyed, so the pending release would not
  // run any more. The destructor has to release the cameras set aside by itself.
  cameras.reset();
  // Already null before the loop is pumped, so the data was deleted directly and not left to a
  // deferred deletion.
  EXPECT_TRUE(front.isNull());
  EXPECT_TRUE(backVideo.isNull());
  EXPECT_TRUE(myLog.contains("delete camera producer front"));
  EXPECT_TRUE(myLog.contains("delete video producer back"));
  pumpWithDeletions();
}

} // namespace
