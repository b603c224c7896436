#ifndef OVMD5CALCULATOR_H
#define OVMD5CALCULATOR_H

#include <cstddef>

#include "OvFunctor.h"
#include "md5.h"

/// MD5 of a stream of texts, of a file, and its hexadecimal text form.
///
/// Writers that emit their output one text at a time through an
/// OvFunctor1<const char *> can be digested while they write: hand them
/// getFunctor(). Every text is passed on unchanged to the second functor when
/// one is set, so the calculator can sit between a writer and its file.
///
/// The digest is that of the concatenation of the texts appended since the
/// last reset; it is computed on the first getDigest() and then fixed until
/// reset(). A calculator has no lock: its owner serialises its use.
class OvMD5Calculator
{
public:
  enum
  {
    /// Bytes in a digest.
    DIGEST_LENGTH = 16,
    /// Size of a text buffer that holds a whole digest in hexadecimal.
    DISPLAY_LENGTH = 2 * DIGEST_LENGTH + 1
  };

  /// secondFunctor (not owned, may be null) receives every appended text.
  explicit OvMD5Calculator(OvFunctor1<const char *> *secondFunctor = nullptr);
  ~OvMD5Calculator();

  // The append functor is bound to this object, so a copy would feed the
  // original.
  OvMD5Calculator(const OvMD5Calculator &) = delete;
  OvMD5Calculator &operator=(const OvMD5Calculator &) = delete;

  /// Starts a new, empty message.
  void reset();

  /// The functor that appends each text it receives.
  OvFunctor1<const char *> *getFunctor();

  OvFunctor1<const char *> *getSecondFunctor();
  void setSecondFunctor(OvFunctor1<const char *> *secondFunctor);

  /// Adds the text without its terminating zero, then passes it to the second
  /// functor. A null text is logged and ignored.
  void append(const char *str);

  /// Adds length bytes of data, zero bytes included, without passing them to
  /// the second functor: for writers that know their lengths.
  void appendBytes(const void *data, size_t length);

  /// The 16 digest bytes of everything appended since the last reset; the
  /// same bytes on every call until reset().
  unsigned char *getDigest();

  /// Writes the bytes as lower-case hexadecimal ("%02x" each) into
  /// displayBuf, zero-terminated; only whole pairs that leave room for the
  /// terminator are written. displayLength must be at least 3; null pointers
  /// leave everything untouched.
  static void toDisplay(const unsigned char *digestBuf, size_t digestLength,
                        char *displayBuf, size_t displayLength);

  /// MD5 of the file's contents into md5DigestBuffer (zeroed first, then the
  /// first min(len, 16) digest bytes; may be null). A text file gives the MD5
  /// of its bytes; in a file with zero bytes, each zero and the rest of its
  /// piece (a line, or 9999 bytes of a longer one) are left out, as this
  /// digest always did. False, with the buffer
  /// untouched, for a null or empty name, a file that cannot be opened, or one
  /// that opens but cannot be read (a folder).
  static bool calculateChecksum(const char *fileName,
                                unsigned char *md5DigestBuffer = nullptr,
                                size_t md5DigestBufferLen = 0);

private:
  /// Digests what remains of the file fd into state; false on a read error.
  static bool digestFile(int fd, md5_state_t *state);

  OvFunctor1C<OvMD5Calculator, const char *> myFunctor;
  OvFunctor1<const char *> *mySecondFunctor;
  md5_state_t myState;
  unsigned char myDigest[DIGEST_LENGTH];
  bool myIsFinished;
};

#endif // OVMD5CALCULATOR_H
