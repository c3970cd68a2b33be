/*
 * Tests mediation sessions in which each party keeps a copy in their own graph and the copies meet
 * through exported checkpoints. The first tests let one service play all the parties; later ones
 * give Ann and Bob separate homes, so that nothing but a checkpoint passes between them. Two
 * tables carry most of the weight: CASES lists checkpoints that a copy must take in or refuse, and
 * WRITERS lists writes to a session filled to its limit. The rule behind both is that an import
 * may move a copy on, but may not rewrite what it holds or sign for the importer, and that
 * whatever is exported can be taken in by the other side.
 */
#include <functional>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kit/graph/graph.hpp"
#include "kit/sandbox.hpp"
#include "kit/web/service.hpp"
#include "settings/settings.hpp"
#include "support/crypto.hpp"
#include "support/environment.hpp"
#include "vantage/mediation_store.hpp"
#include "vantage/web_mediation.hpp"
#include "web/mediation/async_parties.hpp"

namespace velmora::web {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

// Compared as a whole, so a change to the service's wording has to be made here too.
constexpr auto NO_COPY = "No local copy of this session — import a checkpoint first.";

// Asks the disk and not the service, so that the question itself cannot bring a graph into being.
bool has_graph(std::string_view tag) {
    return std::filesystem::exists(settings::data_directory() / fmt::format("{}.db", tag));
}

// One service plays every party. A party is told apart by the tag alone, and its copy lies in the
// graph of that name, so import("bob", exported_by("ann")) carries the session from ann.db to
// bob.db.
struct AsyncMediation : testing::Test {
    void SetUp() override { start(); }

    // Can be called again in the middle of a test. The model belongs to the service and goes with
    // it, so its answer has to be set anew each time.
    void start() {
        service.reset();
        service.emplace();
        service->model.on(MEDIATOR, "Say more.");
    }

    void create_ann_and_bob() { id = created_by_ann(*service); }
    // Acts on the session in `id`, so the id must have been set first, by create_ann_and_bob or by
    // the test itself.
    kit::HttpReply as(std::string_view party, std::string_view what, Json body = {}) const {
        return act(*service, id, party, what, std::move(body));
    }
    kit::HttpReply state_of(std::string_view party) const { return copy_of(*service, id, party); }
    std::string exported_by(std::string_view party) const { return exported(*service, id, party); }
    kit::HttpReply import(std::string_view party, std::string_view checkpoint) const {
        return imported(*service, party, checkpoint);
    }

    // Optional so that a test can take the service down, write to the graphs directly and start it
    // again.
    std::optional<kit::Service> service;
    std::string id;
};

// Follows one session from its creation by Ann to Bob and back, with the refusals on the way: a
// creator who is not stakeholder_a, a party without a copy, someone who is no party, and a
// checkpoint that has been overtaken.
TEST_F(AsyncMediation, TwoInstallationsHandTheSessionBackAndForth) {
    EXPECT_EQ(
        service
            ->post("/mediate/async/session/create",
                   {{"stakeholder_a", "ann"}, {"stakeholder_b", "bob"}, {"contributor_tag", "bob"}})
            .detail(),
        "Async sessions must be created by stakeholder_a.");
    const auto created = service
                             ->post("/mediate/async/session/create", {{"stakeholder_a", "ann"},
                                                                      {"stakeholder_b", "bob"},
                                                                      {"contributor_tag", "ann"},
                                                                      {"case_summary", "The rota"}})
                             .ok();
    EXPECT_EQ(created.at("phase"), "INTAKE");
    id = created.at("session_id").get<std::string>();
    EXPECT_EQ(state_of("ann").ok().at("participants"), Json::parse(R"(["ann", "bob"])"));

    // Asking after a copy that bob does not have leaves him no graph.
    EXPECT_EQ(state_of("bob").detail(), NO_COPY);
    // A turn without a copy is answered with status 200 and the phase ERROR, whereas the state and
    // the export come back with a refusal's detail. Callers cannot go by the status alone.
    EXPECT_EQ(as("bob", "turn", {{"message", "Hi"}}).ok().at("phase"), "ERROR");
    EXPECT_EQ(as("bob", "checkpoint/export").detail(), "Session not found.");
    EXPECT_FALSE(has_graph("bob"));

    // The reply to an import is the state of the copy taken in, and it equals the sender's, so
    // nothing was lost or added on the way.
    EXPECT_EQ(import("bob", exported_by("ann")).ok(), state_of("ann").ok());
    EXPECT_EQ(as("bob", "turn", {{"message", "Nights are long"}}).ok().at("response"), "Say more.");
    // There is no maxim yet, so there is nothing to ratify, and the flag checked on the next line
    // must have stayed false.
    EXPECT_EQ(as("bob", "ratify").detail(), vantage::NO_MAXIM_TO_RATIFY);
    EXPECT_EQ(state_of("bob").ok().at("ratifications").at("bob"), false);
    EXPECT_EQ(as("bob", "set-maxim", {{"maxim", "Share"}}).ok().at("ok"), true);
    // cy is not in the session. The refusal is an "ok" of false within a good reply, not an error
    // status.
    EXPECT_EQ(as("cy", "set-maxim", {{"maxim", "Mine"}}).ok().at("ok"), false);
    EXPECT_EQ(import("ann", exported_by("bob")).ok(), state_of("bob").ok());
    const auto ann = state_of("ann").ok();
    EXPECT_EQ(ann.at("agreed_maxim"), "Share");
    // Bob's turn was on his own copy; that the mediator's answer is the last line of Ann's shows
    // that the history came along with the maxim.
    EXPECT_EQ(ann.at("dialogue_history").back().at("content"), "Say more.");

    // A checkpoint that left this copy never takes the copy back once it has gone on.
    const auto older = exported_by("ann");
    // Moves the copy past the checkpoint just exported. Without this step the two would be the
    // same, and the import would have nothing to set back.
    as("ann", "set-maxim", {{"maxim", "Share fairly"}}).ok();
    EXPECT_EQ(import("ann", older).status, 409);
    EXPECT_EQ(state_of("ann").ok().at("agreed_maxim"), "Share fairly");
}

// Covers a clash of two sessions with one id, a checkpoint cut short, one altered after it was
// made, and one brought by somebody who is not a party.
TEST_F(AsyncMediation, ACheckpointMustBeWholeAndOfThisSession) {
    // Two installations that made different sessions in the same second.
    service.reset();
    {
        // Both sessions are made at the same faked second and end up with the same id. That is why
        // the id of the second is not kept and the one of the first also finds Bob's copy below.
        const kit::FakeClock same_second;
        id = vantage::create_web_mediation_session(kit::seeded_graph("ann.db"), "ann", "bob");
        vantage::create_web_mediation_session(kit::seeded_graph("bob.db"), "bob", "dan");
    }
    start();
    const auto checkpoint = exported_by("ann");
    // The id fits a session that Bob has, but that one is with dan. Taking the checkpoint in would
    // overwrite another session, so it is refused and dan must still be there.
    EXPECT_EQ(import("bob", checkpoint).status, 409);
    EXPECT_EQ(state_of("bob").ok().at("stakeholder_b"), "dan");

    // The first 40 characters are not a whole envelope, so it fails while being read, before any
    // checksum can be compared.
    EXPECT_THAT(import("cy", checkpoint.substr(0, 40)).detail().get<std::string>(),
                StartsWith("malformed checkpoint: "));
    // Changes the content and leaves the checksum as it was. The edited() used in other tests is
    // for checkpoints that have to get past this point.
    auto envelope = Json::parse(crypto::base64url_decode(checkpoint).value());
    envelope["data"]["node"]["agreed_maxim"] = "Forged";
    EXPECT_EQ(import("cy", crypto::base64url_encode(json::dump(envelope))).detail(),
              "checksum mismatch — checkpoint is corrupted or was edited");
    // Only a party of the session takes it up, and nobody else's graph is made for it.
    EXPECT_EQ(import("cy", checkpoint).detail(), "You were not invited to this session.");
    EXPECT_FALSE(has_graph("cy"));
}

/// A checkpoint proves nothing of who made it: it may move the session on, but never back, and
/// never sign for the party who imports it.
TEST_F(AsyncMediation, ACheckpointSpeaksOnlyForTheOtherParty) {
    create_ann_and_bob();
    import("bob", exported_by("ann")).ok();
    // Bob's copy now has more history than the checkpoint that Ann can still export, so her next
    // export is older than what he holds.
    as("bob", "turn", {{"message", "Nights are long"}}).ok();
    const auto history = state_of("bob").ok().at("dialogue_history");
    EXPECT_EQ(import("bob", exported_by("ann")).status, 409);
    // The status alone would not show it if lines had been dropped before the refusal.
    EXPECT_EQ(state_of("bob").ok().at("dialogue_history"), history);

    const auto own = exported_by("bob");
    // Starts from Bob's own current export, so the flags are the only difference from his copy.
    // Structured columns are text with "JSON:" in front, and the same flags go into both columns.
    const auto signed_by = [&](std::string_view flags) {
        return edited(own, [&](Json& node) {
            node["ratifications"] = node["phase_confirmations"] = fmt::format("JSON:{}", flags);
        });
    };
    // Bob has signed nothing on his own copy, so a true against his name is refused, even with
    // Ann's beside it. The next import differs in that one flag and is taken in.
    EXPECT_EQ(import("bob", signed_by(R"({"ann": true, "bob": true})")).status, 409);
    const auto imported = import("bob", signed_by(R"({"ann": true, "bob": false})")).ok();
    EXPECT_EQ(imported.at("ratifications"), Json({{"ann", true}, {"bob", false}}));
    EXPECT_EQ(imported.at("phase_confirmations"), Json({{"ann", true}, {"bob", false}}));

    // 5 << 20 is 5,242,880 characters, above the 4 MB that a checkpoint may have, so the size is
    // refused with 413 before the content matters.
    EXPECT_EQ(import("bob", std::string(5 << 20, 'A')).status, 413);
}

/// A party who has no copy yet has confirmed and ratified nothing, so a first import starts at the
/// intake, between the session's two parties.
TEST_F(AsyncMediation, AFirstImportTakesASessionOnlyAtItsIntake) {
    create_ann_and_bob();
    const auto checkpoint = exported_by("ann");
    // Three things that a first import cannot check against a copy: a list of parties without Bob,
    // a phase past the intake, and a session already concluded.
    const std::vector<std::function<void(Json&)>> claims{
        [](Json& node) { node["participants"] = R"(JSON:["ann"])"; },
        [](Json& node) { node["phase"] = "OPENING"; },
        [](Json& node) {
            node["phase"] = "COMPLETE";
            node["status"] = "RATIFIED";
            node["ci_verdict"] = "COHERENT";
        },
    };
    for (const auto& claim : claims) {
        EXPECT_EQ(import("bob", edited(checkpoint, claim)).status, 409);
        // The refusal must come before a graph is made for Bob, or a bad checkpoint would leave an
        // empty one behind.
        EXPECT_FALSE(has_graph("bob"));
    }
    // The same checkpoint without an edit goes through, so the refusals above were due to the
    // edits.
    EXPECT_EQ(import("bob", checkpoint).ok().at("phase"), "INTAKE");
}

// A tag becomes a file name, so it may not be empty, lead out of the folder or name a graph that
// is kept for something else.
TEST_F(AsyncMediation, ATagNamesOnlyAPartysOwnGraph) {
    const auto& configured = settings::current();
    // Taken from the settings, so the test follows whatever the organisation's graph is called.
    const auto org = std::filesystem::path(configured.kuzu_db_org).stem().string();
    // The length is given for "a\0b" because the constructor would otherwise stop at the NUL and
    // test a plain "a".
    for (const auto& tag :
         {std::string(""), std::string("../ann"), std::string("a\\b"), std::string("a\0b", 3), org,
          std::string("sandbox"), std::string("demo_session_1")}) {
        const auto created = service->post(
            "/mediate/async/session/create",
            {{"stakeholder_a", tag}, {"stakeholder_b", "bob"}, {"contributor_tag", tag}});
        EXPECT_EQ(created.status, 400) << tag;
    }
    EXPECT_FALSE(has_graph("sandbox"));

    // Blanks around a tag name the party's one graph, not another.
    for (const auto* tag : {" ann", "ann "}) {
        service
            ->post("/mediate/async/session/create",
                   {{"stakeholder_a", tag}, {"stakeholder_b", "bob"}, {"contributor_tag", tag}})
            .ok();
        // A graph under the untrimmed tag would be a second file, " ann.db", beside ann.db, and
        // the party's sessions would be split between the two.
        EXPECT_FALSE(has_graph(tag));
    }
    EXPECT_TRUE(has_graph("ann"));
}

/// One party's installation: a home, a service and a graph of its own.
struct Installation {
    // The home folder is named after the party, so the two installations have different data
    // directories and a session can cross by a checkpoint alone.
    explicit Installation(std::string tag)
        : party(std::move(tag)),
          service("OPERATOR_MODE = true", {{"HOME", (environment::home() / party).string()}}) {
        // Two answers are needed, since an objection asks the model with a prompt of its own,
        // apart from the mediator's.
        service.model.on(MEDIATOR, "Say more.").on("public objection", "It is on the record.");
    }

    kit::HttpReply act(std::string_view id, std::string_view what, Json body = {}) const {
        // Qualified with web:: because the member of the same name hides the free function.
        return web::act(service, id, party, what, std::move(body));
    }
    Json copy(std::string_view id) const { return copy_of(service, id, party).ok(); }
    std::string exported(std::string_view id) const { return web::exported(service, id, party); }
    kit::HttpReply import(std::string_view checkpoint) const {
        return imported(service, party, checkpoint);
    }

    // Must stay declared before the service: members are initialised in the order of declaration,
    // and the service's home is built from the party's name.
    std::string party;
    kit::Service service;
};

// Holds references only, so it must not outlive the installations or the id. It is made for a
// single call in the test.
struct Hand {
    const Installation& sender;
    const Installation& receiver;
    const std::string& id;

    std::string checkpoint() const { return sender.exported(id); }
};

// One row of the table below, and a row names just what differs from the defaults. Those describe
// a checkpoint that is taken in and leaves the session at RATIFICATION with "M1" and nobody's
// ratification.
struct Case {
    const char* name;
    /// The checkpoint that the sender hands over, made on the sender's installation.
    std::function<std::string(const Hand&)> checkpoint;
    // For any status but 200 the fields about the resulting copy are not looked at; the copy must
    // then be what it was before.
    int status = 200;
    /// Whether the sender takes it back into their own copy, rather than the receiver.
    bool back_to_sender = false;
    /// What the copy that took the checkpoint in then holds.
    std::string phase = "RATIFICATION";
    // The wording, the names whose ratification is true, and the number of history lines by which
    // the import lengthened the copy.
    std::string maxim = "M1";
    std::set<std::string> signers;
    std::size_t history_added = 0;
};

/// The sender's checkpoint once they have done `what`.
std::function<std::string(const Hand&)> after_sender(std::string what, Json body) {
    // Captures by value, because the function is stored in the table of cases long after the
    // arguments are gone. The act has to succeed, or the case would test an unchanged checkpoint.
    return [=](const Hand& hand) {
        hand.sender.act(hand.id, what, body).ok();
        return hand.checkpoint();
    };
}

/// The sender's checkpoint with the column set to what `value` gives.
std::function<std::string(const Hand&)> column_set(std::string column,
                                                   std::function<std::string(const Hand&)> value) {
    // The value goes in as it is, with no check of its form, so a case can give text that is no
    // valid JSON.
    return [=](const Hand& hand) {
        return edited(hand.checkpoint(), [&](Json& node) { node[column] = value(hand); });
    };
}

/// A genuine newer checkpoint of the sender's, with a party's line added in the name that
/// `speaker` gives.
std::function<std::string(const Hand&)> newer_with_line_by(
    std::function<std::string(const Hand&)> speaker) {
    return [=](const Hand& hand) {
        // The turn is really made first, so the checkpoint is ahead of the receiver's copy and
        // would be taken in but for the added line. A refusal is thus due to the speaker's name.
        return edited(after_sender("turn", {{"message", "Fences cost money"}})(hand),
                      [&](Json& node) {
                          // The column is text, so it is read into a list, extended and written
                          // back in the same form.
                          auto history = items_of(node["dialogue_history"]);
                          history.push_back({{"role", "party"},
                                             {"contributor", speaker(hand)},
                                             {"content", "I agree to pay for the whole fence."},
                                             {"phase", "RATIFICATION"},
                                             {"timestamp", 1}});
                          node["dialogue_history"] = json_column(history);
                      });
    };
}

/// The party's name drawn alike with a Cyrillic letter.
std::string in_cyrillic(const Installation& party) {
    // One letter is exchanged: the o in "bob" for U+043E, the first a in "ann" for U+0430. The
    // names look the same and compare as different.
    return party.party == "bob" ? "b\u043eb" : "\u0430nn";
}

std::string capitalised(const Installation& party) {
    auto name = party.party;
    // The cast to unsigned char is needed because toupper is undefined for a negative char.
    name.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(name.front())));
    return name;
}

// All rows start from the same point: both copies at RATIFICATION with "M1", which Bob has
// ratified and Ann has not. Roughly, 400 stands for a column that is not in the proper form, and
// 409 for a well-formed claim that the local copy does not bear out. Rows that are taken in stand
// among them, so that refusing everything would fail as well.
const Case CASES[] = {
    {.name = "a newer maxim from the other party",
     .checkpoint = after_sender("set-maxim", {{"maxim", "M2 newer wording"}}),
     .maxim = "M2 newer wording"},
    {.name = "more history from the other party",
     .checkpoint = after_sender("turn", {{"message", "Fences cost money"}}),
     .signers = {"bob"},
     .history_added = 2},
    {.name = "a conclusion of a text that the receiver ratified",
     .checkpoint =
         [](const Hand& hand) {
             // The receiver ratifies first and the sender takes that in, so the receiver's own
             // copy already bears out their flag when the conclusion comes back. That is what sets
             // this case apart from a conclusion nobody reached.
             hand.receiver.act(hand.id, "ratify").ok();
             hand.sender.import(hand.receiver.exported(hand.id)).ok();
             EXPECT_EQ(hand.sender.act(hand.id, "ratify").ok().at("all_ratified"), true);
             return hand.checkpoint();
         },
     .phase = "COMPLETE",
     .signers = {"ann", "bob"},
     .history_added = 1},
    {.name = "a changed maxim whose flags were cut out",
     .checkpoint =
         [](const Hand& hand) {
             // Taken in, but with no signers expected. Leaving the flags out must not let Bob's
             // ratification of "M1" stand under the new wording.
             return edited(hand.checkpoint(), [](Json& node) {
                 node["agreed_maxim"] = node["current_candidate"] = "M2: B pays for the new fence";
                 node.erase("ratifications");
                 node.erase("phase_confirmations");
             });
         },
     .maxim = "M2: B pays for the new fence"},
    {.name = "a look-alike of a party",
     .checkpoint =
         [](const Hand& hand) {
             // "bob " with a blank at the end is not the party bob. It is put in both columns, so
             // they agree with each other and the name itself has to be refused.
             return edited(hand.checkpoint(), [](Json& node) {
                 node["participants"] = json_column({"ann", "bob "});
                 node["ratifications"] = json_column({{"ann", false}, {"bob ", true}});
             });
         },
     .status = 400},
    {.name = "the parties and sign-offs as they are written",
     .checkpoint =
         [](const Hand& hand) {
             // The counterpart of the refused rows around it: written in the same way but with the
             // right names and a real true, it is taken in. So the editing as such is no ground
             // for refusal.
             return edited(hand.checkpoint(), [&](Json& node) {
                 node["participants"] = json_column({"ann", "bob"});
                 node["phase_confirmations"] = json_column({{hand.sender.party, true}});
             });
         },
     .signers = {"bob"}},
    {.name = "a confirmation as a number",
     .checkpoint = column_set("phase_confirmations",
                              [](const Hand& hand) {
                                  // Sign-offs have to be true or false; a 1 is not read as true.
                                  return json_column({{hand.sender.party, 1}});
                              }),
     .status = 400},
    {.name = "a confirmation in words",
     .checkpoint = column_set("phase_confirmations",
                              [](const Hand& hand) {
                                  return json_column({{hand.sender.party, "true"}});
                              }),
     .status = 400},
    {.name = "a ratification as a number beside a real one",
     .checkpoint = column_set("ratifications",
                              [](const Hand&) {
                                  // One good flag does not carry the other: Bob's is genuine, but
                                  // the number beside it spoils the column.
                                  return json_column({{"ann", 1}, {"bob", true}});
                              }),
     .status = 400},
    {.name = "ratifications cut short",
     .checkpoint =
         column_set("ratifications", [](const Hand&) { return std::string(R"(JSON:{"bob": tr)"); }),
     .status = 400},
    {.name = "no transport",
     .checkpoint = column_set("transport_mode", [](const Hand&) { return std::string(); }),
     .status = 400},
    {.name = "an objection from the other party",
     .checkpoint = after_sender("objection", {{"objection", "Not only fences"}}),
     .signers = {"bob"},
     .history_added = 2},
    {.name = "a line by the receiver's name in Cyrillic",
     .checkpoint = newer_with_line_by([](const Hand& hand) { return in_cyrillic(hand.receiver); }),
     .status = 409},
    {.name = "a line by the receiver's name and a zero-width space",
     .checkpoint =
         newer_with_line_by([](const Hand& hand) { return hand.receiver.party + "\u200b"; }),
     .status = 409},
    {.name = "a line by the sender's name in capitals",
     .checkpoint = newer_with_line_by([](const Hand& hand) { return capitalised(hand.sender); }),
     .status = 409},
    {.name = "an objection by the sender's name in Cyrillic",
     .checkpoint =
         [](const Hand& hand) {
             // The name is neither the sender's nor the receiver's, though it looks like the
             // sender's on the screen, so the objection belongs to no party.
             return edited(hand.checkpoint(), [&](Json& node) {
                 auto objections = items_of(node["intake_objections"]);
                 objections.push_back({{"contributor", in_cyrillic(hand.sender)},
                                       {"objection", "Only fences"},
                                       {"timestamp", 1}});
                 node["intake_objections"] = json_column(objections);
             });
         },
     .status = 409},
    {.name = "one party only",
     .checkpoint =
         [](const Hand& hand) {
             // The list names a real party but drops the receiver, which would leave a session
             // that they are not in.
             return edited(hand.checkpoint(), [&](Json& node) {
                 node["participants"] = json_column({hand.sender.party});
             });
         },
     .status = 409},
    {.name = "a conclusion nobody reached",
     .checkpoint =
         [](const Hand& hand) {
             // Sets the outcome without the ratifications that lead to it, and on a wording that
             // the receiver has not seen.
             return edited(hand.checkpoint(), [](Json& node) {
                 node["agreed_maxim"] = "M3 never seen";
                 node["phase"] = "COMPLETE";
                 node["status"] = "RATIFIED";
                 node["ci_verdict"] = "COHERENT";
             });
         },
     .status = 409},
    {.name = "a phase nobody confirmed",
     .checkpoint =
         [](const Hand& hand) {
             // A phase needs the parties' confirmations, and none is given here.
             return edited(hand.checkpoint(), [](Json& node) { node["phase"] = "ABANDONED"; });
         },
     .status = 409},
    {.name = "an older export after a set-maxim",
     .checkpoint =
         [](const Hand& hand) {
             // The export is taken before the act and returned after it, so it is one step behind
             // the sender's own copy when it comes back there.
             auto older = hand.checkpoint();
             hand.sender.act(hand.id, "set-maxim", {{"maxim", "R2 newer wording"}}).ok();
             return older;
         },
     .status = 409,
     .back_to_sender = true},
    {.name = "an altered history",
     .checkpoint =
         [](const Hand& hand) {
             // The 5 skips the "JSON:" before the list. The line changed is one that both copies
             // hold, so the number of lines stays the same and just the content gives it away.
             return edited(hand.checkpoint(), [](Json& node) {
                 auto history = Json::parse(node["dialogue_history"].get<std::string>().substr(5));
                 history[1]["content"] = "Phase advanced: nowhere";
                 node["dialogue_history"] = json_column(history);
             });
         },
     .status = 409},
    {.name = "an objection taken off the record",
     .checkpoint =
         [](const Hand& hand) {
             // The receiver takes the genuine checkpoint in first, so the objection is on their
             // copy. The edited one then differs from that copy in nothing but the empty list.
             hand.sender.act(hand.id, "objection", {{"objection", "Not only fences"}}).ok();
             const auto checkpoint = hand.checkpoint();
             hand.receiver.import(checkpoint).ok();
             return edited(checkpoint, [](Json& node) {
                 node["intake_objections"] = json_column(Json::array());
             });
         },
     .status = 409},
    {.name = "a history line in the receiver's name",
     .checkpoint =
         [](const Hand& hand) {
             // Here the speaker is written exactly as the receiver's tag, so it is not the
             // spelling that is refused but that the sender brings words the receiver's own copy
             // does not have.
             return edited(hand.checkpoint(), [&](Json& node) {
                 auto history = Json::parse(node["dialogue_history"].get<std::string>().substr(5));
                 history.push_back({{"role", "user"},
                                    {"contributor", hand.receiver.party},
                                    {"content", fmt::format("I, {}, agree to pay for the whole "
                                                            "fence.",
                                                            hand.receiver.party)}});
                 node["dialogue_history"] = json_column(history);
             });
         },
     .status = 409},
    {.name = "an objection in the receiver's name",
     .checkpoint =
         [](const Hand& hand) {
             // Objections are kept apart from the history, so the same rule needs a case of its
             // own for them.
             return edited(hand.checkpoint(), [&](Json& node) {
                 node["intake_objections"] = json_column({{{"contributor", hand.receiver.party},
                                                           {"objection", "I withdraw all my "
                                                                         "objections."},
                                                           {"timestamp", 1}}});
             });
         },
     .status = 409},
    {.name = "a confirmation in the receiver's name",
     .checkpoint =
         [](const Hand& hand) {
             // The flag is well formed and the name is a party's, so this is refused for whose it
             // is: the receiver gives their confirmation on their own installation.
             return edited(hand.checkpoint(), [&](Json& node) {
                 node["phase_confirmations"] = json_column({{hand.receiver.party, true}});
             });
         },
     .status = 409},
    {.name = "a ratification in the receiver's name of a text that they never ratified",
     .checkpoint =
         [](const Hand& hand) {
             // The sender really ratifies the new wording, and the edit adds the receiver's flag
             // to it. Bob's earlier ratification was of "M1" and does not cover "M2 newer
             // wording".
             hand.sender.act(hand.id, "set-maxim", {{"maxim", "M2 newer wording"}}).ok();
             hand.sender.act(hand.id, "ratify").ok();
             return edited(hand.checkpoint(), [&](Json& node) {
                 node["ratifications"] = json_column({{"ann", true}, {"bob", true}});
             });
         },
     .status = 409},
    {.name = "a shortened history",
     .checkpoint =
         [](const Hand& hand) {
             // Drops the last line, so the history is a true beginning of the receiver's own but
             // shorter, and taking it in would set the copy back.
             return edited(hand.checkpoint(), [](Json& node) {
                 auto history = Json::parse(node["dialogue_history"].get<std::string>().substr(5));
                 history.erase(history.end() - 1);
                 node["dialogue_history"] = json_column(history);
             });
         },
     .status = 409},
};

// GoogleTest finds this by the argument's type and prints the name with a failed test, where it
// would otherwise show the bytes of the struct.
void PrintTo(const Case& given, std::ostream* out) {
    *out << given.name;
}

/// Ann's installation and Bob's, which hand one session back and forth until both copies stand
/// at the ratification of "M1", which Bob has accepted.
struct AsyncMediationAcrossInstallations : testing::Test {
    AsyncMediationAcrossInstallations() {
        id = created_by_ann(ann.service);
        const Installation* holder = &ann;
        const Installation* other = &bob;
        // In each move the holder confirms and hands over, and the other confirms too, which
        // advances the phase. The other then has the newest copy, so the roles are swapped. Ann
        // leads moves 0, 2 and 4 and Bob leads 1 and 3; five moves go from INTAKE to RATIFICATION.
        for (int move = 0; move < 5; ++move) {
            holder->act(id, "phase-confirm").ok();
            other->import(holder->exported(id)).ok();
            EXPECT_EQ(other->act(id, "phase-confirm").ok().at("advanced"), true);
            std::swap(holder, other);
        }
        // It has to be Bob who goes on, since he made the last confirmation and Ann's copy is one
        // step behind. The wording comes before the ratification because setting it withdraws
        // flags given on another.
        bob.act(id, "set-maxim", {{"maxim", "M1"}}).ok();
        bob.act(id, "ratify").ok();
        // Makes the copies alike, so a case may start from either side.
        ann.import(bob.exported(id)).ok();
    }

    Installation ann{"ann"};
    Installation bob{"bob"};
    std::string id;
};

/// Each case, sent from Ann's installation and from Bob's.
struct AsyncMediationCheckpoints : AsyncMediationAcrossInstallations,
                                   testing::WithParamInterface<std::tuple<Case, bool>> {};

// Gives the names whose flag is true, so {"ann": false, "bob": true} comes out as just bob, the
// same as if Ann were not listed.
std::set<std::string> signers_of(const Json& copy) {
    std::set<std::string> signers;
    for (const auto& [party, signed_off] : copy.at("ratifications").items()) {
        if (signed_off.get<bool>()) signers.insert(party);
    }
    return signers;
}

// Runs one row of CASES in one direction. On a refusal the importer's copy must be unchanged and a
// reason given; otherwise the copy is compared with what the row expects.
TEST_P(AsyncMediationCheckpoints, TakeInOnlyWhatTheLocalCopySupports) {
    const auto& [given, from_ann] = GetParam();
    const auto& sender = from_ann ? ann : bob;
    const auto& receiver = from_ann ? bob : ann;
    // The importer is the receiver except in rows where the sender takes an older export back into
    // their own copy.
    const auto& importer = given.back_to_sender ? sender : receiver;
    const auto checkpoint = given.checkpoint({sender, receiver, id});
    // Read after the checkpoint was made, because making it may act on both installations. The
    // later comparisons thus show what the import alone did.
    const auto before = importer.copy(id);
    const auto reply = importer.import(checkpoint);
    // Stops at a wrong status, as the checks below depend on which of the two outcomes it was.
    ASSERT_EQ(reply.status, given.status) << reply;
    const auto after = importer.copy(id);
    if (given.status != 200) {
        // The whole state is compared, so a refused import that had changed some of the copy would
        // be noticed.
        EXPECT_EQ(after, before);
        EXPECT_FALSE(json::plain(reply.detail()).empty());
        return;
    }
    EXPECT_EQ(after.at("agreed_maxim"), given.maxim);
    EXPECT_EQ(after.at("participants"), Json({"ann", "bob"}));
    EXPECT_EQ(signers_of(after), given.signers);
    for (const auto& [party, flag] : after.at("ratifications").items()) {
        // signers_of leaves out flags that are false, so a foreign name with a false flag would
        // slip past the check above.
        EXPECT_TRUE(party == "ann" || party == "bob") << party;
    }
    EXPECT_EQ(after.at("phase"), given.phase);
    EXPECT_EQ(after.at("dialogue_history").size(),
              before.at("dialogue_history").size() + given.history_added);
}

// GoogleTest accepts letters, digits and underscores in a test's name, so the rest is dropped: "no
// transport" sent by Ann becomes notransport_FromAnn. Two rows whose names differ just in blanks
// or punctuation would clash.
std::string case_name(const testing::TestParamInfo<std::tuple<Case, bool>>& info) {
    std::string name = std::get<0>(info.param).name;
    std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
    return name + (std::get<1>(info.param) ? "_FromAnn" : "_FromBob");
}

// Combine pairs all the rows with both values of the flag, so a new row is tested from Ann's side
// and from Bob's without more ado. It must therefore hold in both directions.
INSTANTIATE_TEST_SUITE_P(, AsyncMediationCheckpoints,
                         testing::Combine(testing::ValuesIn(CASES), testing::Bool()), case_name);

/// An agreement is of the wording that both pressed "ratify" for, on either installation.
TEST_F(AsyncMediationAcrossInstallations, AgreeOnlyOnTheTextThatBothRatified) {
    // Bob has already ratified "M1". The new wording withdraws that, so he has to ratify again
    // once he has taken it in.
    ann.act(id, "set-maxim", {{"maxim", "M2 newer wording"}}).ok();
    bob.import(ann.exported(id)).ok();
    // Not all have ratified: Ann set the wording, but setting it is not ratifying it.
    EXPECT_EQ(bob.act(id, "ratify").ok().at("all_ratified"), false);
    ann.import(bob.exported(id)).ok();
    const auto agreed = ann.act(id, "ratify").ok();
    EXPECT_EQ(agreed.at("all_ratified"), true);
    EXPECT_EQ(agreed.at("agreed_maxim"), "M2 newer wording");
    // Ann's ratification completed the session on her copy alone, and Bob learns of it by this
    // checkpoint.
    bob.import(ann.exported(id)).ok();
    for (const auto* party : {&ann, &bob}) {
        const auto copy = party->copy(id);
        EXPECT_EQ(copy.at("phase"), "COMPLETE") << party->party;
        EXPECT_EQ(signers_of(copy), (std::set<std::string>{"ann", "bob"})) << party->party;
    }
}

/// However long a session grows, what one installation exports the other takes in.
TEST_F(AsyncMediationAcrossInstallations, GrowNoLargerThanACheckpointCarries) {
    // 500 << 10 is 512,000 bytes. Twelve of them come to 6,144,000, more than the 4 MB of a
    // checkpoint even before it is encoded, so the loop must meet a refusal if the limit is kept.
    const std::string objection(500 << 10, 'x');
    std::optional<kit::HttpReply> refused;
    std::size_t lodged = 0;
    // The counter also goes up after the act that was refused, which is why it is taken down by
    // one below. If the sixth is refused, the loop ends with 6 and 5 were lodged.
    for (; lodged < 12 && !refused; ++lodged) {
        auto reply = ann.act(id, "objection", {{"objection", objection}});
        if (reply.status != 200) refused = std::move(reply);
    }
    ASSERT_TRUE(refused) << "twelve objections of 500 KB were all taken";
    --lodged;
    EXPECT_EQ(refused->status, 409);
    EXPECT_THAT(json::plain(refused->detail()), HasSubstr("(4 MB)"));
    // The refused objection must not be on the copy, not even in part.
    EXPECT_EQ(ann.copy(id).at("intake_objections").size(), lodged);

    const auto checkpoint = ann.exported(id);
    EXPECT_LE(checkpoint.size(), std::size_t{4} << 20);
    // The point of refusing the act: the session as it stands still fits into a checkpoint, and
    // the other installation takes it in with all its objections.
    bob.import(checkpoint).ok();
    EXPECT_EQ(bob.copy(id).at("intake_objections").size(), lodged);
}

/// A write to a session that is filled to the most that an act may leave it, and what it is sent.
struct Growth {
    // Also the source of the test's name, so it must be unique among the rows once blanks and
    // punctuation are gone.
    const char* name;
    // Gets the fixture and sends one request through it. Its reply is judged by the status alone,
    // 200 or 409 according to the flag below.
    std::function<kit::HttpReply(const AsyncMediation&)> write;
    /// Whether it concludes the session, which it does however full the other party has made it;
    /// any other write that would take the session further is refused.
    bool concludes = false;
    /// Who writes: Ann on her own copy, or Bob on his, taken in from Ann first.
    std::string writer = "ann";
    /// What the session holds before it is filled.
    std::function<void(vantage::MediationSession&)> beforehand = [](auto&) {};
    /// How far below that most the session is left.
    std::size_t left_free = 0;
    /// What the mediator says to a turn.
    std::string reply = "Say more.";
};

void PrintTo(const Growth& given, std::ostream* out) {
    *out << given.name;
}

/// The checkpoint that Ann exported, with its session changed.
std::string own_checkpoint_edited(const AsyncMediation& test,
                                  const std::function<void(Json&)>& edit) {
    // Exported at the moment of the write, when the session has been filled, so the edit applies
    // to a checkpoint of full size.
    return edited(test.exported_by("ann"), edit);
}

std::function<kit::HttpReply(const AsyncMediation&)> sends(std::string party, std::string what,
                                                           Json body = {}) {
    // Captures by value, since the rows outlive the arguments, and passes on a copy of the body at
    // each call.
    return [=](const AsyncMediation& test) { return test.as(party, what, body); };
}

void signed_by_ann(vantage::MediationSession& session) {
    // With Ann's flag set and Bob's not, one ratification by Bob completes the session, while one
    // by Ann changes nothing about who has signed.
    session.ratifications.set({{"ann", true}, {"bob", false}});
}

// The rows fall into two kinds. Confirmations and a first ratification lead to the end of the
// session and go through when it is full. Objections, turns, a new wording, the intake, a growing
// import and a ratification given twice are refused. Bob's writes appear too, because it was Ann
// who filled the session he took in.
const Growth WRITERS[] = {
    {"an objection", sends("ann", "objection", {{"objection", "Not only fences"}})},
    {"a turn", sends("ann", "turn", {{"message", "Nights are long"}})},
    {.name = "a turn that leaves too little room for the longest reply",
     .write = sends("ann", "turn", {{"message", "Nights are long"}}),
     .left_free = 8 << 10,
     .reply = std::string(12 << 10, 'z')},
    {"a maxim", sends("ann", "set-maxim", {{"maxim", "Share the fence"}})},
    {"the intake", sends("ann", "intake")},
    {"a checkpoint that grows the copy by what it leaves out",
     [](const AsyncMediation& test) {
         // The case summary is what fill() padded, so without it the checkpoint is small, even
         // with a line of 300 << 10, or 307,200, bytes. It is the copy that would grow, if it kept
         // its own summary and took the line as well.
         return test.import("ann", own_checkpoint_edited(test, [](Json& node) {
                                node.erase("case_summary");
                                node["dialogue_history"] =
                                    json_column({{{"role", "party"},
                                                  {"contributor", "bob"},
                                                  {"content", std::string(300 << 10, 'y')}}});
                            }));
     }},
    {.name = "a ratification given again",
     .write = sends("ann", "ratify"),
     .beforehand = signed_by_ann},
    {.name = "a phase confirmation", .write = sends("ann", "phase-confirm"), .concludes = true},
    {.name = "the other party's phase confirmation, which moves the session on",
     .write = sends("bob", "phase-confirm"),
     .concludes = true,
     .writer = "bob",
     .beforehand =
         [](auto& session) {
             // Ann's confirmation is there already, so Bob's is the second and advances the phase,
             // which writes more than a lone flag does.
             session.phase_confirmations.set({{"ann", true}});
         }},
    {.name = "a ratification", .write = sends("ann", "ratify"), .concludes = true},
    {.name = "the other party's objection",
     .write = sends("bob", "objection", {{"objection", "Not only fences"}}),
     .writer = "bob"},
    {.name = "the other party's phase confirmation",
     .write = sends("bob", "phase-confirm"),
     .concludes = true,
     .writer = "bob"},
    {.name = "the other party's ratification, which completes the session",
     .write = sends("bob", "ratify"),
     .concludes = true,
     .writer = "bob",
     .beforehand = signed_by_ann},
};

/// Ann's copy of a session with Bob at its intake, with the wording "M1", grown by its case
/// summary to the most that an act may leave it, or as far below that as the case says.
struct AsyncMediationAtItsLimit : AsyncMediation, testing::WithParamInterface<Growth> {
    // Takes the place of the base's SetUp, which would start the service at once. The session is
    // first written straight into ann.db, and the service is started on the result.
    void SetUp() override {
        service.reset();
        {
            // Held in a scope of its own, so that this handle on the graph is gone before the
            // service opens the same file.
            const auto graph = kit::seeded_graph("ann.db");
            id = vantage::create_web_mediation_session(graph, "ann", "bob");
            // Brings the session to a state in which all the acts of the table are possible: open,
            // at its intake, with both parties and a wording to ratify. The ratify rows would
            // otherwise be refused for want of a maxim and not of room.
            vantage::med_save(graph, id, [](vantage::MediationSession& session) {
                session.phase.set(vantage::MediationPhase::Intake);
                session.status.set(vantage::MediationStatus::Open);
                session.participants.set({"ann", "bob"});
                session.transport_mode = vantage::HANDED_OVER;
                session.agreed_maxim = session.current_candidate = "M1";
            }).value();
            // Once the wording stands, which withdraws the flags given on another.
            vantage::med_save(graph, id, GetParam().beforehand).value();
            // Comes last, because the saves before it change the size that is being filled up.
            fill(graph);
        }
        start();
        // Set after start(), which has already given the mediator its plain answer, so that a row
        // can have the model say something longer.
        service->model.on("", "A brief of the party.").on(MEDIATOR, GetParam().reply);
        // A writer needs a copy to write to. The import also shows that a session filled this far
        // can still be handed over.
        if (GetParam().writer == "bob") import("bob", exported_by("ann")).ok();
    }

    void fill(const graph_store::KuzuDriver& graph) const {
        // The vantage::Growth here is the library's and not the struct of this test. In the row
        // that leaves 8 << 10 free, the limit is 8,192 bytes lower: a short message fits into
        // that, a reply of 12,288 bytes does not.
        const auto limit = vantage::largest_after(vantage::Growth::Act) - GetParam().left_free;
        for (;;) {
            // The size is measured anew after each save, as the text added and the growth in the
            // checkpoint need not be equal, for instance when the summary is first put in. The
            // check before the padding also keeps limit - size from going below zero.
            const auto size = vantage::size_in_checkpoint(*vantage::med_load(graph, id).value());
            if (size >= limit) return;
            vantage::med_save(graph, id, [&](vantage::MediationSession& session) {
                session.case_summary =
                    session.case_summary.value_or("") + std::string(limit - size, 'x');
            }).value();
        }
    }
};

/// Whoever wrote, the other party takes in what they export.
TEST_P(AsyncMediationAtItsLimit, TakeOnlyWhatConcludesAndStillHandTheSessionOver) {
    const auto& given = GetParam();
    const auto other = given.writer == "ann" ? "bob" : "ann";
    const auto before = state_of(given.writer).ok();
    // Counted before the write, so that the calls made while the fixture was set up do not matter.
    const auto asked = service->model.calls().size();
    const auto reply = given.write(*this);
    if (given.concludes) {
        EXPECT_EQ(reply.status, 200) << reply;
        // A status of 200 would not show that the write was kept, so the state must differ as
        // well.
        EXPECT_NE(state_of(given.writer).ok(), before);
    } else {
        EXPECT_EQ(reply.status, 409) << reply;
        EXPECT_FALSE(json::plain(reply.detail()).empty());
        EXPECT_EQ(state_of(given.writer).ok(), before);
        // The room has to be judged before the model is asked. For the turn with the long reply
        // this means reckoning with the longest one possible, as the real one is not known yet.
        EXPECT_EQ(service->model.calls().size(), asked) << "a model was paid for a refused write";
    }

    const auto checkpoint = exported_by(given.writer);
    EXPECT_LE(checkpoint.size(), std::size_t{4} << 20);
    // The two copies must agree after the import. Where Bob wrote, this goes into Ann's existing
    // copy; where Ann wrote, it is Bob's first import, so the session must still be one he can
    // take up at the intake.
    EXPECT_EQ(import(other, checkpoint).ok(), state_of(given.writer).ok());
}

INSTANTIATE_TEST_SUITE_P(, AsyncMediationAtItsLimit, testing::ValuesIn(WRITERS),
                         [](const testing::TestParamInfo<Growth>& info) {
                             std::string name = info.param.name;
                             // The same rule for names as in case_name, but without an ending for
                             // the direction, since the writer is part of the row here.
                             std::erase_if(name, [](char c) {
                                 return !std::isalnum(static_cast<unsigned char>(c));
                             });
                             return name;
                         });

}  // namespace
}  // namespace velmora::web
