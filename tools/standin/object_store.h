#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace standin {

// Stored objects by bucket and key; with a data folder each object is also a file there, so
// a restarted stand-in still serves what it stored. A file is replaced whole or not at all, so a
// stand-in stopped in the middle of a write serves the object as it was before it.
class ObjectStore {
 public:
  explicit ObjectStore(const std::string& dataDir);

  // Throws std::runtime_error when the object's file cannot be written; the object is then kept
  // as it was.
  void put(const std::string& bucket, const std::string& key, const std::string& bytes);
  std::optional<std::string> get(const std::string& bucket, const std::string& key);

 private:
  std::filesystem::path fileOf(const std::string& bucket, const std::string& key) const;

  std::mutex mutex_;
  std::map<std::string, std::string> objects_;
  std::filesystem::path dir_;
};

}  // namespace standin
