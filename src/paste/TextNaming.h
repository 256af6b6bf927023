// Names of captured text items.
#pragma once

#include <string>
#include <string_view>

namespace gd {
class Node;
}

namespace gd::paste {

// The name of a new text item: from the first visible character (code above 32; the first
// character when there is none) on, without CR and LF, cut once it is longer than 60
// characters; then made unique in `folder`. A cut never splits a surrogate pair.
std::u16string MakeTextItemName(std::u16string_view text, const Node* folder);

}  // namespace gd::paste
