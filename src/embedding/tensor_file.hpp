#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "support/json.hpp"

namespace velmora::embedding {

/// A .safetensors file, mapped into memory so that processes share it and only the pages in use are
/// read. Nothing in it is trusted: whatever does not add up throws `std::runtime_error`.
class TensorFile {
public:
    explicit TensorFile(const std::filesystem::path& file);

    /// The tensor's numbers, row by row, for as long as this object lives. It must have just that
    /// shape.
    std::span<const float> floats(std::string_view name,
                                  const std::vector<std::size_t>& shape) const;

private:
    std::shared_ptr<const char> mapping_;
    Json header_;
    std::string_view data_;
};

}  // namespace velmora::embedding
