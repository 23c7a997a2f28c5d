#include "tools/standin/object_store.h"

#include <fstream>
#include <iterator>

#include "tools/standin/srp_verifier.h"

namespace standin {

ObjectStore::ObjectStore(const std::string& dataDir) {
  if (!dataDir.empty()) {
    dir_ = std::filesystem::path(dataDir) / "s3";
    std::filesystem::create_directories(dir_);
  }
}

void ObjectStore::put(const std::string& bucket, const std::string& key, const std::string& bytes) {
  std::lock_guard lock(mutex_);
  objects_[bucket + "/" + key] = bytes;
  if (!dir_.empty()) {
    std::ofstream out(fileOf(bucket, key), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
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
  return dir_ / toHex(sha256(bucket + "/" + key));
}

}  // namespace standin
