#pragma once
// The header check's precompiled header for the stand-in (see header_check_pch.h): the HTTP
// server and JSON libraries it is built on, besides the standard headers.
#include "header_check_plain_pch.h"
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>
