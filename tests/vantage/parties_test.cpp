/*
 * Checks which store a contributor's tag resolves to: their own file, a project's record of them,
 * or the organisation's graph. The test sets up one person for each outcome, then resolves tags
 * that must match nothing. Looking must not create files.
 */
#include "vantage/parties.hpp"

#include "kit/sandbox.hpp"
#include "project_store/project_driver.hpp"
#include "vantage/workplace.hpp"

namespace velmora::vantage {
namespace {

using Parties = Workplace;

TEST_F(Parties, EachResolvesToTheFirstSourceThatReallyHasTheirData) {
    const auto home = settings::data_directory();
    const kit::TemporaryFolder elsewhere;
    kit::seeded_graph_file("Ann.db");
    kit::seeded_graph_file("individual.db");
    kit::write_file(elsewhere / "Di.db", "");
    // A file that is no database must not stop the search through the other projects.
    kit::write_file(home / "projects/broken.db", "not a database");
    add_maxim("Ann", "Rest is owed", "COEXISTS");
    add_maxim("Eve", "Spend less", "COEXISTS");
    add_maxim("", "Nobody's", "COEXISTS");
    kit::add_leaf(graph, "L_GARDEN", "Keep the garden", "BOUGH_CARE", {{"contributor", "Fay"}});

    const project_store::ProjectDriver project(home / "projects/garden.db");
    const auto enrol = [&](std::string name, const std::string& db_path, std::string_view sealed) {
        graph_store::upsert_node(project, "ZeqParticipant", name,
                                 {{"name", name}, {"db_path", db_path}, {"furthers_json", sealed}});
    };
    // Ben's path resolves only if the tilde is expanded. Cy's file is missing, so the sealed text
    // is used. Di's file exists but is empty and nothing is sealed, so there is no source. Eve's
    // empty record falls through to the organisation's graph.
    enrol("Ben", "~/.zeq-kg/individual.db", "{}");
    enrol("Cy", home / "gone.db", "{}");
    enrol("Di", elsewhere / "Di.db", "");
    enrol("Eve", "", "");

    EXPECT_THAT(get_contributor_tags(graph),
                testing::ElementsAre("Ann", "Ben", "Cy", "Di", "Eve", "Fay"));
    // A tag with a slash or a NUL must not reach a file: as a C path, the last one would end at
    // "shared.db".
    const std::pair<std::string, PartySource> cases[]{
        {"Ann", PartySource::Individual},
        {"Ben", PartySource::Project},
        {"Cy", PartySource::ProjectSealed},
        {"Di", PartySource::None},
        {"Eve", PartySource::Org},
        {"Fay", PartySource::Org},
        {"shared", PartySource::None},
        {"projects/garden", PartySource::None},
        {std::string("shared.db\0", 10), PartySource::None},
    };
    for (const auto& [tag, source] : cases) {
        EXPECT_EQ(resolve_party_graph(graph, tag).source, source) << tag;
    }
    EXPECT_FALSE(std::filesystem::exists(home / "gone.db"));
}

}  // namespace
}  // namespace velmora::vantage
