/*
 * Keeps the process's model behind a lock and builds the vector functions on it. The wording model
 * serves until `load` has tried the sentence model and put it, cached, in its place. `encode`
 * turns a model's exception into a failed result, and `get_embedding` turns that into the zero
 * vector, for which `cosine` gives 0.
 */
#include "embedding/embedding.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "embedding/cached_model.hpp"
#include "embedding/sentence_model.hpp"
#include "embedding/wording_model.hpp"
#include "support/console.hpp"

namespace velmora::embedding {
namespace {

/// About 12 MB.
constexpr std::size_t REMEMBERED_TEXTS = 4096;

class ProcessModel {
public:
    std::shared_ptr<const Model> get() {
        // The returned pointer keeps the model alive for its user, even if `exchange` replaces it
        // meanwhile.
        const std::scoped_lock lock(mutex_);
        return model_;
    }
    std::shared_ptr<const Model> exchange(std::shared_ptr<const Model> model) {
        const std::scoped_lock lock(mutex_);
        return std::exchange(model_, std::move(model));
    }

private:
    std::mutex mutex_;
    std::shared_ptr<const Model> model_ = std::make_shared<WordingModel>();
};

ProcessModel& process_model() {
    static ProcessModel model;
    return model;
}

// `b` must be at least as long as `a`, whose length sets how far both are read.
double dot(std::span<const double> a, std::span<const double> b) {
    return std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
}

void install_sentence_model() {
    auto model = std::make_shared<SentenceModel>(model_directory());
    // A trial, so that weights which give nothing usable are found before anyone relies on them.
    if (model->encode("").size() != DIMENSIONS) {
        throw std::runtime_error(fmt::format("its vectors do not have {} numbers", DIMENSIONS));
    }
    // Reached only after the trial, so a failure leaves the present model in place.
    exchange_model(std::make_shared<CachedModel>(std::move(model), REMEMBERED_TEXTS));
}

}  // namespace

void load() {
    static std::once_flag once;
    std::call_once(once, [] {
        // `attempt` catches the failure, so `call_once` counts the call as done and never repeats
        // it.
        if (const auto installed = attempt(install_sentence_model); !installed) {
            console::line(
                "[EMBEDDING]: No sentence model ({}), so texts are compared by wording only. "
                "Run scripts/fetch-model, or set VELMORA_MODEL_DIR, and restart.",
                installed.error().message);
        }
    });
}

Result<Vector> encode(std::string_view text) {
    return attempt([&] { return process_model().get()->encode(text); });
}

Vector get_embedding(std::string_view text) {
    if (text.empty()) return Vector(DIMENSIONS);
    auto vector = encode(text);
    if (!vector) console::line("[VECTOR ERROR]: {}", vector.error().message);
    return std::move(vector).value_or(Vector(DIMENSIONS));
}

double norm(std::span<const double> vector) {
    return std::sqrt(dot(vector, vector));
}

double cosine(std::span<const double> a, std::span<const double> b) {
    const double lengths = norm(a) * norm(b);
    // Comes before the division, and before the size check, so an empty vector compares with any
    // other.
    if (lengths == 0.0) return 0.0;
    if (a.size() != b.size()) throw std::invalid_argument("the vectors differ in size");
    // Rounding can carry the quotient of two parallel vectors slightly past 1.
    return std::clamp(dot(a, b) / lengths, -1.0, 1.0);
}

std::shared_ptr<const Model> exchange_model(std::shared_ptr<const Model> model) {
    return process_model().exchange(std::move(model));
}

}  // namespace velmora::embedding
