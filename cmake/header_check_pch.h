#pragma once
// Toolkit and library headers read once for all the header check's translation units of a
// library on Qt. The check is about our own headers including ours; the toolkit's are
// compiled once here instead of once per header.
#include <QtCore>
#include <QtGui>
#include <QtNetwork>
#include <QCoroTask>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
