/*
 * Turns a byte stream of any length into a 16-byte MD5 digest, one 64-byte block at a time.
 * md5_init sets the state, md5_append may follow any number of times, and md5_finish pads and
 * writes the digest. Between calls the state carries the four chaining words, the length in bits
 * and the tail bytes that do not yet fill a block. How the message is split over the append calls
 * does not change the digest. The padding goes through md5_append too, so it follows the same
 * block path as data.
 */
#include "md5.h"

#include <cstring>

namespace
{

// The four auxiliary functions of RFC 1321, in forms that need one operation
// less than the textbook ones but give the same bits.
inline md5_word_t F(md5_word_t x, md5_word_t y, md5_word_t z) { return z ^ (x & (y ^ z)); }
// Bitwise choice: where a bit of z is 1 the result takes x, where it is 0 it takes y.
inline md5_word_t G(md5_word_t x, md5_word_t y, md5_word_t z) { return y ^ (z & (x ^ y)); }
inline md5_word_t H(md5_word_t x, md5_word_t y, md5_word_t z) { return x ^ y ^ z; }
inline md5_word_t I(md5_word_t x, md5_word_t y, md5_word_t z) { return y ^ (x | ~z); }

// s must be 1 to 31, since a shift by 32 is undefined; the steps use 4 to 23.
inline md5_word_t rotateLeft(md5_word_t v, int s) { return (v << s) | (v >> (32 - s)); }

// a = b + ((a + f(b, c, d) + x + t) <<< s)
#define STEP(f, a, b, c, d, x, s, t) \
  (a) = (b) + rotateLeft((a) + f((b), (c), (d)) + (x) + (t), (s))

// Words are assembled byte by byte, so the block may sit at any address and
// the result does not depend on the host's byte order.
inline md5_word_t loadLittle(const md5_byte_t *p)
{
  // The casts come before the shifts because a promoted int would overflow on a top byte of 0x80
  // or more. Bytes 01 02 03 04 give 0x04030201.
  return static_cast<md5_word_t>(p[0]) | (static_cast<md5_word_t>(p[1]) << 8) |
         (static_cast<md5_word_t>(p[2]) << 16) | (static_cast<md5_word_t>(p[3]) << 24);
}

// Mixes exactly 64 bytes at block into the chaining words; the length count is left to md5_append.
void processBlock(md5_state_t *state, const md5_byte_t *block)
{
  md5_word_t x[16];
  for (int i = 0; i < 16; ++i)
    x[i] = loadLittle(block + 4 * i);

  md5_word_t a = state->abcd[0];
  md5_word_t b = state->abcd[1];
  md5_word_t c = state->abcd[2];
  md5_word_t d = state->abcd[3];

  // Round 1
  STEP(F, a, b, c, d, x[ 0],  7, 0xd76aa478u);
  // The roles rotate by one place each step, so the word just written is the next step's b. The
  // steps depend on each other and cannot be reordered.
  STEP(F, d, a, b, c, x[ 1], 12, 0xe8c7b756u);
  STEP(F, c, d, a, b, x[ 2], 17, 0x242070dbu);
  STEP(F, b, c, d, a, x[ 3], 22, 0xc1bdceeeu);
  STEP(F, a, b, c, d, x[ 4],  7, 0xf57c0fafu);
  STEP(F, d, a, b, c, x[ 5], 12, 0x4787c62au);
  STEP(F, c, d, a, b, x[ 6], 17, 0xa8304613u);
  STEP(F, b, c, d, a, x[ 7], 22, 0xfd469501u);
  STEP(F, a, b, c, d, x[ 8],  7, 0x698098d8u);
  STEP(F, d, a, b, c, x[ 9], 12, 0x8b44f7afu);
  STEP(F, c, d, a, b, x[10], 17, 0xffff5bb1u);
  STEP(F, b, c, d, a, x[11], 22, 0x895cd7beu);
  STEP(F, a, b, c, d, x[12],  7, 0x6b901122u);
  STEP(F, d, a, b, c, x[13], 12, 0xfd987193u);
  STEP(F, c, d, a, b, x[14], 17, 0xa679438eu);
  STEP(F, b, c, d, a, x[15], 22, 0x49b40821u);
  // Round 2
  STEP(G, a, b, c, d, x[ 1],  5, 0xf61e2562u);
  // Round 2 moves through the words by 5 modulo 16: 1, 6, 11, 0.
  STEP(G, d, a, b, c, x[ 6],  9, 0xc040b340u);
  STEP(G, c, d, a, b, x[11], 14, 0x265e5a51u);
  STEP(G, b, c, d, a, x[ 0], 20, 0xe9b6c7aau);
  STEP(G, a, b, c, d, x[ 5],  5, 0xd62f105du);
  STEP(G, d, a, b, c, x[10],  9, 0x02441453u);
  STEP(G, c, d, a, b, x[15], 14, 0xd8a1e681u);
  STEP(G, b, c, d, a, x[ 4], 20, 0xe7d3fbc8u);
  STEP(G, a, b, c, d, x[ 9],  5, 0x21e1cde6u);
  STEP(G, d, a, b, c, x[14],  9, 0xc33707d6u);
  STEP(G, c, d, a, b, x[ 3], 14, 0xf4d50d87u);
  STEP(G, b, c, d, a, x[ 8], 20, 0x455a14edu);
  STEP(G, a, b, c, d, x[13],  5, 0xa9e3e905u);
  STEP(G, d, a, b, c, x[ 2],  9, 0xfcefa3f8u);
  STEP(G, c, d, a, b, x[ 7], 14, 0x676f02d9u);
  STEP(G, b, c, d, a, x[12], 20, 0x8d2a4c8au);
  // Round 3
  STEP(H, a, b, c, d, x[ 5],  4, 0xfffa3942u);
  // Round 3 moves by 3 modulo 16: 5, 8, 11, 14, 1.
  STEP(H, d, a, b, c, x[ 8], 11, 0x8771f681u);
  STEP(H, c, d, a, b, x[11], 16, 0x6d9d6122u);
  STEP(H, b, c, d, a, x[14], 23, 0xfde5380cu);
  STEP(H, a, b, c, d, x[ 1],  4, 0xa4beea44u);
  STEP(H, d, a, b, c, x[ 4], 11, 0x4bdecfa9u);
  STEP(H, c, d, a, b, x[ 7], 16, 0xf6bb4b60u);
  STEP(H, b, c, d, a, x[10], 23, 0xbebfbc70u);
  STEP(H, a, b, c, d, x[13],  4, 0x289b7ec6u);
  STEP(H, d, a, b, c, x[ 0], 11, 0xeaa127fau);
  STEP(H, c, d, a, b, x[ 3], 16, 0xd4ef3085u);
  STEP(H, b, c, d, a, x[ 6], 23, 0x04881d05u);
  STEP(H, a, b, c, d, x[ 9],  4, 0xd9d4d039u);
  STEP(H, d, a, b, c, x[12], 11, 0xe6db99e5u);
  STEP(H, c, d, a, b, x[15], 16, 0x1fa27cf8u);
  STEP(H, b, c, d, a, x[ 2], 23, 0xc4ac5665u);
  // Round 4
  STEP(I, a, b, c, d, x[ 0],  6, 0xf4292244u);
  // Round 4 moves by 7 modulo 16: 0, 7, 14, 5.
  STEP(I, d, a, b, c, x[ 7], 10, 0x432aff97u);
  STEP(I, c, d, a, b, x[14], 15, 0xab9423a7u);
  STEP(I, b, c, d, a, x[ 5], 21, 0xfc93a039u);
  STEP(I, a, b, c, d, x[12],  6, 0x655b59c3u);
  STEP(I, d, a, b, c, x[ 3], 10, 0x8f0ccc92u);
  STEP(I, c, d, a, b, x[10], 15, 0xffeff47du);
  STEP(I, b, c, d, a, x[ 1], 21, 0x85845dd1u);
  STEP(I, a, b, c, d, x[ 8],  6, 0x6fa87e4fu);
  STEP(I, d, a, b, c, x[15], 10, 0xfe2ce6e0u);
  STEP(I, c, d, a, b, x[ 6], 15, 0xa3014314u);
  STEP(I, b, c, d, a, x[13], 21, 0x4e0811a1u);
  STEP(I, a, b, c, d, x[ 4],  6, 0xf7537e82u);
  STEP(I, d, a, b, c, x[11], 10, 0xbd3af235u);
  STEP(I, c, d, a, b, x[ 2], 15, 0x2ad7d2bbu);
  STEP(I, b, c, d, a, x[ 9], 21, 0xeb86d391u);

  // The old chaining values are added back modulo 2^32, so each block's result depends on all
  // blocks before it.
  state->abcd[0] += a;
  state->abcd[1] += b;
  state->abcd[2] += c;
  state->abcd[3] += d;
}

#undef STEP

} // namespace

void md5_init(md5_state_t *state)
{
  // buf needs no clearing, because a zero count marks it as empty.
  state->count[0] = 0;
  state->count[1] = 0;
  state->abcd[0] = 0x67452301u;
  state->abcd[1] = 0xefcdab89u;
  state->abcd[2] = 0x98badcfeu;
  state->abcd[3] = 0x10325476u;
}

void md5_append(md5_state_t *state, const md5_byte_t *data, int nbytes)
{
  // A negative count would turn into a huge unsigned length below.
  if (nbytes <= 0)
    return;

  const md5_word_t n = static_cast<md5_word_t>(nbytes);
  // Bytes already waiting in the buffer, from the bit count before this call.
  md5_word_t used = (state->count[0] >> 3) & 63u;

  const md5_word_t bitsLow = n << 3;
  state->count[0] += bitsLow;
  // An unsigned sum smaller than what was added has wrapped, so one is carried into the high word.
  if (state->count[0] < bitsLow)
    ++state->count[1];
  // These are the top three bits that n << 3 pushed out.
  state->count[1] += n >> 29;

  const md5_byte_t *p = data;
  md5_word_t left = n;

  // Fills up a block begun earlier. With 60 bytes waiting and 10 new ones, 4 complete the block
  // and 6 are left for the code below.
  if (used != 0)
  {
    md5_word_t room = 64 - used;
    md5_word_t take = left < room ? left : room;
    std::memcpy(state->buf + used, p, take);
    p += take;
    left -= take;
    if (used + take < 64)
      return;
    processBlock(state, state->buf);
  }

  for (; left >= 64; left -= 64, p += 64)
    processBlock(state, p);

  // The buffer is free here, so the tail of 1 to 63 bytes starts at its beginning.
  if (left != 0)
    std::memcpy(state->buf, p, left);
}

void md5_finish(md5_state_t *state, md5_byte_t digest[16])
{
  // The length is taken before the padding changes the count.
  md5_byte_t length[8];
  for (int i = 0; i < 8; ++i)
    length[i] = static_cast<md5_byte_t>(state->count[i >> 2] >> ((i & 3) * 8));

  static const md5_byte_t pad[64] = {0x80};
  const md5_word_t used = (state->count[0] >> 3) & 63u;
  // One 0x80 byte, then zeros up to 56 modulo 64.
  const md5_word_t padLength = (used < 56) ? (56 - used) : (120 - used);
  // padLength is 1 to 64, so pad is long enough: 55 waiting bytes need 1, 56 need 64. The 8 length
  // bytes then complete the last block exactly.
  md5_append(state, pad, static_cast<int>(padLength));
  md5_append(state, length, 8);

  // Low byte first: digest[5] is bits 8 to 15 of abcd[1].
  for (int i = 0; i < 16; ++i)
    digest[i] = static_cast<md5_byte_t>(state->abcd[i >> 2] >> ((i & 3) * 8));
}
