#pragma once

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>

namespace kestrin::bench {

// Copies `from` into a new owner-only file `to`, written beside it and
// renamed in (`beside`) or written in place; with `durable` the file is
// flushed before it is renamed in and its folder flushed after. Hashes the
// content on the way when a digest is given. Answers the bytes copied, or -1.
inline int64_t copyFile(const std::filesystem::path &from,
                        const std::filesystem::path &to, bool durable,
                        EVP_MD_CTX *digest, bool beside = true) {
  const std::filesystem::path temporary =
      beside ? std::filesystem::path(to.string() + ".part") : to;
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0)
    return -1;
  const int out =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    ::close(in);
    return -1;
  }
  std::array<char, 64 * 1024> block;
  int64_t total = 0;
  for (;;) {
    const ssize_t got = ::read(in, block.data(), block.size());
    if (got <= 0) {
      if (got < 0)
        total = -1;
      break;
    }
    if (digest)
      EVP_DigestUpdate(digest, block.data(), static_cast<size_t>(got));
    if (::write(out, block.data(), static_cast<size_t>(got)) != got) {
      total = -1;
      break;
    }
    total += got;
  }
  ::close(in);
  if (durable && ::fsync(out) != 0)
    total = -1;
  if (::close(out) != 0)
    total = -1;
  if (total < 0 || (beside && ::rename(temporary.c_str(), to.c_str()) != 0))
    return -1;
  if (durable) {
    const int folder =
        ::open(to.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || ::fsync(folder) != 0)
      total = -1;
    if (folder >= 0)
      ::close(folder);
  }
  return total;
}

} // namespace kestrin::bench
