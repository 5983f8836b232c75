/*
 * Makes autoreleased rectangle holders, so a caller that keeps one beyond the current pool must
 * retain it.
 */
#include "Classes/widgets/MyRect.h"

MyRect* MyRect::create() { return lune::autoreleased(new MyRect()); }

MyRect* MyRect::create(const lune::Rect& rect) {
    MyRect* r = create();
    r->m_rect = rect;
    return r;
}
