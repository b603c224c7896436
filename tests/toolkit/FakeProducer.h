#ifndef TOLVANE_TESTS_TOOLKIT_FAKEPRODUCER_H
#define TOLVANE_TESTS_TOOLKIT_FAKEPRODUCER_H

#include "OvQDataProducer.h"

#include <atomic>

/// A producer that counts the pauses and resumes asked of it and keeps a
/// paused flag, as the client producers do. Base is the producer interface
/// the code under test expects.
template <class Base = OvQDataProducer>
class CountingProducer : public Base
{
public:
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
  std::atomic<bool> myIsPaused{false};
};

#endif // TOLVANE_TESTS_TOOLKIT_FAKEPRODUCER_H
