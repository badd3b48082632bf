/*
 * Joins a row's non-empty cells with ", ", each prefixed by its column's title when that title
 * exists and is not empty.
 */
#include "platform/common/SpokenRow.h"

std::u16string SpokenRow(const std::vector<std::u16string>& titles,
                         const std::vector<std::u16string>& cells) {
    std::u16string spoken;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].empty())
            continue;
        if (!spoken.empty())
            spoken += u", ";
        // Titles {"Name"} with cells {"a", "b"} give "Name: a, b".
        if (i < titles.size() && !titles[i].empty())
            spoken += titles[i] + u": ";
        spoken += cells[i];
    }
    return spoken;
}
