#include "finder/character_rows.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

namespace plate::finder {

namespace {

bool Neighbours(const Glyph& a, const Glyph& b) {
    const double h = std::max(a.height(), b.height());
    if (std::abs(a.height() - b.height()) > 0.2 * h) return false;
    if (std::abs(a.centreY() - b.centreY()) > 0.35 * h) return false;
    // Slanted or touching characters may overlap a little.
    const double overlap = 0.25 * std::min(a.width(), b.width());
    return b.x0 >= a.x1 - overlap && b.x0 - a.x1 <= 1.2 * h;
}

CharacterRow MakeRow(const std::vector<Glyph>& glyphs, std::vector<int> members) {
    CharacterRow row;
    const Glyph& first = glyphs[members.front()];
    row.light = first.light;
    row.level = first.level;
    row.x0 = first.x0, row.y0 = first.y0, row.x1 = first.x1, row.y1 = first.y1;
    std::vector<int> heights;
    for (int m : members) {
        const Glyph& g = glyphs[m];
        row.x0 = std::min(row.x0, g.x0), row.y0 = std::min(row.y0, g.y0);
        row.x1 = std::max(row.x1, g.x1), row.y1 = std::max(row.y1, g.y1);
        heights.push_back(g.height());
    }
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    row.height = heights[heights.size() / 2];
    row.members = std::move(members);
    return row;
}

}  // namespace

std::vector<CharacterRow> GroupRows(const std::vector<Glyph>& glyphs) {
    std::vector<int> order(glyphs.size());
    std::iota(order.begin(), order.end(), 0);
    // Grouped by level and polarity, then left to right; glyphs starting in the same column
    // top to bottom, so that the rows do not depend on the order the glyphs were found in.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const Glyph &ga = glyphs[a], &gb = glyphs[b];
        return std::tie(ga.level, ga.light, ga.x0, ga.y0, ga.x1, ga.y1, ga.area) <
               std::tie(gb.level, gb.light, gb.x0, gb.y0, gb.x1, gb.y1, gb.area);
    });
    const std::size_t n = order.size();
    std::vector<int> next(n, -1);
    std::vector<bool> followed(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        const Glyph& a = glyphs[order[i]];
        // The next glyph starts within 1.2 of the larger height, at most 1.25 times a's own.
        const double reach = a.x1 + 1.5 * a.height();
        int best = -1;
        double bestCost = 0;
        for (std::size_t j = i + 1; j < n; ++j) {
            const Glyph& b = glyphs[order[j]];
            if (b.level != a.level || b.light != a.light || b.x0 > reach) break;
            if (!Neighbours(a, b)) continue;
            // The nearest, and of equally near ones the best aligned.
            const double cost = (b.x0 - a.x1) + 2.0 * std::abs(b.centreY() - a.centreY());
            if (best < 0 || cost < bestCost) best = int(j), bestCost = cost;
        }
        if (best >= 0) next[i] = best, followed[best] = true;
    }
    std::vector<CharacterRow> rows;
    std::vector<CharacterRow> chains;  // of MinJoinedPart members or more, in the glyphs' order
    for (std::size_t i = 0; i < n; ++i) {
        if (followed[i]) continue;
        std::vector<int> members;
        for (int k = int(i); k >= 0 && int(members.size()) <= MaxRowLength; k = next[k])
            members.push_back(order[k]);
        if (int(members.size()) < MinJoinedPart || int(members.size()) > MaxRowLength) continue;
        CharacterRow chain = MakeRow(glyphs, std::move(members));
        if (int(chain.members.size()) >= MinRowLength) rows.push_back(chain);
        chains.push_back(std::move(chain));
    }
    // Chains start left to right within a level and polarity, as the glyphs were sorted.
    for (std::size_t i = 0; i < chains.size(); ++i) {
        const CharacterRow& a = chains[i];
        const double h = a.height;
        const double centre = 0.5 * (a.y0 + a.y1);
        int best = -1;
        for (std::size_t j = i + 1; j < chains.size(); ++j) {
            const CharacterRow& b = chains[j];
            if (b.level != a.level || b.light != a.light || b.x0 > a.x1 + MaxJoinGap * h) break;
            if (b.x0 < a.x1 || std::abs(b.height - h) > 0.2 * std::max(b.height, h)) continue;
            if (std::abs(0.5 * (b.y0 + b.y1) - centre) > 0.35 * std::max(b.height, h)) continue;
            if (int(a.members.size() + b.members.size()) > MaxJoinedLength) continue;
            if (best < 0 || b.x0 < chains[best].x0) best = int(j);
        }
        if (best < 0) continue;
        const CharacterRow& b = chains[best];
        std::vector<int> members = a.members;
        members.insert(members.end(), b.members.begin(), b.members.end());
        CharacterRow joined = MakeRow(glyphs, std::move(members));
        joined.joinedAt = int(a.members.size());
        joined.joinGap = (b.x0 - a.x1) / joined.height;
        rows.push_back(std::move(joined));
    }
    return rows;
}

}  // namespace plate::finder
