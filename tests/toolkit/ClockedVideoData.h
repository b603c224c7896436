#ifndef TOLVANE_TESTS_TOOLKIT_CLOCKEDVIDEODATA_H
#define TOLVANE_TESTS_TOOLKIT_CLOCKEDVIDEODATA_H

#include "OvQVideoData.h"

#include <atomic>

/// Video data on a clock the test sets: the times since the last frame are
/// measured against myNow, in milliseconds.
class ClockedVideoData : public OvQVideoData
{
public:
  using OvQVideoData::OvQVideoData;
  std::atomic<qint64> myNow{0};

protected:
  qint64 clockMSecs() const override { return myNow; }
};

#endif // TOLVANE_TESTS_TOOLKIT_CLOCKEDVIDEODATA_H
