#ifndef TOLVANE_TESTS_TOOLKIT_FAKEPRODUCER_H
#define TOLVANE_TESTS_TOOLKIT_FAKEPRODUCER_H

#include "OvQCameraCollectionProducer.h"
#include "OvQCameraProducer.h"
#include "OvQCommMonitorProducer.h"
#include "OvQDataProducer.h"
#include "OvQRobotAuxPolyProducer.h"
#include "OvQRobotAuxTextProducer.h"
#include "OvQRobotProducer.h"
#include "OvQVideoProducer.h"

#include <atomic>

/// Base, with the pure operations that some producer interfaces add to
/// the producer base doing nothing, so that CountingProducer can stand in
/// for them.
template <class Base>
class ProducerStub : public Base
{
};

template <>
class ProducerStub<OvQCommMonitorProducer> : public OvQCommMonitorProducer
{
public:
  void setCommMonitorData(OvQCommMonitorData *) override {}
  void restartProduction() override {}
};

template <>
class ProducerStub<OvQRobotAuxPolyProducer> : public OvQRobotAuxPolyProducer
{
public:
  void setPolyData(OvQRobotAuxPolyData *) override {}
};

template <>
class ProducerStub<OvQRobotAuxTextProducer> : public OvQRobotAuxTextProducer
{
public:
  void setTextData(OvQRobotAuxTextData *) override {}
};

template <>
class ProducerStub<OvQVideoProducer> : public OvQVideoProducer
{
public:
  void restartProduction() override {}
  void requestNextFrameNow() override {}
};

template <>
class ProducerStub<OvQCameraCollectionProducer> : public OvQCameraCollectionProducer
{
public:
  void setCameraCollectionData(OvQCameraCollectionData *) override {}
};

template <>
class ProducerStub<OvQCameraProducer> : public OvQCameraProducer
{
public:
  void setCameraData(OvQCameraData *) override {}
};

template <>
class ProducerStub<OvQRobotProducer> : public OvQRobotProducer
{
public:
  void setRobotData(OvQRobotData *) override {}
};

/// A producer that counts the pauses, resumes and restarts asked of it and
/// keeps a paused flag, as the client producers do. Base is the producer
/// interface the code under test expects.
template <class Base = OvQDataProducer>
class CountingProducer : public ProducerStub<Base>
{
public:
  void restartProduction() override { ++myRestarts; }
  void pauseProduction() override
  {
    ++myPauses;
    myIsPaused = true;
  }
  void resumeProduction() override
  {
    ++myResumes;
    myIsPaused = false;
  }
  bool isPaused() const override { return myIsPaused; }
  void stopProduction() override {}

  std::atomic<int> myPauses{0};
  std::atomic<int> myResumes{0};
  std::atomic<int> myRestarts{0};
  std::atomic<bool> myIsPaused{false};
};

#endif // TOLVANE_TESTS_TOOLKIT_FAKEPRODUCER_H
