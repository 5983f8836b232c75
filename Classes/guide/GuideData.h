// One tutorial step: its keyed values (see UI_Guide for the keys read), the screen areas it points
// at and the path of grid cells a guided chain must follow.
#pragma once

#include <string>
#include <vector>

#include "Classes/models/ModelProBase.h"
#include "Classes/script/LuaArray.h"
#include "engine/core/Geometry.h"

class GuideData : public ModelProBase {
public:
    static GuideData* create();
    GuideData();
    ~GuideData() override;

    // kind 1: a path of cells "row_col,row_col,..."; kind 2: one area from two corners
    // "x_y,x_y" (moved for tall windows by "relative"); any other kind: the empty area at (-1, -1).
    void setGridInfo(int kind, const std::string& text);
    // Whether the cell at place index of the path is (row p.x, column p.y).
    bool checkInMyGuide(lune::Point p, int index) const;

    // MyRect objects, in order.
    LuaArray* getRectArr() const { return rectArr; }
    // x is the row, y the column.
    const std::vector<lune::Point>& getNodeArr() const { return nodeArr; }
    bool hasPath() const { return !nodeArr.empty(); }

private:
    LuaArray* rectArr = nullptr;
    std::vector<lune::Point> nodeArr;
};
