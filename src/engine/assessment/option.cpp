/*
 * Encodes a result in full, then removes or blanks what an unassessed one should not show.
 */
#include "engine/assessment/option.hpp"

namespace velmora::engine::assessment {

Json option_result_json(const OptionResult& result) {
    auto record = json::encode(result);
    if (!result.assessed()) {
        record.erase("description");
        record.erase("coverage_gaps");
        record["pc_personal"] = Json::object();
    }
    return record;
}

}  // namespace velmora::engine::assessment
