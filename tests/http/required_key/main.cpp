// A key of `REQUIRED` that names no field would make that field optional without a word, so a
// record whose REQUIRED_KEY is misspelt must not build as a route's body.
#include "http/router.hpp"

namespace {

struct Rename {
    std::string session_id;
    static constexpr std::array REQUIRED{REQUIRED_KEY};
};
VELMORA_RECORD(Rename, session_id)

velmora::Json rename_branch(const Rename&) {
    return {};
}

}  // namespace

int main() {
    velmora::http::Router router;
    router.post("/rename", rename_branch);
}
