/*
 * Hands out one shared wire per provider and tells which model each would be asked for. The wires
 * live until the program ends, so state such as the Vertex token cache and the Gemini pacing is
 * common to all callers. A wire set through `exchange_wire` stands in for them in `get_provider`,
 * while `model_in_use` does not look at it.
 */
#include "inference/gateway.hpp"

#include <atomic>

#include "inference/adapters/adapter.hpp"
#include "inference/google/gemini.hpp"
#include "inference/google/vertex.hpp"

namespace velmora::inference {
namespace {

std::atomic<Wire*> replacement = nullptr;

}  // namespace

Wire& get_provider(Provider provider) {
    if (auto* wire = replacement.load()) return *wire;

    // Built on the first call that finds no replacement; C++ has other threads wait until each
    // static is ready.
    static google::VertexWire vertex;
    static google::GeminiWire gemini;
    static Adapter claude(claude_vendor());
    static Adapter openai(openai_vendor());
    static Adapter deepseek(deepseek_vendor());
    switch (provider) {
        case Provider::Vertex: return vertex;
        case Provider::Gemini: return gemini;
        case Provider::Claude: return claude;
        case Provider::OpenAi: return openai;
        case Provider::DeepSeek: return deepseek;
    }
    throw std::logic_error("a provider has no wire");
}

std::string model_in_use(Provider provider) {
    switch (provider) {
        case Provider::Vertex:
        case Provider::Gemini: return std::string(GEMINI_MODEL);
        case Provider::Claude: return model_for(claude_vendor().model);
        case Provider::OpenAi: return model_for(openai_vendor().model);
        case Provider::DeepSeek: return model_for(deepseek_vendor().model);
    }
    throw std::logic_error("a provider has no model");
}

Wire* exchange_wire(Wire* wire) {
    return replacement.exchange(wire);
}

}  // namespace velmora::inference
