#pragma once
// The header check's precompiled header for libraries without the toolkit (see header_check_pch.h).
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
