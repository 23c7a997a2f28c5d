#pragma once
// Toolkit and library headers read once for all the header check's translation units of the
// headers that reach no toolkit module beyond QtCore (see HeaderCheck.cmake); with QtGui and
// QtNetwork it is header_check_pch.h. The check is about our own headers including ours; the
// toolkit's are compiled once here instead of once per header.
#include <QtCore>
#include <QCoroTask>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Our headers' JSON is nlohmann::ordered_json (it keeps the wire's key order). Instantiating it
// and the members our inline readers and writers use here, once, saves every unit that reaches
// one of them about a quarter of its time.
template class nlohmann::basic_json<nlohmann::ordered_map>;
inline void headerCheckOrderedJsonUses(nlohmann::ordered_json& out, const nlohmann::ordered_json& in, const char* key) {
  out[key] = std::string();
  out[key] = 1.0;
  out[key] = static_cast<long long>(1);
  out[key] = 1;
  out[key] = true;
  out[key] = in;
  out[std::string()] = nullptr;
  for (const auto& element : in) out.push_back(element);
  (void)in.at(key).get<std::string>();
  (void)in.value(key, std::string());
  (void)in.contains(key);
  (void)in.find(key);
}
