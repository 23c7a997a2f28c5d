/*
 * Keeps objects in a map in memory and, when given a data folder, also as files in its "s3"
 * subfolder. A put writes the file before the map; a get asks the map first, then the file, whose
 * bytes it keeps for the next call. One mutex is held through both, file work included, so puts
 * and gets run one at a time.
 */
#include "tools/standin/object_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tools/standin/srp_verifier.h"

namespace standin {

namespace {

constexpr const char* kPartSuffix = ".part";

// Reads errno, so callers that clean up first save it and put it back, as close and unlink may
// overwrite it.
[[noreturn]] void failWrite(const std::filesystem::path& path, const char* step) {
  throw std::runtime_error("storing " + path.string() + ": " + step + ": " + std::strerror(errno));
}

// Writes `bytes` to `target` so that a reader (a restarted stand-in included) finds either the
// old file or the whole new one: into a file of its own in the same folder, flushed to the disk,
// then renamed over the target.
void writeWhole(const std::filesystem::path& target, const std::string& bytes) {
  // Process id and serial keep two writes from sharing a part file: process 4711 starts with
  // "<name>.4711-0.part", then "<name>.4711-1.part".
  static std::atomic<unsigned> serial{0};
  std::filesystem::path part = target;
  part += "." + std::to_string(::getpid()) + "-" + std::to_string(serial++) + kPartSuffix;
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) failWrite(part, "open");
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(part.c_str());
      errno = error;
      failWrite(part, "write");
    }
    // A write may take fewer bytes than asked, so the loop goes on from where it stopped.
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int error = errno;
    ::unlink(part.c_str());
    errno = error;
    failWrite(part, "flush");
  }
  if (::rename(part.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(part.c_str());
    errno = error;
    failWrite(target, "rename");
  }
}

}  // namespace

ObjectStore::ObjectStore(const std::string& dataDir) {
  if (!dataDir.empty()) {
    dir_ = std::filesystem::path(dataDir) / "s3";
    std::filesystem::create_directories(dir_);
    // Parts of writes that a stopped run left unfinished were never objects.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir_, ignored)) {
      // Object files have plain hex names without a dot, so the suffix test cannot hit one.
      if (entry.path().extension() == kPartSuffix) std::filesystem::remove(entry.path(), ignored);
    }
  }
}

void ObjectStore::put(const std::string& bucket, const std::string& key, const std::string& bytes) {
  std::lock_guard lock(mutex_);
  // The file goes first: when this throws, the map still holds the former bytes.
  if (!dir_.empty()) writeWhole(fileOf(bucket, key), bytes);
  objects_[bucket + "/" + key] = bytes;
}

std::optional<std::string> ObjectStore::get(const std::string& bucket, const std::string& key) {
  std::lock_guard lock(mutex_);
  auto it = objects_.find(bucket + "/" + key);
  if (it != objects_.end()) return it->second;
  if (dir_.empty()) return std::nullopt;
  std::ifstream in(fileOf(bucket, key), std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  objects_[bucket + "/" + key] = bytes;
  return bytes;
}

std::filesystem::path ObjectStore::fileOf(const std::string& bucket, const std::string& key) const {
  // Hashing gives a flat name of fixed length, so slashes in a key need no subfolders.
  return dir_ / toHex(sha256(bucket + "/" + key));
}

}  // namespace standin
