#ifndef MD5_H
#define MD5_H

#include <cstdint>

/// Plain MD5 (RFC 1321) over a caller-owned state. The login answer and the
/// server side use these three calls directly; OvMD5Calculator wraps them for
/// streams of texts and for files.

typedef std::uint8_t md5_byte_t;
typedef std::uint32_t md5_word_t;

struct md5_state_t
{
  /// Message length in bits, low word first.
  md5_word_t count[2];
  /// Chaining words A, B, C and D.
  md5_word_t abcd[4];
  /// Bytes waiting for a full 64-byte block.
  md5_byte_t buf[64];
};

/// Empty message, standard initial chaining words.
void md5_init(md5_state_t *state);

/// Adds nbytes bytes of data; a count of zero or less adds nothing.
void md5_append(md5_state_t *state, const md5_byte_t *data, int nbytes);

/// Pads the message and writes the 16 digest bytes. The state keeps the
/// padding: call md5_init before hashing another message with it.
void md5_finish(md5_state_t *state, md5_byte_t digest[16]);

#endif // MD5_H
