/*
 * Window-free rules for the custom list controls. RouteWheel uses StrictlyInside to send a wheel
 * turn to the list or its partner tree, and ListWheelScroll and PartnerWheelRow turn the delta
 * into a fixed step for each. PartialErase lists the client strips no item covers,
 * StatusCellColours picks a cell's colours from a state digit, and ListKeyTarget moves the
 * selection mark for a key. Each function depends only on its arguments.
 */
#include "camera_manager/core/rules/ListControlRules.h"

#include <algorithm>

namespace ListControlRules {

bool StrictlyInside(const Rect& r, int x, int y) {
    return x > r.left && x < r.right && y > r.top && y < r.bottom;
}

WheelTarget RouteWheel(const Rect& list, const Rect& partner, int x, int y) {
    // The list is tested first, so a point inside both rectangles goes to the list.
    if (StrictlyInside(list, x, y))
        return WheelTarget::List;
    if (StrictlyInside(partner, x, y))
        return WheelTarget::Partner;
    return WheelTarget::None;
}

int ListWheelScroll(int delta) {
    if (delta == 0)
        return 0;
    return delta > 0 ? -wheelListPixels : wheelListPixels;
}

int PartnerWheelRow(int currentRow, int delta) {
    if (delta == 0)
        return currentRow;
    // Only the sign of delta counts: from row 2 a positive delta gives 2 - 3 = -1, which is raised
    // to 0.
    return std::max(0, currentRow + (delta > 0 ? -wheelPartnerRows : wheelPartnerRows));
}

std::vector<EraseFill> PartialErase(const Rect& client, int headerBottom, const std::optional<Rect>& first,
                                    const std::optional<Rect>& last, int windowsVersion) {
    std::vector<EraseFill> fills;
    // Without both item bounds, everything from the header's bottom down is filled white.
    if (!first || !last) {
        fills.push_back({{client.left, headerBottom, client.right, client.bottom}, false});
        return fills;
    }
    fills.push_back({{0, last->bottom, client.right, client.bottom}, false});
    fills.push_back({{0, first->top, 2, client.bottom}, false});
    fills.push_back({{first->right, first->top, client.right, client.bottom}, false});
    // Only when windowsVersion is 1 is a two-pixel strip just above the first item filled with the
    // button face colour.
    if (windowsVersion == 1)
        fills.push_back({{0, first->top - 2, client.right, first->top}, true});
    return fills;
}

CellColours StatusCellColours(int column, const std::u16string& stateText) {
    const CellColours plain{0xFFFFFF, 0x000000};
    if (column != 3 && column != 4)
        return plain;
    if (stateText == u"0")
        return {0x00FF00, 0x000000};
    if (stateText == u"1")
        return {0x00FFFF, 0x000000};
    if (stateText == u"2")
        return {0x0000FF, 0xFFFFFF};
    if (stateText == u"3")
        return {0x646464, 0xFFFFFF};
    // In column 3 or 4, any state text other than the four digits falls back to the plain colours.
    return plain;
}

long ListKeyTarget(ListKey key, long mark, long count, long perPage) {
    if (count <= 0)
        return -1;
    // Example: perPage 5 gives a page of 4; a perPage of 1 or less still gives 1.
    const long page = std::max(1L, perPage - 1);
    // A mark past the end counts as the last row; from -1 (no mark), Up gives -2 and ends at row
    // 0, and PageDown starts from 0 and ends at row 4 when the page is 4.
    const long from = std::clamp(mark, -1L, count - 1);
    long to = from;
    switch (key) {
    case ListKey::Up:
        to = from - 1;
        break;
    case ListKey::Down:
        to = from + 1;
        break;
    case ListKey::PageUp:
        to = from - page;
        break;
    case ListKey::PageDown:
        to = std::max(0L, from) + page;
        break;
    case ListKey::Home:
        to = 0;
        break;
    case ListKey::End:
        to = count - 1;
        break;
    }
    return std::clamp(to, 0L, count - 1);
}

} // namespace ListControlRules
