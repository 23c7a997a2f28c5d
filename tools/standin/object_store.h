#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace standin {

// Stored objects by bucket and key; with a data folder each object is also a file there, so
// a restarted stand-in still serves what it stored.
class ObjectStore {
 public:
  explicit ObjectStore(const std::string& dataDir);

  void put(const std::string& bucket, const std::string& key, const std::string& bytes);
  std::optional<std::string> get(const std::string& bucket, const std::string& key);

 private:
  std::filesystem::path fileOf(const std::string& bucket, const std::string& key) const;

  std::mutex mutex_;
  std::map<std::string, std::string> objects_;
  std::filesystem::path dir_;
};

}  // namespace standin
