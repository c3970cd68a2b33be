#include "engine/foundation/llm.hpp"
#include "support/fill.hpp"
#include "support/text.hpp"
#include "web/conversation/graph_brief.hpp"
#include "web/core/access/sessions.hpp"
#include "web/core/files/archives.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/reflect/prompts.hpp"
#include "web/reflect/reflect_state.hpp"
#include "web/reflect/routes.hpp"

/// Beside the conversation: what it comes to for Test or Decide, and the archive of past ones.
namespace velmora::web::reflect {
namespace {

struct ReflectExtractRequest {
    std::string session_id;
    /// "test" asks for a maxim; anything else for two options.
    std::string intent;

    static constexpr std::array REQUIRED{"session_id", "intent"};
};
VELMORA_RECORD(ReflectExtractRequest, session_id, intent)

/// As the model gave them, of whatever type; empty text for what was not found.
struct Extraction {
    Json maxim = "";
    Json option_a = "";
    Json option_b = "";
};
VELMORA_RECORD(Extraction, maxim, option_a, option_b)

struct ArchiveRequest {
    std::string session_id;
    std::string filename;

    static constexpr std::array REQUIRED{"session_id", "filename"};
};
VELMORA_RECORD(ArchiveRequest, session_id, filename)

constexpr std::size_t TRANSCRIPT_WINDOW = 8;

constexpr engine::CallOptions light(int max_tokens, bool use_json) {
    return {.use_json = use_json,
            .call_type = engine::CallType::Light,
            .max_tokens = max_tokens,
            .temperature = 0.1,
            .thinking = engine::Thinking::None};
}

/// The span from the first "{" to the next "}", parsed; nothing when it is no JSON.
std::optional<Json> first_object(const engine::Reply& reply) {
    if (const auto* parsed = reply.json()) return *parsed;
    const auto* text = reply.text();
    if (!text) return std::nullopt;
    const auto open = text->find('{');
    const auto close = open == std::string::npos ? open : text->find('}', open);
    if (close == std::string::npos) return std::nullopt;
    auto parsed = json::parse(std::string_view(*text).substr(open, close - open + 1));
    if (!parsed) return std::nullopt;
    return std::move(*parsed);
}

Extraction extract(std::string_view intent, const std::string& transcript) {
    const bool maxim = intent == "test";
    const auto reply =
        engine::call_llm(fill(maxim ? prompts::extract_maxim : prompts::extract_options,
                              {{"transcript", transcript}}),
                         light(maxim ? 60 : 80, true));
    const auto found = first_object(reply);
    if (!found || !found->is_object()) return {};
    if (maxim) {
        const auto value = json::field(*found, "maxim");
        return value.truthy() ? Extraction{.maxim = value.value()} : Extraction{};
    }
    const auto option = [&](std::string_view key) {
        const auto value = json::field(*found, key);
        return value.absent() ? Json("") : value.value();
    };
    return {.option_a = option("option_a"), .option_b = option("option_b")};
}

/// Also leaves a summary of the conversation for the next moral dialogue to begin from.
Extraction reflect_extract(const ActiveDialogue& dialogue, const ReflectExtractRequest& req) {
    auto& state = dialogue->dialogue_state;
    if (state.think.history.empty()) return {};
    const auto transcript = engine::render_transcript(
        state.think.history,
        {.speakers = {{engine::PHILOSOPHER_ROLE, "Philosopher"}}, .window = TRANSCRIPT_WINDOW});
    // Kept for the next dialogue to begin from, so only a whole one.
    auto kept = light(120, false);
    kept.must_be_whole = true;
    const auto summary =
        engine::ask_text(fill(prompts::reflect_summary, {{"transcript", transcript}}), kept);
    if (summary) state.reflect_context_summary = *summary;
    return extract(req.intent, transcript);
}

ArchiveListing get_reflect_history(const Session& session, const SessionQuery&) {
    return {REFLECT_STORE.list_archives(session->active_db)};
}

FavouriteMark toggle_reflect_favourite(const Session& session,
                                       const http::Query<ArchiveRequest>& req) {
    return {http::unwrap(REFLECT_STORE.toggle_favourite(session->active_db, req.filename), 404)};
}

Json view_reflect_session(const Session& session, const http::Query<ArchiveRequest>& req) {
    return http::unwrap(REFLECT_STORE.read_archive(session->active_db, req.filename), 404);
}

/// Takes an archived conversation up again as the live one. A conversation that is live meanwhile
/// is archived first, as a fresh start would.
ThinkTurnResponse continue_reflect_history(const ActiveDialogue& dialogue,
                                           const ArchiveRequest& req) {
    auto& session = dialogue.session();
    auto& state = session.dialogue_state;
    const auto& db = session.active_db;
    const auto reopened = [&] {
        return read_what_fits<Archive>(
            http::unwrap(REFLECT_STORE.read_envelope(db, req.filename), 404));
    };
    reopened();
    const auto driver = get_driver(db);
    const auto brief = conversation::think_graph_brief(driver);
    REFLECT_STORE.clear(
        db, {.filename_override = state.think.continued_from_archive, .writer = &session});
    // Archiving the live conversation may have rewritten this very archive.
    const auto archive = reopened();
    const auto filename = std::filesystem::path(req.filename).filename().string();
    prime_reflect(
        session, driver, brief,
        {.history = archive.history,
         .turns_at_resume = archive.proposals_found.value_or(0) != 0 ? archive.history.size() : 0});
    state.think.continued_from_archive = filename;
    state.build_test_offer = {};
    const SessionGraphLock held(session);
    REFLECT_STORE.live.save(db, {.history = archive.history});
    return {.session_id = req.session_id,
            .response = "Picking this back up.",
            .phase = ThinkPhase::Think,
            .resumed = true,
            .history = archive.history};
}

}  // namespace

void add_panel_routes(http::Router& router) {
    router.post("/reflect/extract", reflect_extract);
    router.get("/reflect/history", get_reflect_history);
    router.post("/reflect/history/favourite", toggle_reflect_favourite);
    router.get("/reflect/history/view", view_reflect_session);
    router.post("/reflect/history/continue", continue_reflect_history);
}

}  // namespace velmora::web::reflect
