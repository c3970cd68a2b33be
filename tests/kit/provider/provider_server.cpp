/*
 * Answers model requests over HTTP from a script of rules, and offers paths to load rules, list
 * the calls and release held ones. `serve` handles those paths itself and passes the rest to
 * `answer`, where the dialect reads the request and writes the reply. A request without tool
 * results begins a call and takes the next scripted answer; if that asks for tools, the answer is
 * kept in `unfinished_` until a request with their results resumes it. Request handlers and the
 * test share the holds, the release count and the unfinished answers, all guarded by `mutex_`.
 */
#include "kit/provider/provider_server.hpp"

#include "kit/provider/dialect.hpp"
#include "support/crypto.hpp"
#include "support/lists.hpp"
#include "support/record.hpp"
#include "support/regex.hpp"
#include "support/text.hpp"

namespace velmora::kit {

VELMORA_WORDS(Answer::Ending, {Answer::Ending::Answered, "answered"},
              {Answer::Ending::Failure, "failure"}, {Answer::Ending::SafetyStop, "safety_stop"},
              {Answer::Ending::CutOff, "cut_off"})
VELMORA_RECORD(ToolCall, name, arguments)

namespace {

constexpr clock::Seconds PATIENCE{60};
constexpr clock::Seconds UNTIL_RELEASED = std::chrono::hours(24);

// One answer as a rule file spells it. `say` may be any JSON: a string is used as it is, anything
// else becomes its JSON text.
struct WrittenAnswer {
    Json say = "";
    std::vector<ToolCall> tools;
    Answer::Ending ending = Answer::Ending::Answered;
};
VELMORA_RECORD(WrittenAnswer, say, tools, ending)

struct WrittenRule : WrittenAnswer {
    std::string on;
    std::vector<WrittenAnswer> then;
    std::optional<double> delay;
    bool hold = false;

    static constexpr std::array REQUIRED{"on"};
};
BOOST_DESCRIBE_STRUCT(WrittenRule, (WrittenAnswer), (on, then, delay, hold))

Answer to_answer(const WrittenAnswer& written) {
    const auto& say = written.say;
    auto answer =
        Answer::after_tools(written.tools, say.is_string() ? json::plain(say) : json::dump(say));
    answer.ending = written.ending;
    return answer;
}

Json describe(const Asked& call) {
    return {
        {"prompt", call.prompt}, {"api_key", call.api_key}, {"tool_results", call.tool_results}};
}

// A failure would fall under the default, but `answer` deals with it before it asks for an ending.
ModelTurn::Ending ending_of(const Answer& answer) {
    switch (answer.ending) {
        case Answer::Ending::SafetyStop: return ModelTurn::Ending::Refused;
        case Answer::Ending::CutOff: return ModelTurn::Ending::CutOff;
        default: return ModelTurn::Ending::Finished;
    }
}

/// Tool calls carry their call's index in their ids, which every wire sends back.
std::string call_prefix(std::size_t index) {
    // Call 7 gives `scripted_call_7_`, to which the writer adds the place, so its first tool call
    // is `scripted_call_7_0`.
    return fmt::format("scripted_call_{}_", index);
}

// Searches the raw body, so it need not know where each wire puts the id. The leading quote ties
// the match to the start of a JSON string. It throws when there is none.
std::size_t call_index(std::string_view body) {
    static const Regex prefix(R"("scripted_call_(\d+)_)");
    return std::stoul(prefix.search(body).value().group(1));
}

}  // namespace

Variables provider_variables(const std::string& url, const TemporaryFolder& folder) {
    // The variables carry only the path of this file, so the folder must outlive whoever reads
    // them. The token address leads back to this server's `/token`.
    const auto credentials = folder / "credentials.json";
    write_file(credentials, json::dump({{"type", "authorized_user"},
                                        {"refresh_token", "the-refresh-token"},
                                        {"token_uri", url + "/token"}}));
    Variables variables{{"GOOGLE_APPLICATION_CREDENTIALS", credentials.string()}};
    for (const std::string name :
         {"OPENAI", "DEEPSEEK", "ANTHROPIC", "GOOGLE_GEMINI", "GOOGLE_VERTEX"}) {
        variables[name + "_BASE_URL"] = url;
    }
    // Vertex has a base URL above but no key here: its token comes through the credentials file.
    // Gemini's two variables also begin differently.
    for (const std::string name : {"OPENAI", "DEEPSEEK", "ANTHROPIC", "GEMINI"}) {
        variables[name + "_API_KEY"] = ProviderServer::DEPLOYER_KEY;
    }
    return variables;
}

ProviderServer::ProviderServer(int port)
    : server_([this](const http::Request& request) { return serve(request); }, {.port = port}) {}

ProviderServer::~ProviderServer() {
    // Wakes calls that are still held, while the members they use exist; otherwise a handler could
    // sleep for up to 24 hours.
    release();
}

std::string ProviderServer::settings() {
    return "DEPLOYER_PROVIDER = \"openai\"\n";
}

Variables ProviderServer::environment(std::string_view more_settings) const {
    // A random name gives each call its own file, so settings handed out earlier stay as they
    // were.
    const auto file = folder_ / (crypto::random_hex(8) + ".toml");
    write_file(file, fmt::format("{}{}\n", settings(), more_settings));
    auto variables = provider_variables(url(), folder_);
    variables["VELMORA_SETTINGS"] = file.string();
    return variables;
}

void ProviderServer::hold(std::string phrase) {
    delay(std::move(phrase), UNTIL_RELEASED);
}

void ProviderServer::delay(std::string phrase, clock::Seconds duration) {
    const std::scoped_lock lock(mutex_);
    holds_.push_back({std::move(phrase), duration});
}

void ProviderServer::release() {
    const std::scoped_lock lock(mutex_);
    holds_.clear();
    // A waiting call compares this count with the one it saw before, so it leaves even if a new
    // hold is added before it wakes.
    ++releases_;
    changed_.notify_all();
}

void ProviderServer::wait_for_calls(std::string_view phrase, std::size_t count) {
    std::unique_lock lock(mutex_);
    // Counts again at each notice from `begin_call`, which gives it before any delay, so a held
    // call already counts.
    if (changed_.wait_for(lock, PATIENCE, [&] { return calls(phrase).size() >= count; })) return;
    throw std::runtime_error(fmt::format("Fewer than {} prompts held \"{}\".", count, phrase));
}

void ProviderServer::load(const Json& rules) {
    for (const auto& rule : json::decode<std::vector<WrittenRule>>(rules).value()) {
        auto answers = lists::map(rule.then, to_answer);
        // The rule's own answer goes before those in `then`: a rule with two further answers gives
        // three in turn.
        answers.insert(answers.begin(), to_answer(rule));
        in_turn(rule.on, std::move(answers));
        // A rule with both a delay and a hold adds two entries, and the longer one wins when a
        // call comes in.
        if (rule.delay) delay(rule.on, clock::Seconds(*rule.delay));
        if (rule.hold) hold(rule.on);
    }
}

http::Response ProviderServer::serve(const http::Request& request) {
    if (request.path == "/token") return http::json_response({{"access_token", DEPLOYER_KEY}});
    if (request.path == "/calls") return http::json_response(lists::map(calls(), describe));
    if (request.path == "/rules") {
        const auto loaded = attempt([&] { load(json::parse(request.body).value()); });
        // Rules that do not parse or decode are the sender's mistake, so the message goes back
        // with a 400.
        if (!loaded) throw http::HttpError(400, loaded.error().message);
        return {};
    }
    if (request.path == "/release") {
        release();
        return {};
    }
    return answer(request);
}

http::Response ProviderServer::answer(const http::Request& request) {
    const auto& dialect = dialect_of(request);
    const Json body = json::parse(request.body).value();
    const auto asked = dialect.read(request, body);
    // The presence of tool results alone decides between a new call and one under way.
    const auto [index, answer] = asked.tool_results.empty()
                                     ? begin_call(asked)
                                     : resume_call(call_index(request.body), asked);
    // A request that offers no tools gets the final answer at once. Otherwise the answer is stored
    // before the reply goes out, so the request with the results is sure to find it; its text
    // waits until then.
    if (body.contains("tools") && !answer.tool_calls.empty()) {
        const std::scoped_lock lock(mutex_);
        unfinished_.emplace(index, answer);
        return dialect.write({.calls = answer.tool_calls, .call_prefix = call_prefix(index)});
    }
    if (answer.ending == Answer::Ending::Failure) {
        return http::json_response({{"error", {{"message", answer.text}}}}, 400);
    }
    return dialect.write({.text = answer.text, .ending = ending_of(answer)});
}

Script::Turn ProviderServer::begin_call(const Asked& asked) {
    std::unique_lock lock(mutex_);
    // The answer is taken before any waiting, so held calls use up the script in order of arrival,
    // not of release.
    auto turn = take(asked);
    changed_.notify_all();

    clock::Seconds longest{0};
    for (const auto& [phrase, duration] : holds_) {
        if (text::contains(asked.prompt, phrase)) longest = std::max(longest, duration);
    }
    // The wait gives up the mutex, so other calls and `release` can go on. With no matching hold
    // the duration is zero and it returns at once.
    changed_.wait_for(lock, longest, [this, before = releases_] { return releases_ != before; });
    return turn;
}

Script::Turn ProviderServer::resume_call(std::size_t index, const Asked& asked) {
    for (const auto& result : asked.tool_results) record_tool_result(index, result);
    const std::scoped_lock lock(mutex_);
    // A copy: the stored answer stays, so the same results can be sent again. An index that was
    // never stored throws.
    auto answer = unfinished_.at(index);
    // Without this `answer` would ask for the same tools again instead of going on to the text.
    answer.tool_calls.clear();
    return {index, std::move(answer)};
}

}  // namespace velmora::kit
