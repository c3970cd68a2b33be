/*
 * Turns bound parameters into the engine's own values, by visiting what each `Value` holds; the
 * names are kept as they are. `Engine` calls it anew for each execution, even of a statement
 * already prepared.
 */
#include "database/ladybug.hpp"

#include "support/text.hpp"

namespace velmora::database {
namespace {

using lbug::common::LogicalType;

struct ToEngine {
    EngineValue operator()(std::monostate) const { return EngineValue::createNullValue(); }
    EngineValue operator()(const std::string& text) const {
        return EngineValue(LogicalType::STRING(), text::repair_utf8(text));
    }
    EngineValue operator()(const Value::List& list) const {
        // A list needs one item type, taken from its last item that is not null: [null, 2, null]
        // becomes a list of integers. An empty list, or one of nulls, stays a list of texts.
        auto item_type = LogicalType::STRING();
        std::vector<std::unique_ptr<EngineValue>> items;
        for (const auto& item : list) {
            items.push_back(std::make_unique<EngineValue>(std::visit(*this, item.content())));
            if (!item.is_null()) item_type = items.back()->getDataType().copy();
        }
        return EngineValue(LogicalType::LIST(std::move(item_type)), std::move(items));
    }
    EngineValue operator()(auto scalar) const { return EngineValue(scalar); }
};

}  // namespace

EngineParameters to_engine(const Parameters& parameters) {
    EngineParameters bound;
    for (const auto& [name, value] : parameters) {
        bound[name] = std::make_unique<EngineValue>(std::visit(ToEngine{}, value.content()));
    }
    return bound;
}

}  // namespace velmora::database
