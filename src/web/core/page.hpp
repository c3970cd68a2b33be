#pragma once

#include <filesystem>
#include <string_view>

#include "http/router.hpp"

namespace velmora::web {

/// Where the built pages, scripts and styles lie: "web" in the resource folder.
std::filesystem::path static_directory();

enum class Caching { Default, NoStore };

/// Serves one file of that folder at `path`; 404 while the file is missing.
void add_page(http::Router& router, std::string_view path, std::string_view file,
              Caching caching = Caching::Default);

}  // namespace velmora::web
