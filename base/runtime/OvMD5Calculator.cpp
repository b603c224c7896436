#include "OvMD5Calculator.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "OvLog.h"
#include "OvTime.h"
#include "OvUtil.h"

OvMD5Calculator::OvMD5Calculator(OvFunctor1<const char *> *secondFunctor)
    : myFunctor(this, &OvMD5Calculator::append, nullptr),
      mySecondFunctor(secondFunctor), myIsFinished(false)
{
  std::memset(&myState, 0, sizeof(myState));
  std::memset(myDigest, 0, sizeof(myDigest));
  md5_init(&myState);
}

OvMD5Calculator::~OvMD5Calculator() {}

void OvMD5Calculator::reset()
{
  md5_init(&myState);
  myDigest[0] = 0;
  myIsFinished = false;
}

OvFunctor1<const char *> *OvMD5Calculator::getFunctor() { return &myFunctor; }

OvFunctor1<const char *> *OvMD5Calculator::getSecondFunctor()
{
  return mySecondFunctor;
}

void OvMD5Calculator::setSecondFunctor(OvFunctor1<const char *> *secondFunctor)
{
  mySecondFunctor = secondFunctor;
}

void OvMD5Calculator::append(const char *str)
{
  if (str == nullptr)
  {
    OvLog::log(OvLog::Terse, "OvMD5Calculator::append cannot append null string");
    return;
  }

  // The core counts in ints; a text beyond that is fed in chunks.
  const md5_byte_t *p = reinterpret_cast<const md5_byte_t *>(str);
  size_t left = std::strlen(str);
  while (left > 0)
  {
    const int chunk = left > static_cast<size_t>(INT_MAX) ? INT_MAX
                                                           : static_cast<int>(left);
    md5_append(&myState, p, chunk);
    p += chunk;
    left -= static_cast<size_t>(chunk);
  }

  if (mySecondFunctor != nullptr)
    mySecondFunctor->invoke(str);
}

unsigned char *OvMD5Calculator::getDigest()
{
  if (!myIsFinished)
  {
    md5_finish(&myState, myDigest);
    myIsFinished = true;
  }
  return myDigest;
}

void OvMD5Calculator::toDisplay(const unsigned char *digestBuf,
                                size_t digestLength, char *displayBuf,
                                size_t displayLength)
{
  if (digestBuf == nullptr || displayBuf == nullptr)
    return;

  static const char hex[] = "0123456789abcdef";
  std::memset(displayBuf, 0, displayLength);
  // A pair is written only when it and the terminator still fit.
  for (size_t i = 0; i < digestLength && 2 * i + 3 <= displayLength; ++i)
  {
    displayBuf[2 * i] = hex[digestBuf[i] >> 4];
    displayBuf[2 * i + 1] = hex[digestBuf[i] & 0x0f];
  }
  if (displayLength > 0)
    displayBuf[displayLength - 1] = '\0';
}

bool OvMD5Calculator::calculateChecksum(const char *fileName,
                                        unsigned char *md5DigestBuffer,
                                        size_t md5DigestBufferLen)
{
  OvTime started;

  if (fileName == nullptr || fileName[0] == '\0')
    return false;

  FILE *file = OvUtil::fopen(fileName, "r", true);
  if (file == nullptr)
    return false;

  OvMD5Calculator calculator;
  // Each chunk ends at a newline or when the buffer is full; a zero byte
  // inside a chunk ends what append sees of it.
  char line[10000];
  while (std::fgets(line, sizeof(line), file) != nullptr)
    calculator.append(line);
  // A path that opens but cannot be read (a folder, an I/O error) has no
  // digest; a partial one would pass for the file's.
  const bool readFailed = std::ferror(file) != 0;
  std::fclose(file);
  if (readFailed)
    return false;

  if (md5DigestBuffer != nullptr)
  {
    std::memset(md5DigestBuffer, 0, md5DigestBufferLen);
    const size_t n = md5DigestBufferLen < static_cast<size_t>(DIGEST_LENGTH)
                         ? md5DigestBufferLen
                         : static_cast<size_t>(DIGEST_LENGTH);
    std::memcpy(md5DigestBuffer, calculator.getDigest(), n);
  }

  OvLog::log(OvLog::Normal, "OvMD5Calculator::calculateChecksum(%s) took %i msecs",
             fileName, started.elapsedMsec());
  return true;
}
