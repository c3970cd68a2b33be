#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assessment/option.hpp"
#include "http/router.hpp"

/// What the demonstrations share.
namespace velmora::web::demos {

void add_session_routes(http::Router& router);
void add_collective_routes(http::Router& router);
void add_rights_routes(http::Router& router);

/// Robin Hood's dilemma over the Sheriff's grain convoy, with its two options.
inline constexpr std::string_view CONVOY_SITUATION =
    "The village of Locksley has three weeks of grain left before starvation sets in. The Sheriff "
    "seized the harvest as tax. His convoy passes tomorrow carrying the surplus. Two paths are "
    "available.";
std::vector<engine::assessment::Option> convoy_options();

/// Lets the deployment or the machine's saved key pay for a demonstration's model calls. Without
/// either, none of its calls could be answered, so it is refused with 400 and what to do first.
void pay_for_demonstration_or_refuse();

/// A sample graph of the data directory, as "demo_robin.db" for "robin".
std::filesystem::path sample_graph(std::string_view key);

/// Paths in the data directory made from `pattern`, whose one "{}" takes the same eight lower-case
/// hexadecimal digits in each, drawn again while any of them is taken.
std::vector<std::filesystem::path> free_copy_paths(const std::vector<std::string>& patterns);

}  // namespace velmora::web::demos
