#pragma once
// The header check's precompiled header for libraries with widgets (see header_check_pch.h).
#include "header_check_pch.h"
#include <QtWidgets>
