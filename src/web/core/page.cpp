#include "web/core/page.hpp"

#include <utility>

#include "support/files.hpp"

namespace velmora::web {

std::filesystem::path static_directory() {
    return files::resource_directory() / "web";
}

void add_page(http::Router& router, std::string_view path, std::string_view file, Caching caching) {
    router.page(path, [file = static_directory() / file, caching] {
        auto page = http::file_response(file);
        return caching == Caching::NoStore ? http::not_cached(std::move(page)) : page;
    });
}

}  // namespace velmora::web
