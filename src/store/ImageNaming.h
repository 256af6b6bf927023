// Names of new items: unique among the folder's children, compared ignoring letter case for
// the letters A-Z only.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace gd {

class Node;

// `name` itself, or while a child of `folder` has that name, its first 52 characters followed
// by " (1)", " (2)"...
std::u16string MakeUniqueName(std::u16string_view name, const Node* folder);

// The name of a new image item. For "FromClipboard" (any letter case): that word, "-", the
// local time as hhnnss and its milliseconds as three digits, taken again while a child already
// has the name. Otherwise the base name, then "base (1)", "base (2)"... while taken.
std::u16string MakeImageItemName(const Node* folder, std::u16string_view baseName,
                                 const std::function<std::chrono::system_clock::time_point()>& clock = {});

}  // namespace gd
