/*
 * Turns a party's tag into something its declared ends can be read from: a graph of its own, the
 * session's graph filtered by tag, or a sealed summary, with an empty view when none of these
 * applies.
 */
#include "web/mediation/party_graphs.hpp"

#include "web/core/graphs/drivers.hpp"
#include "web/mediation/party_database.hpp"

namespace velmora::web::mediation {

PartyGraphView open_party_graph(const graph_store::KuzuDriver& session_graph, std::string_view tag,
                                bool org_ends) {
    using vantage::PartySource;
    auto found = vantage::resolve_party_graph(session_graph, tag, own_graph_of);
    switch (found.source) {
        case PartySource::Individual:
        case PartySource::Project: return {.graph = get_driver(*found.db_path)};
        case PartySource::ProjectSealed:
            // A missing summary becomes empty text, not an absent value, so callers still see a
            // sealed source.
            return {.sealed_summary = found.furthers_json.value_or("")};
        case PartySource::Org:
            if (org_ends) return {.graph = session_graph, .filter_by_tag = true};
            return {};
        case PartySource::None: return {};
    }
    return {};
}

}  // namespace velmora::web::mediation
