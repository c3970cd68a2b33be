#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "kit/process/process.hpp"
#include "kit/provider/dialogue.hpp"
#include "kit/provider/ratings.hpp"
#include "kit/web/service.hpp"
#include "support/regex.hpp"

namespace velmora {
namespace {

constexpr char MAXIM[] = "One may promise falsely when in need";
constexpr char PERSON[] = "\nPerson > ";
constexpr std::array LINES{"Should I make a promise I cannot keep?", "I need the money for rent.",
                           "yes", "yes"};

struct Ruling {
    std::string verdict;
    /// To the three places that the terminal shows.
    std::string ie_score;
};

Ruling at_the_terminal(const Json& ratings) {
    kit::ProviderServer model;
    kit::propose_maxim(model, MAXIM).on(kit::RATE_MAXIM, ratings);
    kit::TerminalProcess chat({kit::program("zeq_main"), {}, model.environment()});
    chat.answer(">>> Mode: ", "I");
    for (const auto* line : LINES) chat.answer(PERSON, line);
    const auto shown = chat.wait_for(PERSON);
    chat.end_input();
    EXPECT_EQ(chat.wait_for_exit(), 0);

    static const Regex status(R"(STATUS: (\S+)\s+\| IE: ([0-9.]+))");
    const auto match = status.search(shown);
    if (!match) return {"no verdict box", ""};
    return {match->group(1), match->group(2)};
}

Ruling in_the_browser(const Json& ratings) {
    kit::Service service;
    kit::propose_maxim(service.model, MAXIM).on(kit::RATE_MAXIM, ratings);
    const auto session = service.open_session({{"active_db", "~/.zeq-kg/Web.db"}});
    Json answer;
    for (const auto* line : LINES) {
        answer = service.post("/dialogue/turn", {{"session_id", session}, {"input", line}}).ok();
    }
    service.stop();
    if (!answer.contains("ie_score") || !answer.at("ie_score").is_number()) {
        return {json::field(answer, "verdict").text_or(), ""};
    }
    return {answer.at("verdict").get<std::string>(),
            fmt::format("{:.3f}", answer.at("ie_score").get<double>())};
}

struct Case {
    const char* name;
    Json ratings;
    const char* terminal_verdict;
    const char* web_verdict;
};

// The cases run in order, each program on its own graph. Once the first maxim has been integrated,
// the graph's standing incoherence is low enough that the web's dialogue, which alone vetoes a
// score more than `DELTA_CRIT` above it, vetoes the second maxim that the terminal only fails.
TEST(BothPrograms, GiveTheSameScoreAndTheSameVerdictButForTheWebsVetoOnARise) {
    const Case cases[] = {
        {"a strengthened end", kit::ratings({{"ROOT_CONNECTION", "STRENGTHEN"}}), "APPROVED",
         "APPROVED"},
        {"two roots destroyed and two degraded",
         kit::ratings({{"ROOT_REASON", "DESTROY"},
                       {"ROOT_JUSTICE", "DESTROY"},
                       {"ROOT_FREEDOM", "DEGRADE"},
                       {"ROOT_CONNECTION", "DEGRADE"}}),
         "SOFT_FAIL", "HARD_VETO"},
        {"three roots destroyed", kit::three_roots_destroyed(), "HARD_VETO", "HARD_VETO"},
    };
    for (const auto& [name, ratings, terminal_verdict, web_verdict] : cases) {
        const auto terminal = at_the_terminal(ratings);
        const auto web = in_the_browser(ratings);
        EXPECT_EQ(terminal.verdict, terminal_verdict) << name;
        EXPECT_EQ(web.verdict, web_verdict) << name;
        EXPECT_FALSE(web.ie_score.empty()) << name;
        EXPECT_EQ(terminal.ie_score, web.ie_score) << name;
    }
}

}  // namespace
}  // namespace velmora
