#include "OvMD5Calculator.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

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

  appendBytes(str, std::strlen(str));

  if (mySecondFunctor != nullptr)
    mySecondFunctor->invoke(str);
}

void OvMD5Calculator::appendBytes(const void *data, size_t length)
{
  // The core counts in ints; more than that is fed in chunks.
  const md5_byte_t *p = static_cast<const md5_byte_t *>(data);
  while (length > 0)
  {
    const int chunk = length > static_cast<size_t>(INT_MAX) ? INT_MAX
                                                             : static_cast<int>(length);
    md5_append(&myState, p, chunk);
    p += chunk;
    length -= static_cast<size_t>(chunk);
  }
}

bool OvMD5Calculator::digestFile(int fd, md5_state_t *state)
{
  // The digest of a file has always been taken over the chunks a line reader
  // with a 10000-byte buffer gives: each chunk ends after a newline or after
  // 9999 bytes, and a zero byte ends what is digested of its chunk. The file
  // is read in large blocks and digested whole, except around zero bytes,
  // where the rest of the zero's chunk is skipped; text files give the digest
  // of their bytes.
  const uint64_t chunkLength = 9999;
  const size_t blockSize = 256 * 1024;
  std::unique_ptr<char[]> block(new char[blockSize]);
  uint64_t offset = 0;        // of block[0] in the file
  uint64_t afterNewline = 0;  // offset just past the last newline seen
  bool isSkipping = false;    // within the rest of a chunk after a zero
  uint64_t skipEnd = 0;       // where that chunk ends at the latest
  for (;;)
  {
    const ssize_t got = ::read(fd, block.get(), blockSize);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return false;
    if (got == 0)
      return true;
    const size_t n = static_cast<size_t>(got);
    const char *data = block.get();
    size_t pos = 0;
    while (pos < n)
    {
      if (isSkipping)
      {
        const size_t limit = skipEnd - offset < n ? static_cast<size_t>(skipEnd - offset) : n;
        const char *newline = static_cast<const char *>(std::memchr(data + pos, '\n', limit - pos));
        if (newline != nullptr)
        {
          pos = static_cast<size_t>(newline - data) + 1;
          afterNewline = offset + pos;
          isSkipping = false;
        }
        else
        {
          pos = limit;
          isSkipping = offset + pos < skipEnd;
        }
        continue;
      }
      const char *zero = static_cast<const char *>(std::memchr(data + pos, '\0', n - pos));
      const size_t end = zero != nullptr ? static_cast<size_t>(zero - data) : n;
      md5_append(state, reinterpret_cast<const md5_byte_t *>(data + pos), static_cast<int>(end - pos));
      const char *newline = static_cast<const char *>(memrchr(data + pos, '\n', end - pos));
      if (newline != nullptr)
        afterNewline = offset + static_cast<uint64_t>(newline - data) + 1;
      if (zero == nullptr)
        break;
      const uint64_t at = offset + end;
      const uint64_t chunkStart = afterNewline + (at - afterNewline) / chunkLength * chunkLength;
      skipEnd = chunkStart + chunkLength;
      isSkipping = true;
      pos = end + 1;
      if (offset + pos >= skipEnd)
        isSkipping = false;
    }
    offset += n;
  }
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
  const bool readFailed = !digestFile(fileno(file), &calculator.myState);
  std::fclose(file);
  // A path that opens but cannot be read (a folder, an I/O error) has no
  // digest; a partial one would pass for the file's.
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
