/*
 * Derives key bytes from a password with PBKDF2 over HMAC-SHA1. derive cleans up the arguments,
 * hashes the two HMAC key blocks once, and then for each 20-byte output block computes the first
 * HMAC, runs the remaining iterations and copies out the XOR of all results. The iterations run
 * either through OpenSSL's block function or through the x86 SHA instructions, chosen at run time;
 * both must give the same bytes. Digests travel between the steps as native 32-bit words and
 * become big-endian bytes only where a byte message or the output needs them.
 */
#include "crypto/PKCS5_PBKDF2_HMAC_SHA1.h"

#include <cstdint>
#include <cstring>

#include "crypto/OpenSSLCipher.h"
#include "crypto/SecureBytes.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
// Says only that the code is built for x86. Whether the processor has the instructions is asked at
// run time in cpuHasShaExtensions.
#define KESTRIN_SHA_NI 1
#endif

namespace kestrin {

namespace {

constexpr std::size_t kBlock = 64;
constexpr std::size_t kDigest = 20;
constexpr uint32_t kInitialState[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
// Every iterated message is a 20-byte digest after the 64-byte key block:
// one SHA-1 block with fixed padding and a length of 84 bytes.
constexpr uint32_t kIteratedLengthBits = (kBlock + kDigest) * 8;

inline void storeBE32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Writes the five digest words big-endian into the first 20 bytes of `dst`.
inline void putDigest(uint8_t* dst, const uint32_t digest[5]) {
    for (int i = 0; i < 5; ++i) storeBE32(dst + 4 * i, digest[i]);
}

// SHA-1 over a message of any length, continuing from a given state that has
// already absorbed `absorbed` bytes (the HMAC key block).
class Sha1Stream {
public:
    // The buffer starts empty, so absorbed must be a multiple of 64: 0 for a plain hash, 64 after
    // an HMAC key block. It counts toward the length that finish appends.
    Sha1Stream(const uint32_t state[5], uint64_t absorbed) : total_(absorbed) {
        std::memcpy(state_, state, sizeof state_);
    }
    // The state and the buffer may hold data derived from the password, so they are wiped when the
    // stream goes out of scope.
    ~Sha1Stream() {
        secureZero(state_, sizeof state_);
        secureZero(buffer_, sizeof buffer_);
    }

    // Between calls used_ stays below 64, because a full block is compressed at once. A length of
    // 0 never touches data, which lets firstU pass a null salt.
    void update(const uint8_t* data, std::size_t length) {
        total_ += length;
        while (length > 0) {
            std::size_t take = kBlock - used_;
            if (take > length) take = length;
            std::memcpy(buffer_ + used_, data, take);
            used_ += take;
            data += take;
            length -= take;
            if (used_ == kBlock) {
                openssl::sha1Compress(state_, buffer_);
                used_ = 0;
            }
        }
    }

    void finish(uint32_t out[5]) {
        // Taken before padding, since update also adds the padding bytes to total_.
        uint64_t bits = total_ * 8;
        uint8_t pad = 0x80;
        // Pads with 0x80 and zeros until 56 bytes of a block are used, then adds the 8-byte
        // length. For an 84-byte message 20 bytes are in the buffer, so 0x80 and 35 zeros reach
        // 56. With 60 in the buffer, the zeros first fill and compress that block and then run on
        // to 56 in the next.
        update(&pad, 1);
        uint8_t zero = 0;
        while (used_ != kBlock - 8) update(&zero, 1);
        uint8_t length[8];
        for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
        update(length, 8);
        // The length field has just filled the last block, so the state is final. The stream has
        // absorbed its padding and cannot take more message.
        std::memcpy(out, state_, sizeof state_);
    }

private:
    uint32_t state_[5];
    uint8_t buffer_[kBlock] = {};
    std::size_t used_ = 0;
    uint64_t total_;
};

// The HMAC states of one call: after the padded key block, inner and outer.
struct KeyStates {
    // Both states are read-only after prepareKeyStates and serve every output block and iteration;
    // each HMAC starts from a copy.
    uint32_t inner[5];
    uint32_t outer[5];
    ~KeyStates() {
        secureZero(inner, sizeof inner);
        secureZero(outer, sizeof outer);
    }
};

// Expects passlen to be zero or more, as derive ensures; a negative value would become huge in the
// cast to size_t.
void prepareKeyStates(const char* pass, int passlen, KeyStates& states) {
    uint8_t key[kBlock] = {};
    // HMAC wants a 64-byte key. A longer password is replaced by its 20-byte SHA-1 digest, one of
    // up to 64 bytes is used as it is, and the rest of the block stays zero.
    if (static_cast<std::size_t>(passlen) > kBlock) {
        Sha1Stream hash(kInitialState, 0);
        hash.update(reinterpret_cast<const uint8_t*>(pass), static_cast<std::size_t>(passlen));
        uint32_t digest[5];
        hash.finish(digest);
        putDigest(key, digest);
        secureZero(digest, sizeof digest);
    } else if (passlen > 0) {
        std::memcpy(key, pass, static_cast<std::size_t>(passlen));
    }
    std::memcpy(states.inner, kInitialState, sizeof states.inner);
    std::memcpy(states.outer, kInitialState, sizeof states.outer);
    uint8_t pad[kBlock];
    // Compressing the two key pads here, once per call, is what cuts an iteration from four
    // compressions to two.
    for (std::size_t i = 0; i < kBlock; ++i) pad[i] = key[i] ^ 0x36;
    openssl::sha1Compress(states.inner, pad);
    for (std::size_t i = 0; i < kBlock; ++i) pad[i] = key[i] ^ 0x5c;
    openssl::sha1Compress(states.outer, pad);
    secureZero(key, sizeof key);
    secureZero(pad, sizeof pad);
}

// U1 = HMAC(password, salt || INT(index)).
void firstU(const KeyStates& states, const unsigned char* salt, int saltlen, uint32_t index, uint32_t u[5]) {
    uint32_t innerDigest[5];
    {
        // Starts from the saved inner state and declares its 64 bytes as already absorbed, so the
        // padding length covers the key block too. The scope ends, and wipes the stream, before
        // the outer hash begins.
        Sha1Stream hash(states.inner, kBlock);
        hash.update(salt, static_cast<std::size_t>(saltlen));
        uint8_t counter[4];
        // The block number enters the salt message as four big-endian bytes, counting from 1.
        storeBE32(counter, index);
        hash.update(counter, 4);
        hash.finish(innerDigest);
    }
    Sha1Stream hash(states.outer, kBlock);
    uint8_t digestBytes[kDigest];
    putDigest(digestBytes, innerDigest);
    hash.update(digestBytes, kDigest);
    hash.finish(u);
    secureZero(innerDigest, sizeof innerDigest);
    secureZero(digestBytes, sizeof digestBytes);
}

// Iterations 2..n of `lanes` independent output blocks with the library's
// block function: u[lane] enters as U1 and t[lane] as the running XOR.
void iteratePortable(const KeyStates& states, uint32_t (*u)[5], uint32_t (*t)[5], int lanes, int rounds) {
    uint8_t block[kBlock] = {};
    // The block is laid out once: digest in bytes 0 to 19, the 0x80 marker at 20, zeros up to 61,
    // and the bit length in the last two. putDigest overwrites only the first 20 bytes, so the
    // rest stays valid for the inner and the outer hash alike.
    block[kDigest] = 0x80;
    // The length is 84 * 8 = 672 bits, 0x02A0, so byte 62 gets 0x02 and byte 63 gets 0xA0.
    block[62] = static_cast<uint8_t>(kIteratedLengthBits >> 8);
    block[63] = static_cast<uint8_t>(kIteratedLengthBits);
    uint32_t work[5];
    for (int lane = 0; lane < lanes; ++lane) {
        for (int j = 0; j < rounds; ++j) {
            putDigest(block, u[lane]);
            std::memcpy(work, states.inner, sizeof work);
            openssl::sha1Compress(work, block);
            putDigest(block, work);
            // u[lane] can be reused as the working state because its old digest was already
            // consumed by the inner hash. After the compression it holds the next U.
            std::memcpy(u[lane], states.outer, sizeof work);
            openssl::sha1Compress(u[lane], block);
            for (int w = 0; w < 5; ++w) t[lane][w] ^= u[lane][w];
        }
    }
    secureZero(block, sizeof block);
    secureZero(work, sizeof work);
}

#ifdef KESTRIN_SHA_NI

// All three features are required because KESTRIN_SHA_TARGET lets the compiler use any of them in
// the functions it marks.
bool cpuHasShaExtensions() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    // Read before the second query, which overwrites the same registers.
    bool ssse3 = c & (1u << 9), sse41 = c & (1u << 19);
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    bool sha = b & (1u << 29);
    return ssse3 && sse41 && sha;
}

// Enables the instructions for single functions, so the rest of the file still runs on processors
// without them. Marked functions may be entered only after shaExtensionsAvailable has answered
// true.
#define KESTRIN_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

// One SHA-1 block with the SHA instructions, on registers. The state is
// (abcd: a in the top lane .. d in the bottom one; e: e in the top lane) and
// the message is four registers of words, W0 in the top lane of m0. A digest
// register pair is thus directly the first 20 bytes of the next message.
KESTRIN_SHA_TARGET __attribute__((always_inline)) inline void compressShaNi(__m128i& abcd, __m128i& e, __m128i m0,
                                                                              __m128i m1, __m128i m2, __m128i m3) {
    // Kept because SHA-1 adds the state from before the block to the result of the 80 rounds.
    const __m128i abcdSaved = abcd;
    const __m128i eSaved = e;
    // The first group adds the incoming e as it stands. Later groups use sha1nexte, which derives
    // e from the a of four rounds earlier, rotated left by 30; that is why abcd is saved before
    // each group.
    __m128i e0 = _mm_add_epi32(e, m0), e1;

    e1 = abcd;  // rounds 0-3
    abcd = _mm_sha1rnds4_epu32(abcd, e0, 0);
    e1 = _mm_sha1nexte_epu32(e1, m1);  // 4-7
    e0 = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e1, 0);
    // The schedule W[t] = rotl1(W[t-3] ^ W[t-8] ^ W[t-14] ^ W[t-16]) is built in three steps: msg1
    // joins the two oldest terms, the XOR adds W[t-8], and msg2 adds W[t-3] and rotates. For W16
    // to W19 these steps take m1, m2 and m3 in turn, all into m0.
    m0 = _mm_sha1msg1_epu32(m0, m1);
    e0 = _mm_sha1nexte_epu32(e0, m2);  // 8-11
    e1 = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e0, 0);
    m1 = _mm_sha1msg1_epu32(m1, m2);
    m0 = _mm_xor_si128(m0, m2);
    e1 = _mm_sha1nexte_epu32(e1, m3);  // 12-15
    e0 = abcd;
    m0 = _mm_sha1msg2_epu32(m0, m3);
    abcd = _mm_sha1rnds4_epu32(abcd, e1, 0);
    m2 = _mm_sha1msg1_epu32(m2, m3);
    m1 = _mm_xor_si128(m1, m3);

// Four rounds on the words in MA, while three later groups advance one step each: MB is finished,
// MC gets its XOR and MD its msg1. EA supplies e for these rounds and EB saves abcd for the next
// group.
#define KESTRIN_SHA1_FOUR(EA, EB, MA, MB, MC, MD, F) \
    EA = _mm_sha1nexte_epu32(EA, MA);                \
    EB = abcd;                                       \
    MB = _mm_sha1msg2_epu32(MB, MA);                 \
    abcd = _mm_sha1rnds4_epu32(abcd, EA, F);         \
    MD = _mm_sha1msg1_epu32(MD, MA);                 \
    MC = _mm_xor_si128(MC, MA);

    // From line to line the message registers shift by one place and e0 and e1 trade roles; a
    // wrong order would mix unfinished words into the rounds. The last argument picks the round
    // function and constant, and changes every 20 rounds: 0 up to round 19, then 1, 2 and 3.
    KESTRIN_SHA1_FOUR(e0, e1, m0, m1, m2, m3, 0)  // 16-19
    KESTRIN_SHA1_FOUR(e1, e0, m1, m2, m3, m0, 1)  // 20-23
    KESTRIN_SHA1_FOUR(e0, e1, m2, m3, m0, m1, 1)  // 24-27
    KESTRIN_SHA1_FOUR(e1, e0, m3, m0, m1, m2, 1)  // 28-31
    KESTRIN_SHA1_FOUR(e0, e1, m0, m1, m2, m3, 1)  // 32-35
    KESTRIN_SHA1_FOUR(e1, e0, m1, m2, m3, m0, 1)  // 36-39
    KESTRIN_SHA1_FOUR(e0, e1, m2, m3, m0, m1, 2)  // 40-43
    KESTRIN_SHA1_FOUR(e1, e0, m3, m0, m1, m2, 2)  // 44-47
    KESTRIN_SHA1_FOUR(e0, e1, m0, m1, m2, m3, 2)  // 48-51
    KESTRIN_SHA1_FOUR(e1, e0, m1, m2, m3, m0, 2)  // 52-55
    KESTRIN_SHA1_FOUR(e0, e1, m2, m3, m0, m1, 2)  // 56-59
    KESTRIN_SHA1_FOUR(e1, e0, m3, m0, m1, m2, 3)  // 60-63
    KESTRIN_SHA1_FOUR(e0, e1, m0, m1, m2, m3, 3)  // 64-67
#undef KESTRIN_SHA1_FOUR

    e1 = _mm_sha1nexte_epu32(e1, m1);  // 68-71
    e0 = abcd;
    // From here only W72 to W79 are still to be finished, so the schedule steps for later words
    // are left out.
    m2 = _mm_sha1msg2_epu32(m2, m1);
    abcd = _mm_sha1rnds4_epu32(abcd, e1, 3);
    m3 = _mm_xor_si128(m3, m1);
    e0 = _mm_sha1nexte_epu32(e0, m2);  // 72-75
    e1 = abcd;
    m3 = _mm_sha1msg2_epu32(m3, m2);
    abcd = _mm_sha1rnds4_epu32(abcd, e0, 3);
    e1 = _mm_sha1nexte_epu32(e1, m3);  // 76-79
    e0 = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e1, 3);

    // Rotates the last saved a into the final e and adds the old e in one instruction. The three
    // lower lanes come from eSaved, so they stay zero if they entered as zero, which the OR with
    // padding in iterateShaNi needs.
    e = _mm_sha1nexte_epu32(e0, eSaved);
    abcd = _mm_add_epi32(abcd, abcdSaved);
}

// Iterations 2..n of one or two output blocks. The two chains are independent,
// so running them side by side keeps the SHA units busy while each waits on
// its own previous round.
template <int Lanes>
KESTRIN_SHA_TARGET void iterateShaNi(const KeyStates& states, uint32_t (*u)[5], uint32_t (*t)[5], int rounds) {
    // _mm_set_epi32 takes the top lane first, so word 0 lands where compressShaNi expects a.
    const __m128i innerABCD = _mm_set_epi32(static_cast<int>(states.inner[0]), static_cast<int>(states.inner[1]),
                                            static_cast<int>(states.inner[2]), static_cast<int>(states.inner[3]));
    const __m128i innerE = _mm_set_epi32(static_cast<int>(states.inner[4]), 0, 0, 0);
    const __m128i outerABCD = _mm_set_epi32(static_cast<int>(states.outer[0]), static_cast<int>(states.outer[1]),
                                            static_cast<int>(states.outer[2]), static_cast<int>(states.outer[3]));
    const __m128i outerE = _mm_set_epi32(static_cast<int>(states.outer[4]), 0, 0, 0);
    // ORed with an e register, this gives words 4 to 7 as digest word, 0x80000000, 0, 0. With zero
    // for words 8 to 11 and length putting 672 in word 15, it is the same block that
    // iteratePortable builds in bytes.
    const __m128i padding = _mm_set_epi32(0, static_cast<int>(0x80000000u), 0, 0);
    const __m128i zero = _mm_setzero_si128();
    const __m128i length = _mm_set_epi32(0, 0, 0, static_cast<int>(kIteratedLengthBits));

    __m128i uABCD[Lanes], uE[Lanes], tABCD[Lanes], tE[Lanes];
    for (int lane = 0; lane < Lanes; ++lane) {
        uABCD[lane] = _mm_set_epi32(static_cast<int>(u[lane][0]), static_cast<int>(u[lane][1]),
                                    static_cast<int>(u[lane][2]), static_cast<int>(u[lane][3]));
        uE[lane] = _mm_set_epi32(static_cast<int>(u[lane][4]), 0, 0, 0);
        // The running XOR starts from u, not from t, so the caller's t must equal U1 for both
        // implementations to agree.
        tABCD[lane] = uABCD[lane];
        tE[lane] = uE[lane];
    }
    for (int j = 0; j < rounds; ++j) {
        __m128i abcd[Lanes], e[Lanes];
        for (int lane = 0; lane < Lanes; ++lane) {
            abcd[lane] = innerABCD;
            e[lane] = innerE;
            // The registers already hold words as numbers, so a digest becomes message words
            // without any byte swapping.
            compressShaNi(abcd[lane], e[lane], uABCD[lane], _mm_or_si128(uE[lane], padding), zero, length);
        }
        for (int lane = 0; lane < Lanes; ++lane) {
            uABCD[lane] = outerABCD;
            uE[lane] = outerE;
            compressShaNi(uABCD[lane], uE[lane], abcd[lane], _mm_or_si128(e[lane], padding), zero, length);
            tABCD[lane] = _mm_xor_si128(tABCD[lane], uABCD[lane]);
            tE[lane] = _mm_xor_si128(tE[lane], uE[lane]);
        }
    }
    for (int lane = 0; lane < Lanes; ++lane) {
        alignas(16) uint32_t words[4];
        // The store puts the bottom lane first in memory, so a is found in words[3] and the order
        // is reversed below. Unlike iteratePortable, this function leaves u unchanged.
        _mm_store_si128(reinterpret_cast<__m128i*>(words), tABCD[lane]);
        t[lane][0] = words[3];
        t[lane][1] = words[2];
        t[lane][2] = words[1];
        t[lane][3] = words[0];
        t[lane][4] = static_cast<uint32_t>(_mm_extract_epi32(tE[lane], 3));
        secureZero(words, sizeof words);
    }
}

#undef KESTRIN_SHA_TARGET

#endif  // KESTRIN_SHA_NI

bool shaExtensionsAvailable() {
#ifdef KESTRIN_SHA_NI
    // The processor is asked once and the answer is shared by all threads.
    static const bool available = cpuHasShaExtensions();
    return available;
#else
    return false;
#endif
}

int derive(const char* pass, int passlen, const unsigned char* salt, int saltlen, int iter, int keylen,
           unsigned char* out, bool useExtensions) {
    // A request for no output counts as success and writes nothing.
    if (keylen <= 0 || out == nullptr) return 1;
    // A null password or a length below -1 means an empty password, and -1 means a zero-terminated
    // string. The null test comes first so that strlen never sees a null pointer.
    if (pass == nullptr || passlen < -1) passlen = 0;
    else if (passlen == -1) passlen = static_cast<int>(std::strlen(pass));
    if (salt == nullptr || saltlen < 0) saltlen = 0;

    KeyStates states;
    prepareKeyStates(pass, passlen, states);
    // The first iteration is done by firstU, so 1000 iterations leave 999 rounds. Counts of 1 or
    // less all give the result of one iteration.
    const int rounds = iter > 1 ? iter - 1 : 0;

    uint32_t u[2][5], t[2][5];
    uint8_t blockBytes[kDigest];
    int remaining = keylen;
    // Block numbers start at 1. A single-lane pass happens only with 20 bytes or fewer left, so it
    // ends the loop and the step of 2 skips no block. The largest keylen needs about 107 million
    // blocks, so index cannot wrap.
    for (uint32_t index = 1; remaining > 0; index += 2) {
        // Output blocks are computed two at a time: independent chains.
        const int lanes = remaining > static_cast<int>(kDigest) ? 2 : 1;
        for (int lane = 0; lane < lanes; ++lane) {
            firstU(states, salt, saltlen, index + static_cast<uint32_t>(lane), u[lane]);
            // The XOR sum begins with U1; when there are no further rounds it is already the
            // output block.
            std::memcpy(t[lane], u[lane], sizeof t[lane]);
        }
        if (rounds > 0) {
#ifdef KESTRIN_SHA_NI
            if (useExtensions) {
                if (lanes == 2) iterateShaNi<2>(states, u, t, rounds);
                else iterateShaNi<1>(states, u, t, rounds);
            } else {
                iteratePortable(states, u, t, lanes, rounds);
            }
#else
            (void)useExtensions;
            iteratePortable(states, u, t, lanes, rounds);
#endif
        }
        for (int lane = 0; lane < lanes; ++lane) {
            putDigest(blockBytes, t[lane]);
            // The last block may be cut short: keylen 32 takes 20 bytes from the first lane and 12
            // from the second.
            int take = remaining < static_cast<int>(kDigest) ? remaining : static_cast<int>(kDigest);
            std::memcpy(out, blockBytes, static_cast<std::size_t>(take));
            out += take;
            remaining -= take;
        }
    }
    // Wipes the intermediate values; the key states are wiped by their destructor on return.
    secureZero(u, sizeof u);
    secureZero(t, sizeof t);
    secureZero(blockBytes, sizeof blockBytes);
    return 1;
}

}  // namespace

// Takes its arguments in the same order as OpenSSL's function of that name. The result is 1 on
// every path, so it carries no error information.
int PKCS5_PBKDF2_HMAC_SHA1(const char* pass, int passlen, const unsigned char* salt, int saltlen, int iter,
                           int keylen, unsigned char* out) {
    return derive(pass, passlen, salt, saltlen, iter, keylen, out, shaExtensionsAvailable());
}

namespace pbkdf2 {

bool usesShaExtensions() { return shaExtensionsAvailable(); }

// Forces the library's block function even where the SHA instructions exist, so both
// implementations can be run on one machine; equal arguments must give equal bytes.
int portable(const char* pass, int passlen, const unsigned char* salt, int saltlen, int iter, int keylen,
             unsigned char* out) {
    return derive(pass, passlen, salt, saltlen, iter, keylen, out, false);
}

}  // namespace pbkdf2

}  // namespace kestrin
