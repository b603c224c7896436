/*
 * Gathers texts through reserve() and commit(); as commit() flushes at BLOCK_SIZE, less than one
 * block waits between appends, so the double-sized buffer takes any shorter text without an early
 * flush.
 */
#include "OvMapTextBlockSink.h"

#include <cstring>

OvMapTextBlockSink::OvMapTextBlockSink()
    : myBuffer(new char[2 * BLOCK_SIZE]), myCapacity(2 * BLOCK_SIZE), myUsed(0)
{
}

OvMapTextBlockSink::~OvMapTextBlockSink() {}

void OvMapTextBlockSink::invoke(const char *text)
{
  if (text != nullptr)
    append(text, std::strlen(text));
}

void OvMapTextBlockSink::append(const char *text, size_t length)
{
  // A text larger than a block goes on by itself after what is gathered.
  if (length >= BLOCK_SIZE)
  {
    flush();
    writeBlock(text, length);
    return;
  }
  std::memcpy(reserve(length), text, length);
  commit(length);
}

char *OvMapTextBlockSink::reserve(size_t length)
{
  if (myUsed + length > myCapacity)
  {
    // The gathered bytes must go out first, since replacing the buffer below would lose them.
    flush();
    if (length > myCapacity)
    {
      myBuffer.reset(new char[length]);
      myCapacity = length;
    }
  }
  return myBuffer.get() + myUsed;
}

void OvMapTextBlockSink::commit(size_t length)
{
  myUsed += length;
  if (myUsed >= BLOCK_SIZE)
    flush();
}

void OvMapTextBlockSink::flush()
{
  if (myUsed == 0)
    return;
  const size_t used = myUsed;
  myUsed = 0;
  writeBlock(myBuffer.get(), used);
}
