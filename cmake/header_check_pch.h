#pragma once
// The header check's precompiled header for libraries on Qt: that of QtCore's headers
// (header_check_core_pch.h) with the other modules their headers use.
#include "header_check_core_pch.h"
#include <QtGui>
#include <QtNetwork>
