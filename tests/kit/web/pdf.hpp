#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

/// PDF files made up for tests, each with a correct cross-reference table.
namespace velmora::kit {

/// A page for each text, which it says in one line.
std::string pdf_saying(const std::vector<std::string>& pages);

/// One page whose contents inflate to `inflated_bytes` of operators that change nothing, from a
/// small part of that.
std::string pdf_of_inflating_page(std::size_t inflated_bytes);

/// One page whose contents open a text that runs on for `inflated_bytes`, from a small part of
/// that.
std::string pdf_of_endless_word(std::size_t inflated_bytes);

/// One page that says "Inflated" in a font whose embedded file inflates to `inflated_bytes`, from
/// a small part of that.
std::string pdf_of_inflating_font(std::size_t inflated_bytes);

/// A page tree that doubles at each level down to one empty page, which it names 2^levels times,
/// so that thirty levels make a billion pages in under three kilobytes.
std::string pdf_of_doubling_pages(int levels);

/// The most that a peak may measure of a process while it holds `held` bytes at once, besides what
/// it held before: under the address sanitizer, freed memory also waits in its quarantine (256 MB,
/// its default) before it is given back; under the thread sanitizer, the shadow that it keeps of
/// each byte that the process maps takes up to three times as much again.
std::size_t peak_while_holding(std::size_t held);

/// The most that this process has held at once since it was last asked, in bytes, to tell what
/// reading such files takes.
std::size_t peak_memory_since_last_asked();
/// The same of another process of the test's own, such as the service.
std::size_t peak_memory_since_last_asked(pid_t process);

}  // namespace velmora::kit
