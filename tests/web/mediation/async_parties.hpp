#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "kit/blobs.hpp"
#include "kit/web/service.hpp"
#include "support/crypto.hpp"
#include "support/json.hpp"

/// A party's acts on their own copy of an asynchronous session, on the service of their
/// installation, and the checkpoints that they hand over.
namespace velmora::web {

inline constexpr auto MEDIATOR = "neutral professional mediator";

/// The id of Ann's new session with Bob, made on her installation.
inline std::string created_by_ann(const kit::Service& service) {
    return service
        .post("/mediate/async/session/create",
              {{"stakeholder_a", "ann"}, {"stakeholder_b", "bob"}, {"contributor_tag", "ann"}})
        .ok()
        .at("session_id")
        .get<std::string>();
}

/// What the party `party` does to their copy of the session `id`.
inline kit::HttpReply act(const kit::Service& service, std::string_view id, std::string_view party,
                          std::string_view what, Json body = {}) {
    if (body.is_null()) body = Json::object();
    body["contributor_tag"] = party;
    return service.post(fmt::format("/mediate/async/session/{}/{}", id, what), body);
}

inline kit::HttpReply copy_of(const kit::Service& service, std::string_view id,
                              std::string_view party) {
    return service.get(fmt::format("/mediate/async/session/{}?contributor_tag={}", id, party));
}

inline std::string exported(const kit::Service& service, std::string_view id,
                            std::string_view party) {
    return act(service, id, party, "checkpoint/export").ok().at("checkpoint").get<std::string>();
}

inline kit::HttpReply imported(const kit::Service& service, std::string_view party,
                               std::string_view checkpoint) {
    return service.post("/mediate/async/session/checkpoint/import",
                        {{"contributor_tag", party}, {"checkpoint", checkpoint}});
}

/// The checkpoint with its session changed as someone might change it by hand, sealed again.
inline std::string edited(std::string_view checkpoint, const std::function<void(Json&)>& edit) {
    auto payload = Json::parse(crypto::base64url_decode(checkpoint).value()).at("data");
    edit(payload["node"]);
    return kit::sealed(payload);
}

/// A list or a map as a session's column stores it.
inline std::string json_column(const Json& value) {
    return "JSON:" + json::dump(value);
}

/// What a session's column, a list, holds: nothing when it was never written.
inline Json items_of(const Json& column) {
    return column.is_string() ? Json::parse(column.get<std::string>().substr(5)) : Json::array();
}

}  // namespace velmora::web
