#pragma once

#include <string_view>

#include "support/text.hpp"

/// The one test for every list of words by which a person agrees to something. Replies are taken as
/// typed; phrases are in lower case, and either apostrophe matches the other.
namespace velmora::engine {

/// Whether the reply holds one of `phrases` as whole words that no negation precedes in their
/// clause. A reply that opens with a plain "no" never consents, and "alright" reads as "right".
bool gives_consent(std::string_view reply, text::Phrases phrases);

/// Whether one of `phrases` is the whole reply, closing punctuation aside. For words such as "go",
/// which agree only when they stand alone.
bool is_whole_answer(std::string_view reply, text::Phrases phrases);

/// Whether the reply begins with one of `words`, and not merely with its letters.
bool opens_with_word(std::string_view reply, text::Phrases words);

/// Whether the reply accepts the maxim or rule that was put to the person. A long one never does.
bool is_ratification(std::string_view reply);

/// Whether the reply agrees to treat the premise that was put to the person as settled.
bool settles_premise(std::string_view reply);

}  // namespace velmora::engine
