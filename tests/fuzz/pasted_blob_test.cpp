/*
 * Feeds mutated payloads of three kinds of pasted blob to the routes of an in-process service and
 * expects an answer rather than a server error. Each test makes a genuine blob, payload_of takes
 * out its JSON as the seed, and fuzz_payloads mutates that text and seals it again before the
 * test's own callback posts it. The sealing has to follow the mutation, as a change to the blob
 * itself would be stopped at the checksum. The service lives as long as its test, so whatever one
 * input stores is still there for the next.
 */
#include <gmock/gmock.h>

#include "engine/collective/blobs.hpp"
#include "fuzz/fuzz.hpp"
#include "fuzz/in_process.hpp"
#include "kit/blobs.hpp"
#include "kit/graph/graph.hpp"
#include "support/crypto.hpp"
#include "support/text.hpp"

namespace velmora::fuzz {
namespace {

namespace collective = engine::collective;

/// What a blob carries, as the text that the mutations work on.
std::string payload_of(const std::string& blob) {
    // Keeps just the "data" member, since kit::sealed puts a new envelope around the payload
    // later. A blob that does not decode makes value() throw.
    return json::dump(Json::parse(crypto::base64url_decode(blob).value()).at("data"));
}

/// The one failure that is the model's: its ratings did not name every option read.
constexpr auto UNRATED = "The model did not rate every option. Please try again.";

/// Seals each input that is JSON, so that the checksum lets the payload through to its reader.
void fuzz_payloads(const std::vector<std::string>& seeds,
                   const std::function<kit::HttpReply(const std::string&)>& send) {
    // An unmutated seed has to get 200, or the mutations would start from something that the route
    // already refuses. A failed assertion returns from this function before run is reached.
    for (const auto& seed : seeds) {
        const auto reply = send(kit::sealed(Json::parse(seed)));
        ASSERT_EQ(reply.status, 200) << reply;
    }
    run(seeds,
        [&](const std::string& input) {
            const auto payload = json::parse(input, {.max_depth = 100, .allow_non_finite = true});
            if (!payload) return;
            const auto reply = send(kit::sealed(*payload));
            EXPECT_TRUE(reply.status < 500 || text::contains(reply.body, UNRATED)) << reply;
        },
        {.rounds_in_the_suite = ROUTE_ROUNDS});
}

TEST(Fuzz, Invites) {
    const kit::FakeClock time;
    InProcessService service;
    // The reply rates exactly the two options of the invite below, so the seed succeeds. Once a
    // mutation renames one, say Stay to Stax, the ratings no longer cover the options read, which
    // is the failure that UNRATED lets pass.
    service.model.on("", R"({"options": [
        {"name": "Stay", "impacts": [{"id": "BOUGH_CARE", "severity": "STRENGTHEN"}]},
        {"name": "Move", "impacts": [{"id": "BOUGH_CARE", "severity": "DESTROY"}]}]})");
    const auto session =
        service.open_session({{"active_db", kit::seeded_graph_file("Cleo.db").string()}});
    const auto invite = collective::encode_collective_invite(
        "Trip", {{"Stay", "Keep the flat"}, {"Move", "Take the job, 中文 😀"}}, "Where to live?");
    fuzz_payloads({payload_of(invite)}, [&](const std::string& blob) {
        return service.post("/collective/participant-assess",
                            {{"session_id", session}, {"invite", blob}});
    });
}

TEST(Fuzz, Artifacts) {
    InProcessService service;
    service.post("/project/create", {{"name", "Trip"}, {"participants", {"Ann"}}}).ok();
    // One option is filled in and the other has no impacts and a default verdict, so the mutations
    // start from full and sparse entries alike.
    const collective::Artifact artifact{
        .participant_name = "Cleo",
        .furthers = {{"Choir 🎶", {{"BOUGH_CARE", 0.5}, {"ROOT_REASON", 1.0}}}},
        .options = {{"Stay",
                     {physics::rated("BOUGH_CARE", physics::Severity::Strain)},
                     0.25,
                     physics::Verdict::Permitted},
                    {"Move", {}, 1e-05}},
        .created_at = "2025-03-07T14:05:09"};
    fuzz_payloads(
        {payload_of(collective::encode_collective_artifact(artifact))},
        [&](const std::string& blob) {
            // After a 200 the results are fetched too, and that second reply is the one judged, so
            // an artifact that is accepted but breaks the results still fails the test.
            auto reply = service.post("/project/Trip/participant/submit", {{"artifact", blob}});
            if (reply.status == 200) reply = service.get("/project/Trip/results");
            return reply;
        });
}

TEST(Fuzz, MediationCheckpoints) {
    InProcessService service;
    service.model.on("", "Say more.");
    const auto id = service
                        .post("/mediate/async/session/create", {{"stakeholder_a", "ann"},
                                                                {"stakeholder_b", "bob"},
                                                                {"contributor_tag", "ann"},
                                                                {"case_summary", "The rota"}})
                        .ok()
                        .at("session_id")
                        .get<std::string>();
    const auto path = fmt::format("/mediate/async/session/{}/", id);
    service.post(path + "turn", {{"contributor_tag", "ann"}, {"message", "Nights are long"}}).ok();
    const auto checkpoint = service.post(path + "checkpoint/export", {{"contributor_tag", "ann"}})
                                .ok()
                                .at("checkpoint")
                                .get<std::string>();
    fuzz_payloads({payload_of(checkpoint)}, [&](const std::string& blob) {
        auto reply = service.post("/mediate/async/session/checkpoint/import",
                                  {{"contributor_tag", "bob"}, {"checkpoint", blob}});
        // A refusal has no id to follow, so it is returned as it is. After an import the session
        // is opened as bob, who imported it.
        if (reply.status != 200) return reply;
        const auto imported = reply.json().at("id").get<std::string>();
        return service.get(fmt::format("/mediate/async/session/{}?contributor_tag=bob",
                                       http::percent_encode(imported)));
    });
}

}  // namespace
}  // namespace velmora::fuzz
