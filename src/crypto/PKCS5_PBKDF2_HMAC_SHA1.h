#pragma once

namespace kestrin {

// PBKDF2 with HMAC-SHA1 (RFC 2898): `keylen` bytes into `out`. A null password
// counts as empty; a password length of -1 means up to its first zero byte.
// An iteration count below 2 gives the first HMAC alone. Always answers 1;
// nothing is written for a non-positive output length. The output is the same
// as the crypto library's function of the same name for every valid input; the
// HMAC key states are prepared once, so each iteration costs two SHA-1 blocks,
// and the output blocks are computed two at a time.
int PKCS5_PBKDF2_HMAC_SHA1(const char* pass, int passlen, const unsigned char* salt, int saltlen,
                           int iter, int keylen, unsigned char* out);

namespace pbkdf2 {
// Whether this processor runs the iterations with its SHA instructions.
bool usesShaExtensions();
// The same function without the SHA instructions (what runs where they are
// missing); kept callable so that both forms are tested on every machine.
int portable(const char* pass, int passlen, const unsigned char* salt, int saltlen, int iter, int keylen,
             unsigned char* out);
}  // namespace pbkdf2

}  // namespace kestrin
