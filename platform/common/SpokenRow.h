#pragma once

#include <string>
#include <vector>

// What a screen reader says for one row of a list with columns: "title: cell" for every cell
// that holds a text, joined by ", "; a cell without a title is said alone.
std::u16string SpokenRow(const std::vector<std::u16string>& titles, const std::vector<std::u16string>& cells);
