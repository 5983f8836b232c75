// The game's scroll view: the engine scroll view, plus a rectangle a drag must start in, a flag
// that tells a horizontal drag from a tap for the widgets inside, and the horizontal travel of the
// last touch (pages read it to decide which way to turn).
#pragma once

#include "engine/ui/ScrollView.h"

class CustomScrollView : public lune::UIScrollView {
public:
    // Horizontal travel past which a touch counts as moved.
    static constexpr float kMoveThreshold = 10;
    // How long an animated content offset takes to arrive.
    static constexpr float kAnimatedOffsetSeconds = 0.15f;

    static CustomScrollView* create();
    CustomScrollView() = default;

    // World-space rectangle; while its width is not 0, a touch beginning outside it is refused.
    void setTouchRect(const lune::Rect& r) { touchRect_ = r; }
    const lune::Rect& touchRect() const { return touchRect_; }
    // While on, a touch that travels more than 10 horizontally from its start counts as moved.
    void setTocuhEnableDispatch(bool flag) { tocuhEnableDispatch_ = flag; }
    bool isTocuhEnableDispatch() const { return tocuhEnableDispatch_; }
    // True from the move that passed the threshold until the touch ends.
    bool isTouchMoved() const { return touchMoved_; }
    void setTouchMoved(bool moved) { touchMoved_ = moved; }
    // Last x minus start x of the last touch that ended.
    float lastTravelX() const { return lastTravelX_; }

    // Kept for callers; touches go by drawing order.
    int touchPriority() const { return priority_; }
    void setTouchPriority(int p) { priority_ = p; }

    // ---- The usual scroll view operations ----
    lune::UIPanel* container() const { return innerContainer(); }
    void setDirection(lune::ScrollDirection d) override;
    using lune::UIScrollView::setContentOffset;
    // Animated: an eased move that a touch on the view stops.
    void setContentOffset(lune::Point offset, bool animated);
    // An eased move that takes the given time.
    void setContentOffsetInDuration(lune::Point offset, float seconds) { scrollTo(offset, seconds > 0 ? seconds : 0); }
    lune::Size viewSize() const { return contentSize(); }
    void setViewSize(lune::Size s) { setContentSize(s); }
    // The scrolled content's size (the inner container, never smaller than the view); also works
    // out the slider proportions.
    lune::Size scrollContentSize() const { return innerContainerSize(); }
    void setScrollContentSize(lune::Size s);
    // The engine view never drags past its bounds, so there is nothing to bounce back from; the
    // flag is kept for callers.
    void setBounceEnabled(bool on) { bounce_ = on; }
    bool isBounceEnabled() const { return bounce_; }

    // Slider proportions of a vertical view (not drawn): whether the content is taller than the
    // view, the slider's length as a fraction of the view, and how far down it sits (0 top, 1 bottom).
    bool sliderNeeded() const { return sliderNeeded_; }
    float sliderLengthRatio() const { return sliderLength_; }
    float sliderPositionRatio() const;

    // With a delegate set, the view's notices (kind 0: its content scrolled; 1: zoomed, which this
    // view never does) go to the notice hook, which hands them to the scripts' handlers.
    void setDelegate() { delegate_ = true; }
    bool hasDelegate() const { return delegate_; }
    using NoticeHook = void (*)(CustomScrollView* view, int kind);
    static void setNoticeHook(NoticeHook hook);

    bool onTouchBegan(lune::Touch* touch) override;
    void onTouchMoved(lune::Touch* touch) override;
    void onTouchEnded(lune::Touch* touch) override;
    void onTouchCancelled(lune::Touch* touch) override;

protected:
    lune::UIWidget* createCloneInstance() const override;
    void copyPropertiesFrom(const lune::UIWidget& other) override;
    void onSizeChanged() override;
    void scrolled() override;

private:
    void updateSlider();

    lune::Rect touchRect_;
    bool tocuhEnableDispatch_ = false;
    bool touchMoved_ = false;
    int priority_ = -10;
    float lastTravelX_ = 0;
    bool bounce_ = true;
    bool delegate_ = false;
    bool sliderNeeded_ = false;
    float sliderLength_ = 1;
};
