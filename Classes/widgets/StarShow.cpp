#include "Classes/widgets/StarShow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"

using lune::Point;
using lune::Rect;
using lune::Size;
using lune::Sprite;

namespace {
std::string pictureName(const std::string& base, int kind) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "_%d.png", kind);
    return base + buf;
}
}  // namespace

StarShow* StarShow::create() {
    auto* s = lune::autoreleased(new StarShow());
    s->setAnchorPoint(Point(0, 0));
    return s;
}

StarShow* StarShow::creatStarShow(const std::string& name, float maxValue, int starCount, float spacing, bool noPartial,
                                  bool showEmpty, bool wholeOnly) {
    auto* s = lune::autoreleased(new StarShow());
    s->setAnchorPoint(Point(0, 0));
    s->m_baseName = "ui/common/" + name;
    s->m_maxValue = maxValue;
    s->m_starCount = std::max(0, starCount);
    s->m_spacing = spacing;
    s->m_noPartial = noPartial;
    s->m_showEmpty = showEmpty;
    s->m_wholeOnly = wholeOnly;
    for (int i = 1; i <= s->m_starCount; ++i) {
        if (showEmpty) {
            Sprite* back = Sprite::create(pictureName(s->m_baseName, 2));
            if (!back) back = Sprite::create();
            s->placeAt(back, s->m_runningX);
            s->addChild(back, 0, i + kBackTagBase);
        }
        Sprite* star = s->makeStar(i);
        // The first star sets the size of every slot. Its uncut rectangle is kept because
        // updataShow narrows the texture rectangle of a star that is only partly filled.
        if (i == 1) {
            s->m_starSize = star->contentSize();
            s->m_fullRect = star->textureRect();
        }
        s->placeAt(star, s->m_runningX);
        s->m_runningX += s->m_starSize.width + (i < s->m_starCount ? spacing : 0);
    }
    s->m_layout = kCentred;
    // The positions given in the loop are provisional; this call places the whole row again from
    // its centred start.
    s->updataShow(0);
    return s;
}

Sprite* StarShow::makeStar(int index) {
    Sprite* star = Sprite::create(pictureName(m_baseName, 1));
    if (!star) star = Sprite::create();  // the engine has logged the missing picture
    addChild(star, 1, index);
    return star;
}

void StarShow::placeAt(lune::Node* n, float x) {
    n->setAnchorPoint(Point(0, 0.5f));
    n->setPosition(x, 0);
}

Sprite* StarShow::star(int i) const { return dynamic_cast<Sprite*>(getChildByTag(i)); }
Sprite* StarShow::emptyStar(int i) const { return dynamic_cast<Sprite*>(getChildByTag(i + kBackTagBase)); }

void StarShow::setLayoutType(int type) {
    if (type < kLeft || type > kRight) return;
    m_layout = type;
    updataShow(m_value);
}

void StarShow::updataShow(float value) {
    m_value = value;
    // Values outside 0..max show an empty or a full row (a zero maximum shows nothing).
    const float stars = m_maxValue > 0 ? value * float(m_starCount) / m_maxValue : 0;
    // With a maximum of 10 and 5 stars, the value 7 gives 3.5: f is 3 whole stars and p is 0.5, so
    // the fourth star is cut to half its width.
    int f = int(std::floor(stars));
    float p = stars - float(f);
    if (f >= m_starCount) {
        f = m_starCount;
        p = 0;
    }
    if (f < 0) {
        f = 0;
        p = 0;
    }
    if (m_noPartial || !(p > 0)) p = 0;

    // n is the number of slots the row's width is worked out from. In whole-only mode just the
    // full stars count, so the row is aligned on those alone, and the old sprites must go first or
    // two children would share a tag.
    const int n = m_wholeOnly ? f : m_starCount;
    if (m_wholeOnly) {
        for (int i = 1; i <= m_starCount; ++i)
            if (lune::Node* old = getChildByTag(i)) removeChild(old);
        for (int i = 1; i <= f; ++i) makeStar(i);
    }
    const float w = m_starSize.width;
    // Five stars 30 wide with a spacing of 4 take 5 * 30 + 4 * 4 = 166, so a centred row starts at
    // -83. The max keeps an empty row at width 0.
    const float total = float(n) * w + m_spacing * float(std::max(0, n - 1));
    float startX = 0;
    if (m_layout == kCentred) startX = -total / 2;
    if (m_layout == kRight) startX = -total;
    m_runningX = startX;

    for (int i = 0; i < m_starCount; ++i) {
        const float x = startX + float(i) * (w + m_spacing);
        if (Sprite* back = emptyStar(i + 1)) {
            placeAt(back, x);
            back->setVisible(i < n);
        }
        Sprite* s = star(i + 1);
        // In whole-only mode there is no sprite past the full stars, so a fraction left over shows
        // nothing.
        if (!s) continue;
        placeAt(s, x);
        if (i < f) {
            // The full rectangle is set again because an earlier value may have left this star
            // cut.
            s->setVisible(true);
            if (s->texture()) s->setTextureRect(m_fullRect);
        } else if (i == f && p > 0) {
            s->setVisible(true);
            if (s->texture()) s->setTextureRect(Rect(m_fullRect.origin, Size(m_fullRect.size.width * p, m_fullRect.size.height)));
        } else {
            s->setVisible(false);
        }
    }
}
