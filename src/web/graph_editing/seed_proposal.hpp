#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/json.hpp"
#include "support/result.hpp"
#include "web/core/access/write_guard.hpp"

namespace velmora::web::graph_editing {

struct SeedLink {
    std::string end_id;
    /// "FURTHERS" or "HINDERS".
    std::string rel;
    double weight = 0.0;
};

/// A Leaf of the proposal, with the links to ends that it keeps.
struct SeedProject {
    std::string id;
    std::string name;
    std::string description;
    std::vector<SeedLink> links;
};

/// One project of a stakeholder. Each is read on its own, so that one that does not fit costs
/// only itself.
struct ProposedProject {
    /// How the proposal names it, for its line among the errors: "?" when it does not.
    std::string label;
    Result<SeedProject> project = Failure{};
};

struct Stakeholder {
    std::string tag;
    std::string name;
    std::vector<ProposedProject> projects;
};

/// A proposal of the institutional seeder, as the person reviewed it. A model wrote it, so it is
/// read as the seeder writes it and with what a model gets wrong: "stakeholders" and "projects" are
/// lists of maps, of which an empty text or map is an empty one; a stakeholder is tagged by its
/// "contributor_tag", else its "id"; a project's "basal_ends" keep only links to the sixteen ends
/// by "FURTHERS" or "HINDERS", and a weight may be a number spelt as text. What does not fit is
/// said in words for the person.
struct SeedProposal {
    using Sent = OrderedMap<std::string, Json>;

    std::vector<Stakeholder> stakeholders;

    static Result<SeedProposal> read(const Json& proposal);
};

struct SeedOutcome {
    /// Leaves, each with all of its links.
    int nodes_written = 0;
    /// "name: reason" for each project of which nothing was written.
    std::vector<std::string> errors;
};

/// Writes a proposal of the institutional seeder: a Contributor for each stakeholder and a Leaf for
/// each of their projects. Committing it again adds nothing. On the organisational track, what is
/// someone else's stays as it is.
///
/// Throws `database::Error`, with nothing written, when the graph cannot be written: the proposal
/// is one transaction.
SeedOutcome commit_seed_proposal(const Editor& editor, const SeedProposal& proposal);

}  // namespace velmora::web::graph_editing
