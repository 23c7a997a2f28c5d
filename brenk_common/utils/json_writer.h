#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "brenk_common/utils/date_time.h"
#include "brenk_common/utils/json.h"

namespace brenk {

// Where a record writes its JSON: one event per key, value and container. The text writer streams
// the events straight to JSON text (the same text `Json::dump()` gives for the tree the tree writer
// builds from the same events), so a large record graph is written without building its tree.
class JsonWriter {
 public:
  virtual ~JsonWriter() = default;

  virtual void beginObject() = 0;
  virtual void endObject() = 0;
  virtual void beginArray() = 0;
  virtual void endArray() = 0;
  // The next value's key inside an object.
  virtual void key(std::string_view name) = 0;
  virtual void null() = 0;
  virtual void boolean(bool value) = 0;
  virtual void integer(std::int64_t value) = 0;
  virtual void number(double value) = 0;
  virtual void string(std::string_view utf8) = 0;
  virtual void string(QStringView text) = 0;
  // A value already held as a tree.
  virtual void value(const Json& tree) = 0;

  // A key and its value.
  void field(std::string_view name, bool v) {
    key(name);
    boolean(v);
  }
  void field(std::string_view name, int v) {
    key(name);
    integer(v);
  }
  void field(std::string_view name, std::int64_t v) {
    key(name);
    integer(v);
  }
  void field(std::string_view name, double v) {
    key(name);
    number(v);
  }
  void field(std::string_view name, const QString& v) {
    key(name);
    string(QStringView(v));
  }
  void field(std::string_view name, const std::string& v) {
    key(name);
    string(std::string_view(v));
  }
  void field(std::string_view name, const char* v) {
    key(name);
    string(std::string_view(v));
  }
  void field(std::string_view name, std::nullptr_t) {
    key(name);
    null();
  }
  void field(std::string_view name, const Json& v) {
    key(name);
    value(v);
  }

  // Written only when set.
  void putString(std::string_view name, const std::optional<QString>& v) {
    if (v) field(name, *v);
  }
  // The date in UTC, ISO-8601 with milliseconds and "Z".
  void putDateTime(std::string_view name, const std::optional<DateTime>& v) {
    if (v) field(name, v->toUtc().toIso8601());
  }
  // The date with the offset it was read with.
  void putDateTimeAsHeld(std::string_view name, const std::optional<DateTime>& v) {
    if (v) field(name, v->toIso8601());
  }
  template <typename T>
  void putValue(std::string_view name, const std::optional<T>& v) {
    if (!v) return;
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, QString>) {
      field(name, *v);
    } else if constexpr (std::is_integral_v<T>) {
      key(name);
      integer(static_cast<std::int64_t>(*v));
    } else if constexpr (std::is_floating_point_v<T>) {
      key(name);
      number(static_cast<double>(*v));
    } else {
      field(name, Json(*v));
    }
  }
  // The value when set, else null.
  template <typename T>
  void valueOrNull(std::string_view name, const std::optional<T>& v) {
    if (v) {
      putValue(name, v);
    } else {
      field(name, nullptr);
    }
  }
};

// Streams JSON text, compact, as `Json::dump()` writes it.
class JsonTextWriter final : public JsonWriter {
 public:
  // The text written so far (the whole document once every container is closed).
  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

  void beginObject() override;
  void endObject() override;
  void beginArray() override;
  void endArray() override;
  void key(std::string_view name) override;
  void null() override;
  void boolean(bool value) override;
  void integer(std::int64_t value) override;
  void number(double value) override;
  void string(std::string_view utf8) override;
  void string(QStringView text) override;
  void value(const Json& tree) override;

 private:
  void beforeValue();
  void writeEscaped(std::string_view utf8);

  std::string out_;
  std::string scratch_;  // UTF-8 of the text being written
  bool needsComma_ = false;
  bool afterKey_ = false;
};

// Builds the tree. A key written twice in one object keeps its first place and its last value.
class JsonTreeWriter final : public JsonWriter {
 public:
  Json take() { return std::move(root_); }

  void beginObject() override;
  void endObject() override;
  void beginArray() override;
  void endArray() override;
  void key(std::string_view name) override;
  void null() override;
  void boolean(bool value) override;
  void integer(std::int64_t value) override;
  void number(double value) override;
  void string(std::string_view utf8) override;
  void string(QStringView text) override;
  void value(const Json& tree) override;

 private:
  Json& slot();

  Json root_;
  std::vector<Json*> open_;
  std::string key_;
};

}  // namespace brenk
