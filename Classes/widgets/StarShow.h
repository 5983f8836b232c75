// A row of star pictures showing a value out of a maximum: whole stars, then one star cut to the
// fraction left over, the rest hidden; optionally over empty-star backgrounds.
//
// Pictures are "ui/common/<name>_1.png" (filled) and "ui/common/<name>_2.png" (empty). Filled stars
// have tags 1..n and backgrounds 101..100+n. Stars are anchored at their left middle, so the row is
// centred on y = 0 and a cut star keeps its left edge.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

class StarShow : public lune::Layer {
public:
    enum Layout { kLeft = 1, kCentred = 2, kRight = 3 };
    static constexpr int kBackTagBase = 100;

    // An empty row (no stars until made by creatStarShow's arguments); autoreleased.
    static StarShow* create();
    StarShow() = default;
    // Autoreleased; shows the value 0, centred.
    static StarShow* creatStarShow(const std::string& name, float maxValue, int starCount, float spacing,
                                   bool noPartial = false, bool showEmpty = false, bool wholeOnly = false);

    void updataShow(float value);
    // 1 left, 2 centred, 3 right (from x = 0); relays the current value out. Others are ignored.
    void setLayoutType(int type);

    int layoutType() const { return m_layout; }
    float value() const { return m_value; }
    const lune::Size& starSize() const { return m_starSize; }
    lune::Sprite* star(int i) const;  // 1-based filled star, or null
    lune::Sprite* emptyStar(int i) const;

private:
    lune::Sprite* makeStar(int index);  // the filled picture, or an empty sprite when missing
    void placeAt(lune::Node* n, float x);

    std::string m_baseName;
    float m_maxValue = 0;
    int m_starCount = 0;
    float m_spacing = 0;
    float m_value = 0;
    int m_layout = kCentred;
    bool m_noPartial = false;
    bool m_showEmpty = false;
    bool m_wholeOnly = false;
    lune::Size m_starSize;
    float m_runningX = 0;
    lune::Rect m_fullRect;  // the filled picture's texture rectangle
};
