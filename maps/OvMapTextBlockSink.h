#ifndef OVMAPTEXTBLOCKSINK_H
#define OVMAPTEXTBLOCKSINK_H

#include <cstddef>
#include <memory>

#include "OvFunctor.h"

/// A line sink that gathers the many short lines of a map into large blocks
/// before they reach a digest or a file: the digest of the concatenation is
/// the digest of the lines, and a file gets the same bytes with one write per
/// block instead of one per line.
///
/// It takes texts like any line functor, and writers that know their lengths
/// (the data lines, which are most of a map) format straight into the block
/// through reserve() and commit(), with no copy and no length count. Each full
/// block goes to writeBlock(); flush() hands on what is left. Not thread-safe:
/// the map's lock serialises its writers.
class OvMapTextBlockSink : public OvFunctor1<const char *>
{
public:
  /// Blocks are handed on once they hold this many bytes.
  static constexpr size_t BLOCK_SIZE = 64 * 1024;

  OvMapTextBlockSink();
  ~OvMapTextBlockSink() override;

  OvMapTextBlockSink(const OvMapTextBlockSink &) = delete;
  OvMapTextBlockSink &operator=(const OvMapTextBlockSink &) = delete;

  void invoke() override {}
  /// Appends the text without its terminating zero; null is ignored.
  void invoke(const char *text) override;
  /// Appends length bytes of text.
  void append(const char *text, size_t length);

  /// Room for at least length bytes at the end of the block, valid until the
  /// next call on the sink; commit() then says how many were used.
  char *reserve(size_t length);
  void commit(size_t length);

  /// Hands on what the block holds.
  void flush();

protected:
  /// Receives each block in order; derived classes must call flush() in
  /// their destructor if the last block matters to them.
  virtual void writeBlock(const char *data, size_t length) = 0;

private:
  std::unique_ptr<char[]> myBuffer;
  size_t myCapacity;
  size_t myUsed;
};

#endif // OVMAPTEXTBLOCKSINK_H
