#include <atomic>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <thread>

#include <gmock/gmock.h>

#include "graph_store/group_admin.hpp"
#include "kit/graph/graph.hpp"
#include "kit/provider/dialogue.hpp"
#include "kit/web/service.hpp"
#include "support/environment.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"
#include "web/attack/data_files.hpp"

// The service is killed at random moments while it deletes groups, copies identities, imports
// mediation checkpoints, commits Reflect's proposals, records check-ins and help-chat exchanges,
// wires many relationships at once and appends long entries to the ledger. SERVICE_KILLS=100 and
// START_KILLS=30 in the environment make the runs longer, and KILL_SEED chooses other moments.
namespace velmora::web {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

constexpr auto DOING = "Walking to the market every single morning";
constexpr int TARGETS = 60;
constexpr std::size_t LONG_ENTRY = 200'000;
constexpr std::size_t SHORT_ENTRY = 1'000;
constexpr int ENTRIES_PER_LIFE = 3;
constexpr auto REVIEW = "GRAPH AUGMENTATION";
constexpr auto CHAT = "AVAILABLE BOUGH IDs";
constexpr auto CHAT_REPLY = "Ask away.";
constexpr auto NO_COPY = "No local copy of this session — import a checkpoint first.";

/// Far enough apart in meaning that none is taken for a duplicate of another, three to a commit.
constexpr std::array ACTIVITIES{
    "Repair bicycles for the neighbours",
    "Teach my niece to play chess",
    "Sing in the harbour choir",
    "Keep bees on the allotment",
    "Learn to read Portuguese poetry",
    "Restore the old sailing dinghy",
    "Cook soup for the night shelter",
    "Photograph migrating geese",
    "Build a telescope from spare lenses",
    "Coach the under-tens at football",
    "Knit blankets for the maternity ward",
    "Map the footpaths around the valley",
};
constexpr std::size_t COMMITS = ACTIVITIES.size() / 3;

unsigned setting(std::string_view name, unsigned fallback) {
    return static_cast<unsigned>(
        numbers::parse_integer(environment::get(name).value_or("")).value_or(fallback));
}

fs::path data_file(std::string_view name) {
    return settings::data_directory() / name;
}

std::vector<std::string> batch(std::size_t round) {
    const auto first = ACTIVITIES.begin() + static_cast<std::ptrdiff_t>(3 * (round % COMMITS));
    return {first, first + 3};
}

/// One request that changes something, and whether its answer came.
struct Sent {
    std::string what;
    bool answered = false;
};

/// The requests of one kind, and how many of those already looked at were answered or cut short.
struct Log : std::vector<Sent> {
    std::string_view kind;
    int acknowledged = 0;
    int cut = 0;
    std::size_t counted = 0;

    void count() {
        for (; counted < size(); ++counted) ++((*this)[counted].answered ? acknowledged : cut);
    }
    void forget() {
        count();
        clear();
        counted = 0;
    }
};

/// What every life has asked for, kind by kind; each kind is one thread's.
struct Asked {
    Log wirings{{}, "wirings"}, entries{{}, "entries"}, deletions{{}, "deletions"},
        copies{{}, "copies"}, imports{{}, "imports"}, commits{{}, "commits"},
        consents{{}, "consents"}, questions{{}, "questions"};
    /// Reflect's Branches found in the graph so far.
    std::set<std::string> branches;
    /// The mediation session whose checkpoint each party imported.
    std::map<std::string, std::string> imported_sessions;

    std::vector<Log*> logs() {
        return {&wirings, &entries, &deletions, &copies, &imports, &commits, &consents, &questions};
    }
};

kit::Answer proposing(const std::vector<std::string>& names) {
    std::vector<kit::ToolCall> calls;
    for (const auto& name : names) {
        calls.push_back({"propose_node", {{"name", name}, {"bough", "care"}}});
    }
    return kit::Answer::after_tools(calls, "");
}

/// One life of the service, with a thread for each kind of write.
class Life {
public:
    using Job = void (Life::*)();
    Life(Asked& asked, std::atomic<int>& serial) : asked_(asked), serial_(serial) {
        service_.model.on("", kit::PROSE).on(CHAT, CHAT_REPLY);
    }

    /// Whatever was acknowledged is there, and what was cut short is whole or absent. For what the
    /// service does as it starts, so the graph is looked at later.
    void expect_files_whole() const {
        if (const auto looked = attempt([&] { look_at_files(); }); !looked) {
            const auto output = service_.process.output();
            ADD_FAILURE() << looked.error().message << "\nThe service said:\n"
                          << output.substr(output.size() -
                                           std::min<std::size_t>(output.size(), 4000));
        }
    }

private:
    void look_at_files() const {
        expect_deletions_whole();
        expect_copies_whole();
        expect_imports_whole();
        expect_consent_whole();
        expect_chat_whole();
        attack::expect_readable_side_files();
        attack::expect_no_drafts();
    }

public:
    /// Kills the service that long after the start of the nth write of the aimed kind, while the
    /// other threads are somewhere in theirs.
    void work_until_cut(const Log& aimed, int writes, std::chrono::microseconds moment) {
        aimed_ = &aimed;
        {
            std::vector<std::jthread> workers;
            for (const auto job :
                 {&Life::wire, &Life::write_entry, &Life::delete_group, &Life::copy_identity,
                  &Life::import_checkpoint, &Life::commit_reflection, &Life::consent, &Life::ask}) {
                workers.emplace_back([this, job] { repeat(job); });
            }
            for (int seen = 0; seen < writes && !cut_; seen = aimed_writes_) {
                aimed_writes_.wait(seen);
            }
            std::this_thread::sleep_for(moment);
            cut_ = true;
            cut_.notify_all();
            service_.process.kill();
        }
    }

private:
    void repeat(Job job) {
        while (!cut_) {
            const auto worked = attempt([&] { (this->*job)(); });
            if (!worked && !cut_.exchange(true)) {
                cut_.notify_all();
                const auto output = service_.process.output();
                ADD_FAILURE() << "While " << kind_of(job) << ": " << worked.error().message
                              << "\nThe service said:\n"
                              << output.substr(output.size() -
                                               std::min<std::size_t>(output.size(), 4000));
                ++aimed_writes_;
                aimed_writes_.notify_one();
            }
        }
    }

    static std::string_view kind_of(Job job) {
        static constexpr std::array<std::pair<Job, std::string_view>, 8> KINDS{{
            {&Life::wire, "wiring"},
            {&Life::write_entry, "writing to the ledger"},
            {&Life::delete_group, "deleting a group"},
            {&Life::copy_identity, "copying an identity"},
            {&Life::import_checkpoint, "importing a checkpoint"},
            {&Life::commit_reflection, "committing a reflection"},
            {&Life::consent, "consenting"},
            {&Life::ask, "asking"},
        }};
        return std::ranges::find(KINDS, job, &std::pair<Job, std::string_view>::first)->second;
    }

    /// Sends the write, and notes whether its answer came.
    template <class Send>
    void sending(Log& log, std::string what, Send send) {
        auto& sent = log.emplace_back(Sent{std::move(what)});
        if (&log == aimed_) {
            ++aimed_writes_;
            aimed_writes_.notify_one();
        }
        send();
        sent.answered = true;
    }

    Json post(std::string_view path, Json body) const {
        body["session_id"] = session_;
        return service_.post(path, body).ok();
    }

    // ---- The writes ----

    /// A Leaf hinders every target in one request.
    void wire() {
        const auto id =
            json::plain(post("/nodes/create",
                             {{"name", fmt::format("Wired {}", ++serial_)}, {"description", DOING}})
                            .at("id"));
        Json targets = Json::array();
        for (int n = 0; n < TARGETS; ++n) targets.push_back(fmt::format("TARGET_{}", n));
        sending(asked_.wirings, id, [&] {
            return post(fmt::format("/nodes/{}/project-hinders-commit", id),
                        {{"basal_connections", targets}});
        });
    }

    /// The first of each life is long. A few are enough: each rewrites the whole ledger.
    void write_entry() {
        if (entries_ == ENTRIES_PER_LIFE) return cut_.wait(false);
        const auto marker = fmt::format("Entry {} ", ++serial_);
        const auto length = entries_++ == 0 ? LONG_ENTRY : SHORT_ENTRY;
        sending(asked_.entries, marker, [&] {
            return post("/ledger/save",
                        {{"entry_text", marker + std::string(length, 'x') + " ends."}});
        });
    }

    /// A group with a Leaf of its own, deleted.
    void delete_group() {
        const auto name = fmt::format("Crew_{}", ++serial_);
        const auto key =
            service_
                .post("/org/group/create",
                      {{"group_name", name}, {"creator_tag", "ann"}, {"invite_code", "open"}})
                .ok()
                .at("admin_key");
        const auto member = service_.open_session({{"velmora_mode", "organization"},
                                                   {"contributor_tag", "ann"},
                                                   {"active_db", "~/.zeq-kg/" + name + ".db"}});
        service_
            .post("/nodes/create",
                  {{"session_id", member}, {"name", "Rota"}, {"description", DOING}})
            .ok();
        sending(asked_.deletions, name, [&] {
            return service_.remove("/org/group/" + name, {{"admin_key", key}}).ok();
        });
    }

    void copy_identity() {
        const auto name = fmt::format("Copy_{}", ++serial_);
        sending(asked_.copies, name, [&] {
            return service_.post("/graph/duplicate", {{"source_name", "User"}, {"new_name", name}})
                .ok();
        });
    }

    /// Each import is into a party's graph of its own, which it creates.
    void import_checkpoint() {
        if (checkpoint_.empty()) {
            mediation_ = json::plain(
                service_
                    .post("/mediate/async/session/create", {{"stakeholder_a", "ann"},
                                                            {"stakeholder_b", "bob"},
                                                            {"contributor_tag", "ann"},
                                                            {"case_summary", "The rota"}})
                    .ok()
                    .at("session_id"));
            checkpoint_ = json::plain(
                service_
                    .post(fmt::format("/mediate/async/session/{}/checkpoint/export", mediation_),
                          {{"contributor_tag", "ann"}})
                    .ok()
                    .at("checkpoint"));
        }
        const auto party = fmt::format("party_{}", ++serial_);
        asked_.imported_sessions[party] = mediation_;
        sending(asked_.imports, party, [&] {
            return service_
                .post("/mediate/async/session/checkpoint/import",
                      {{"contributor_tag", party}, {"checkpoint", checkpoint_}})
                .ok();
        });
    }

    /// Three Branches at once; a batch that is there already adds none.
    void commit_reflection() {
        const auto round = static_cast<std::size_t>(++serial_);
        service_.model.on(REVIEW, proposing(batch(round)));
        post("/explore/think/start", {});
        post("/explore/think/turn", {{"input", "I want to give my evenings to something."}});
        if (post("/explore/think/close", {}).at("proposals").size() != 3) {
            throw std::runtime_error("Reflect proposed no three Branches");
        }
        sending(asked_.commits, std::to_string(round), [&] {
            return post("/explore/think/review", {{"response", "yes"}});
        });
    }

    void consent() {
        const bool given = ++serial_ % 2 == 0;
        sending(asked_.consents, given ? "true" : "false", [&] {
            return post("/individual/checkin/consent", {{"consent", given}});
        });
    }

    void ask() {
        const auto question = fmt::format("Question {}", ++serial_);
        sending(asked_.questions, question, [&] {
            return post("/chat/turn", {{"input", question}});
        });
    }

    // ---- What a later life finds ----

    void expect_deletions_whole() const {
        for (const auto& [name, answered] : asked_.deletions) {
            const auto record = graph_store::load_group_admin(name).value();
            const bool deleted = std::holds_alternative<graph_store::DeletedGroup>(record);
            const bool live = std::holds_alternative<graph_store::LiveGroup>(record);
            const bool graph = fs::exists(data_file(name + ".db"));
            EXPECT_TRUE((deleted && !graph) || (!answered && live && graph))
                << name << (answered ? " was deleted" : " was being deleted") << "; the record is "
                << (deleted ? "a tombstone" : "live") << ", the graph "
                << (graph ? "is there" : "is gone");
        }
    }

    /// A copy is an identity with its database, or there is no database of its name.
    void expect_copies_whole() const {
        const auto listed = service_.get("/personal-graphs").ok().at("graphs");
        for (const auto& [name, answered] : asked_.copies) {
            const bool graph = fs::exists(data_file(name + ".db"));
            const bool is_listed = std::ranges::find(listed, Json(name)) != listed.end();
            EXPECT_TRUE(is_listed == graph && (graph || !answered))
                << name << (answered ? " was copied" : " was being copied")
                << (graph ? "; its database is there" : "; it has no database")
                << (is_listed ? " and it is listed" : " and it is not listed");
        }
    }

    void expect_imports_whole() const {
        for (const auto& [party, answered] : asked_.imports) {
            const auto reply =
                service_.get(fmt::format("/mediate/async/session/{}?contributor_tag={}",
                                         asked_.imported_sessions.at(party), party));
            if (reply.status == 200) {
                EXPECT_EQ(reply.json().at("stakeholder_a"), "ann") << party;
            } else {
                EXPECT_FALSE(answered) << party << ": " << reply;
                EXPECT_EQ(reply.detail(), NO_COPY) << party;
            }
        }
    }

    /// The last value sent, or the one before it if that never had its answer.
    void expect_consent_whole() const {
        const auto& sent = asked_.consents;
        if (sent.empty()) return;
        const auto stored =
            json::dump(post("/individual/checkin/preferences", {}).at("abandonment_consent"));
        const bool last = stored == sent.back().what;
        const bool before =
            !sent.back().answered && sent.size() > 1 && stored == sent[sent.size() - 2].what;
        EXPECT_TRUE(last || before) << "the consent is " << stored;
    }

    /// A question is kept with its answer, or not at all.
    void expect_chat_whole() const {
        const auto history =
            lists::map(service_.get("/chat/resume?session_id=" + session_).ok().at("history"),
                       [](const Json& message) { return json::plain(message.at("content")); });
        for (const auto& [question, answered] : asked_.questions) {
            const auto found = std::ranges::find(history, question);
            if (found == history.end()) {
                EXPECT_FALSE(answered) << question << " was recorded, and is gone";
                continue;
            }
            EXPECT_TRUE(found + 1 != history.end() && found[1] == CHAT_REPLY)
                << question << " is there without its answer";
        }
    }

    Asked& asked_;
    std::atomic<int>& serial_;
    kit::Service service_;
    const std::string session_ = service_.open_session();
    std::string mediation_;
    std::string checkpoint_;
    int entries_ = 0;
    const Log* aimed_ = nullptr;
    std::atomic<int> aimed_writes_ = 0;
    std::atomic<bool> cut_ = false;
};

/// The ledger as the file holds it: every entry whole or absent.
void expect_ledger_whole(const Asked& asked) {
    const auto ledger = files::read(data_file("User_ledger.md")).value().value_or("");
    // In the order they were sent, which is the order of the file.
    std::size_t from = 0;
    for (const auto& [marker, answered] : asked.entries) {
        const auto at = ledger.find(marker, from);
        if (at != std::string::npos) from = at;
        if (at == std::string::npos) {
            EXPECT_FALSE(answered) << marker << "was saved, and is gone";
            continue;
        }
        const auto body = ledger.find_first_not_of('x', at + marker.size());
        const auto length = body - at - marker.size();
        EXPECT_TRUE((length == LONG_ENTRY || length == SHORT_ENTRY) &&
                    ledger.substr(body, 6) == " ends.")
            << marker << "is cut short";
    }
}

/// The graph, read from a copy, so that the next life has the recovery to do.
void expect_graph_whole(Asked& asked) {
    const kit::TemporaryFolder folder;
    database::copy_database(data_file("User.db"), folder / "copy.db");
    const auto graph = database::Database::open(folder / "copy.db");

    for (const auto& [id, answered] : asked.wirings) {
        const auto wired = graph.count(
            "MATCH (:Project {id: $id})-[r:HINDERS]->(:Project) RETURN count(r)", {{"id", id}});
        EXPECT_TRUE(wired == TARGETS || (!answered && wired == 0))
            << id << (answered ? " was wired" : " was being wired") << " and hinders " << wired;
    }

    const auto names = graph.query<std::string>("MATCH (b:PersonalEnd) RETURN b.name");
    const std::set<std::string> found(names.begin(), names.end());
    auto before = asked.branches;
    for (const auto& [round, answered] : asked.commits) {
        const auto proposed = batch(std::stoul(round));
        const auto count = [&](const std::set<std::string>& set) {
            return std::ranges::count_if(proposed,
                                         [&](const auto& name) { return set.contains(name); });
        };
        EXPECT_TRUE(count(found) == 3 || (!answered && count(found) == count(before)))
            << "commit " << round << (answered ? " was made" : " was being made") << " and left "
            << count(found) << " of its Branches";
        if (answered) before.insert(proposed.begin(), proposed.end());
    }
    asked.branches = found;
    asked.commits.forget();
}

/// Copies are many and large; once checked, they go.
void remove_copies(const Asked& asked) {
    for (const auto& [name, answered] : asked.copies) {
        for (const auto& entry : fs::directory_iterator(settings::data_directory())) {
            const auto file = entry.path().filename().string();
            if (file.starts_with(name + ".") || file.starts_with(name + "_")) fs::remove_all(entry);
        }
    }
}

void seed_targets() {
    const auto graph = kit::seeded_graph();
    for (int n = 0; n < TARGETS; ++n) {
        kit::add_leaf(graph, fmt::format("TARGET_{}", n), fmt::format("Target {}", n));
    }
}

TEST(Kill, EveryAcknowledgedWriteStaysAndNothingIsHalfDone) {
    seed_targets();
    std::mt19937 random(setting("KILL_SEED", 5));
    Asked asked;
    std::atomic<int> serial = 0;
    const auto kills = setting("SERVICE_KILLS", 3);
    for (unsigned kill = 0; kill < kills && !HasFailure(); ++kill) {
        SCOPED_TRACE(fmt::format("after {} kills", kill));
        {
            Life life(asked, serial);
            life.expect_files_whole();
            remove_copies(asked);
            asked.copies.forget();
            asked.imports.forget();
            const auto& aimed = *asked.logs()[random() % asked.logs().size()];
            life.work_until_cut(aimed, 1 + static_cast<int>(random() % 3),
                                std::chrono::microseconds(random() % 150'000));
        }
        expect_ledger_whole(asked);
        expect_graph_whole(asked);
    }
    Life(asked, serial).expect_files_whole();
    RecordProperty("kills", static_cast<int>(kills));
    for (auto* log : asked.logs()) {
        log->count();
        RecordProperty(std::string(log->kind),
                       fmt::format("{} acknowledged, {} cut short", log->acknowledged, log->cut));
    }
}

/// What a start has to finish: drafts, and a group's deletion cut short after its tombstone.
std::string leave_unfinished_work(int round) {
    for (const auto* folder : {"", "User_chat_archive/"}) {
        kit::write_file(data_file(fmt::format("{}.{:016x}.tmp", folder, round)), "{\"cut");
    }
    const auto name = fmt::format("Gone_{}", round);
    kit::seeded_graph_file(name + ".db");
    graph_store::save_group_admin(name, graph_store::DeletedGroup{.group_name = name,
                                                                  .deleted_at = 1000 + round,
                                                                  .deleted_by = "ann"})
        .or_throw();
    return name;
}

/// Where a start may be cut: at once, or after one of the lines that it prints on its way.
constexpr std::array START_LINES{"", "[API BOOT]: Loading embedding engine...",
                                 "Loading Embedding Engine (384-dim)...", "[API BOOT]: Ready."};

TEST(Kill, EveryStartAfterAKillInTheStartIsClean) {
    kit::seeded_graph_file();
    std::mt19937 random(setting("KILL_SEED", 5));
    std::vector<std::string> gone;
    for (unsigned kill = 0; kill < setting("START_KILLS", 3) && !HasFailure(); ++kill) {
        SCOPED_TRACE(fmt::format("after {} kills in the start", kill));
        gone.push_back(leave_unfinished_work(static_cast<int>(kill)));
        {
            const kit::ProviderServer model;
            kit::Process start({kit::program("velmora_api"),
                                {"--port", std::to_string(kit::free_port())},
                                model.environment("OPERATOR_MODE = true")});
            if (const std::string_view line = START_LINES[random() % START_LINES.size()];
                !line.empty()) {
                start.wait_for(line);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 40'000));
            start.kill();
        }

        kit::Service service;
        attack::expect_no_drafts();
        attack::expect_readable_side_files();
        for (std::size_t round = 0; round < gone.size(); ++round) {
            EXPECT_FALSE(fs::exists(data_file(gone[round] + ".db"))) << gone[round];
            EXPECT_TRUE(fs::exists(
                data_file(fmt::format("_deleted_groups/{}_{}.db", 1000 + round, gone[round]))));
        }
        const auto session = service.open_session();
        service.get("/nodes/list?session_id=" + session).ok();
        service.stop();
        EXPECT_THAT(service.process.output(), Not(HasSubstr("stays unfinished")));
    }
}

}  // namespace
}  // namespace velmora::web
