#include "Classes/guide/GuideData.h"

#include <algorithm>
#include <cstdlib>

#include "Classes/models/TransformType.h"
#include "Classes/widgets/MyRect.h"
#include "engine/core/Log.h"
#include "engine/scene/Stage.h"

namespace {

// Two integers joined by "_"; false when the text does not hold two.
bool readPair(const std::string& text, int& a, int& b) {
    const std::vector<std::string> parts = TransformType::StringSplit(text, "_");
    if (parts.size() < 2 || parts[0].empty() || parts[1].empty()) return false;
    a = std::atoi(parts[0].c_str());
    b = std::atoi(parts[1].c_str());
    return true;
}

}  // namespace

GuideData* GuideData::create() { return lune::autoreleased(new GuideData()); }

GuideData::GuideData() : rectArr(LuaArray::create()) {
    rectArr->retain();
    nodeArr.reserve(42);
}

GuideData::~GuideData() {
    rectArr->removeAllObjects();
    rectArr->release();
}

void GuideData::setGridInfo(int kind, const std::string& text) {
    if (kind == 1) {
        for (const std::string& cell : TransformType::StringSplit(text, ",")) {
            int row = 0, col = 0;
            if (!readPair(cell, row, col)) {
                lune::log("guide step %d: cell '%s' is not row_col", getIntValueDic("ID"), cell.c_str());
                continue;
            }
            nodeArr.push_back({static_cast<float>(row), static_cast<float>(col)});
        }
        return;
    }
    if (kind == 2) {
        const std::vector<std::string> corners = TransformType::StringSplit(text, ",");
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (corners.size() < 2 || !readPair(corners[0], x1, y1) || !readPair(corners[1], x2, y2)) {
            lune::log("guide step %d: area '%s' is not two corners x_y,x_y", getIntValueDic("ID"), text.c_str());
            return;
        }
        lune::Rect r(static_cast<float>(std::min(x1, x2)), static_cast<float>(std::min(y1, y2)),
                     static_cast<float>(std::abs(x2 - x1)), static_cast<float>(std::abs(y2 - y1)));
        const int h = static_cast<int>(lune::Stage::instance().viewport().designSize().height);
        const int relative = getIntValueDic("relative");
        // Areas are laid out for a 960-high window; a taller one moves them up.
        if (relative == 2) r.origin.y += static_cast<float>(h - 960);
        else if (relative != 1) r.origin.y += static_cast<float>((h - 960) / 2);
        rectArr->addObject(MyRect::create(r));
        return;
    }
    rectArr->addObject(MyRect::create(lune::Rect(-1, -1, 1, 1)));
}

bool GuideData::checkInMyGuide(lune::Point p, int index) const {
    if (index < 0 || index >= static_cast<int>(nodeArr.size())) return false;
    const lune::Point& c = nodeArr[static_cast<std::size_t>(index)];
    return static_cast<int>(c.x) == static_cast<int>(p.x) && static_cast<int>(c.y) == static_cast<int>(p.y);
}
