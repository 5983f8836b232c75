#include "Classes/widgets/CustomScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Touch.h"

CustomScrollView* CustomScrollView::create() { return lune::autoreleased(new CustomScrollView()); }

lune::UIWidget* CustomScrollView::createCloneInstance() const { return create(); }

void CustomScrollView::copyPropertiesFrom(const lune::UIWidget& other) {
    lune::UIScrollView::copyPropertiesFrom(other);
    // A plain scroll view may be copied into this one; only ours has the extra settings.
    if (const auto* o = dynamic_cast<const CustomScrollView*>(&other)) {
        touchRect_ = o->touchRect_;
        tocuhEnableDispatch_ = o->tocuhEnableDispatch_;
        priority_ = o->priority_;
        bounce_ = o->bounce_;
    }
    updateSlider();
}

void CustomScrollView::setContentOffset(lune::Point offset, bool animated) {
    if (animated) scrollTo(offset, kAnimatedOffsetSeconds);
    else lune::UIScrollView::setContentOffset(offset);
}

namespace {
CustomScrollView::NoticeHook g_noticeHook = nullptr;
}  // namespace

void CustomScrollView::setNoticeHook(NoticeHook hook) { g_noticeHook = hook; }

void CustomScrollView::scrolled() {
    if (delegate_ && g_noticeHook) g_noticeHook(this, 0);
}

void CustomScrollView::setDirection(lune::ScrollDirection d) {
    lune::UIScrollView::setDirection(d);
    updateSlider();
}

void CustomScrollView::setScrollContentSize(lune::Size s) {
    setInnerContainerSize(s);
    updateSlider();
}

void CustomScrollView::onSizeChanged() {
    lune::UIScrollView::onSizeChanged();
    // The size can change before the inner container exists, and then there is nothing to measure
    // yet.
    if (innerContainer()) updateSlider();
}

void CustomScrollView::updateSlider() {
    const float view = contentSize().height, content = innerContainerSize().height;
    sliderNeeded_ = direction() == lune::ScrollDirection::Vertical && content > view;
    // A view of 200 over a content of 800 gives 0.25; without a slider the length is the whole
    // view, 1.
    sliderLength_ = sliderNeeded_ && content > 0 ? view / content : 1;
}

float CustomScrollView::sliderPositionRatio() const {
    // The offset runs from (view - content) at the top to 0 at the bottom.
    const float lo = minContentOffset().y;
    // A range of 0 is left here, before the division. With lo at -600 and an offset of -450 the
    // result is 150 / 600 = 0.25.
    if (!sliderNeeded_ || lo >= 0) return 0;
    return std::clamp((contentOffset().y - lo) / -lo, 0.0f, 1.0f);
}

bool CustomScrollView::onTouchBegan(lune::Touch* touch) {
    if (touchRect_.size.width != 0 && !touchRect_.contains(touch->location())) return false;
    touchMoved_ = false;
    return lune::UIScrollView::onTouchBegan(touch);
}

void CustomScrollView::onTouchMoved(lune::Touch* touch) {
    // The flag is only set here, so moving back towards the start does not clear it.
    if (tocuhEnableDispatch_ && std::fabs(touch->location().x - touch->startLocation().x) > kMoveThreshold)
        touchMoved_ = true;
    lune::UIScrollView::onTouchMoved(touch);
}

void CustomScrollView::onTouchEnded(lune::Touch* touch) {
    // Travel and flag are updated before the base call, so code run from it sees the new travel
    // and a cleared flag.
    lastTravelX_ = touch->location().x - touch->startLocation().x;
    touchMoved_ = false;
    lune::UIScrollView::onTouchEnded(touch);
}

void CustomScrollView::onTouchCancelled(lune::Touch* touch) {
    touchMoved_ = false;
    lune::UIScrollView::onTouchCancelled(touch);
}
