#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace lune {

namespace {

bool movesX(ScrollDirection d) { return d == ScrollDirection::Horizontal || d == ScrollDirection::Both; }
bool movesY(ScrollDirection d) { return d == ScrollDirection::Vertical || d == ScrollDirection::Both; }

}  // namespace

// ---- UIScrollView ----

UIScrollView* UIScrollView::create() { return autoreleased(new UIScrollView()); }

UIScrollView::UIScrollView() {
    setTouchEnabled(true);
    setClippingEnabled(true);
    inner_ = UIPanel::create();
    inner_->setPosition(0, 0);
    // The call names Node's version because this class's own addChild forwards to inner_ and would
    // add the container to itself.
    Node::addChild(inner_, 0);
}

UIWidget* UIScrollView::createCloneInstance() const { return create(); }

Size UIScrollView::innerContainerSize() const { return inner_->contentSize(); }

// Moves the lower edge by the change in height, so that y + height stays the same. With a view 100
// high and a container growing from 100 to 300 at y 0, y becomes -200 and the top stays at 100.
// The new size has to be set before clampOffset runs, because the bounds are read from the
// container.
void UIScrollView::setInnerContainerSize(Size s) {
    const Size view = contentSize();
    const Size next(std::max(s.width, view.width), std::max(s.height, view.height));
    const Size old = inner_->contentSize();
    Point p = inner_->position();
    p.y += old.height - next.height;  // keep the content's top edge
    inner_->setContentSize(next);
    inner_->setPosition(clampOffset(p));
}

void UIScrollView::setDirection(ScrollDirection d) { direction_ = d; }

Point UIScrollView::contentOffset() const { return inner_->position(); }

// Capping at 0 covers a container no larger than the view and keeps the minimum from exceeding the
// maximum, which std::clamp requires.
Point UIScrollView::minContentOffset() const {
    const Size view = contentSize(), in = inner_->contentSize();
    return Point(std::min(0.0f, view.width - in.width), std::min(0.0f, view.height - in.height));
}

Point UIScrollView::maxContentOffset() const { return Point(0, 0); }

Point UIScrollView::clampOffset(Point p) const {
    const Point lo = minContentOffset(), hi = maxContentOffset();
    // std::clamp would let NaN through, so a NaN coordinate falls back to the left edge or to the
    // top of the content.
    if (std::isnan(p.x)) p.x = hi.x;
    if (std::isnan(p.y)) p.y = lo.y;
    return Point(std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y));
}

void UIScrollView::setContentOffset(Point offset) {
    const Point next = clampOffset(offset);
    if (next.x == inner_->position().x && next.y == inner_->position().y) return;
    inner_->setPosition(next);
    scrolled();
}

// Measures how far the content's top lies below the view's top using the old view height, then
// restores that distance under the new one. For a container 300 high at y -150, a view growing
// from 100 to 150 gives fromTop -50 and a new y of -100. The container grows with the view but
// doesn't shrink with it.
void UIScrollView::onSizeChanged() {
    UIPanel::onSizeChanged();
    if (!inner_) return;  // the base constructor sizes the view before the container exists
    const Size view = contentSize();
    // Keep the content's distance from the view's top, and the container at least the view's size.
    const float fromTop = lastViewSize_.height - (inner_->position().y + inner_->contentSize().height);
    lastViewSize_ = view;
    const Size in = inner_->contentSize();
    inner_->setContentSize(Size(std::max(in.width, view.width), std::max(in.height, view.height)));
    const float y = view.height - fromTop - inner_->contentSize().height;
    inner_->setPosition(clampOffset(Point(inner_->position().x, y)));
}

void UIScrollView::jumpToTop() { setContentOffset(Point(contentOffset().x, minContentOffset().y)); }
void UIScrollView::jumpToBottom() { setContentOffset(Point(contentOffset().x, 0)); }
void UIScrollView::jumpToLeft() { setContentOffset(Point(0, contentOffset().y)); }
void UIScrollView::jumpToRight() { setContentOffset(Point(minContentOffset().x, contentOffset().y)); }

void UIScrollView::scrollToTop(float seconds) { scrollTo(Point(contentOffset().x, minContentOffset().y), seconds); }
void UIScrollView::scrollToBottom(float seconds) { scrollTo(Point(contentOffset().x, 0), seconds); }
void UIScrollView::scrollToLeft(float seconds) { scrollTo(Point(0, contentOffset().y), seconds); }
void UIScrollView::scrollToRight(float seconds) { scrollTo(Point(minContentOffset().x, contentOffset().y), seconds); }

// The negated test also sends a NaN duration down the immediate path, so update always divides by
// a positive autoDuration_.
void UIScrollView::scrollTo(Point target, float seconds) {
    stopAutoScroll();
    if (!(seconds > 0)) {
        setContentOffset(target);
        return;
    }
    autoFrom_ = contentOffset();
    autoTo_ = clampOffset(target);
    autoElapsed_ = 0;
    autoDuration_ = seconds;
    autoScrolling_ = true;
    // Only a moving view is scheduled; an idle one costs nothing per frame.
    scheduleUpdate();
}

// The early return keeps unscheduleUpdate paired with the scheduleUpdate made in scrollTo.
void UIScrollView::stopAutoScroll() {
    if (!autoScrolling_) return;
    autoScrolling_ = false;
    unscheduleUpdate();
}

void UIScrollView::update(float dt) {
    if (!autoScrolling_) return;
    autoElapsed_ += dt;
    const float t = std::min(1.0f, autoElapsed_ / autoDuration_);
    // Eases out: the move starts fast and slows towards the end, so half the time covers 0.75 of
    // the distance.
    const float eased = 1 - (1 - t) * (1 - t);
    setContentOffset(autoFrom_ + (autoTo_ - autoFrom_) * eased);
    if (t >= 1) stopAutoScroll();
}

// Both points are converted before subtracting, so the result is in the view's own units even when
// the view is scaled or rotated. An axis the direction doesn't allow gives 0.
Point UIScrollView::travel(Point fromWorld, Point toWorld) const {
    const Point d = convertToNodeSpace(toWorld) - convertToNodeSpace(fromWorld);
    return Point(movesX(direction_) ? d.x : 0, movesY(direction_) ? d.y : 0);
}

bool UIScrollView::onTouchBegan(Touch* touch) {
    stopAutoScroll();
    dragging_ = true;
    dragStartTouch_ = touch->location();
    dragStartOffset_ = contentOffset();
    return UIWidget::onTouchBegan(touch);
}

void UIScrollView::onTouchMoved(Touch* touch) {
    // Works from the offset at the start of the drag rather than adding up steps, so travel lost
    // to clamping at an edge doesn't shift the content relative to the finger later.
    if (dragging_) setContentOffset(dragStartOffset_ + travel(dragStartTouch_, touch->location()));
    fireTouchEvent(TouchEventKind::Moved);
}

void UIScrollView::onTouchEnded(Touch*) {
    dragging_ = false;
    setHighlighted(false);
    fireTouchEvent(TouchEventKind::Ended);
}

void UIScrollView::onTouchCancelled(Touch* touch) {
    dragging_ = false;
    UIWidget::onTouchCancelled(touch);
}

void UIScrollView::watchChildTouch(Touch* touch) { childTouchStart_ = touch->location(); }

// The distance is tested per allowed axis and must exceed the limit: in a vertical view, 30
// sideways and 8 upwards still leaves the touch with the child.
bool UIScrollView::wantsChildTouch(Touch* touch) const {
    if (!isTouchEnabled() || !isEnabled() || direction_ == ScrollDirection::None) return false;
    const Point d = travel(childTouchStart_, touch->location());
    return std::fabs(d.x) > kTakeOverDistance || std::fabs(d.y) > kTakeOverDistance;
}

void UIScrollView::takeChildTouch(Touch* touch) {
    stopAutoScroll();
    dragging_ = true;
    // Starting from the current location, not from childTouchStart_, keeps the content from
    // jumping by the distance already travelled.
    dragStartTouch_ = touch->location();
    dragStartOffset_ = contentOffset();
    UIWidget::onTouchBegan(touch);
}

void UIScrollView::addChild(Node* child) { inner_->addChild(child); }
void UIScrollView::addChild(Node* child, int z) { inner_->addChild(child, z); }
void UIScrollView::addChild(Node* child, int z, int tag) { inner_->addChild(child, z, tag); }
void UIScrollView::addChild(Node* child, int z, const std::string& name) { inner_->addChild(child, z, name); }

// A child that isn't in the container, including null, goes to Node's version, which works on the
// view's direct children.
void UIScrollView::removeChild(Node* child, bool cleanup) {
    if (child && child->parent() == inner_) inner_->removeChild(child, cleanup);
    else Node::removeChild(child, cleanup);
}

void UIScrollView::removeAllChildren(bool cleanup) { inner_->removeAllChildren(cleanup); }

void UIScrollView::layoutChildren(std::vector<UIWidget*>& out) const { inner_->layoutChildren(out); }

// The cast is unchecked, so `other` must be a scroll view.
void UIScrollView::copyPropertiesFrom(const UIWidget& other) {
    UIPanel::copyPropertiesFrom(other);
    const auto& o = static_cast<const UIScrollView&>(other);
    setDirection(o.direction_);
    setInnerContainerSize(o.innerContainerSize());
    inner_->setColor(o.inner_->color());
    inner_->setOpacity(o.inner_->opacity());
}

void UIScrollView::copyChildrenFrom(const UIWidget& other) {
    UIPanel::copyChildrenFrom(other);
    // The offset comes last because adding an item to a list resizes its container and can move
    // it.
    setContentOffset(static_cast<const UIScrollView&>(other).contentOffset());
}

// ---- UIListView ----

UIListView* UIListView::create() { return autoreleased(new UIListView()); }

UIListView::~UIListView() {
    for (UIWidget* item : items_) item->release();
    releaseAndClear(model_);
}

UIWidget* UIListView::createCloneInstance() const { return create(); }

void UIListView::pushBackItem(UIWidget* item) { insertItem(item, items_.size()); }

// The list takes its own reference besides adding the item to the container. The item must be in
// the container before refreshView, which would otherwise drop it. The container's children follow
// the order of adding; only items_ holds the list order.
void UIListView::insertItem(UIWidget* item, std::size_t index) {
    if (!item) return;
    if (item->parent()) {
        lune::log("UIListView: the item \"%s\" already has a parent", item->name().c_str());
        return;
    }
    index = std::min(index, items_.size());
    item->retain();
    items_.insert(items_.begin() + long(index), item);
    innerContainer()->addChild(item);
    refreshView();
}

void UIListView::removeItem(std::size_t index) {
    if (index >= items_.size()) return;
    UIWidget* item = items_[index];
    items_.erase(items_.begin() + long(index));
    if (item->parent() == innerContainer()) innerContainer()->removeChild(item, true);
    // Released last, so the pointer stays valid while the container lets go of the item.
    item->release();
    refreshView();
}

void UIListView::removeLastItem() {
    if (!items_.empty()) removeItem(items_.size() - 1);
}

void UIListView::removeAllItems() {
    std::vector<UIWidget*> old;
    // Emptying items_ first means code run by the removals sees no half-cleared list, and the
    // layout is redone only once.
    old.swap(items_);
    for (UIWidget* item : old) {
        if (item->parent() == innerContainer()) innerContainer()->removeChild(item, true);
        item->release();
    }
    refreshView();
}

void UIListView::removeAllChildren(bool cleanup) {
    removeAllItems();
    // Clears what is left in the container, such as children put there through addChild, which
    // never become items.
    UIScrollView::removeAllChildren(cleanup);
}

long UIListView::indexOf(const UIWidget* item) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == item) return long(i);
    return -1;
}

void UIListView::setItemModel(UIWidget* model) { assignRetained(model_, model); }

void UIListView::pushBackDefaultItem() { insertDefaultItem(items_.size()); }

void UIListView::insertDefaultItem(std::size_t index) {
    if (model_) insertItem(model_->clone(), index);
}

void UIListView::setItemsMargin(float m) {
    margin_ = std::isfinite(m) ? std::max(0.0f, m) : 0.0f;
    refreshView();
}

void UIListView::setGravity(ListGravity g) {
    gravity_ = g;
    refreshView();
}

void UIListView::setDirection(ScrollDirection d) {
    // A list runs one way only.
    UIScrollView::setDirection(d == ScrollDirection::Horizontal ? d : ScrollDirection::Vertical);
    refreshView();
}

void UIListView::onSizeChanged() {
    UIScrollView::onSizeChanged();
    // This resizes only the container, not the list itself, so it doesn't lead back here.
    if (innerContainer()) refreshView();
}

// Walks items_ rather than the container's children, so the list order survives when the children
// are added back one by one.
void UIListView::layoutChildren(std::vector<UIWidget*>& out) const {
    for (UIWidget* item : items_)
        if (item->parent() == innerContainer()) out.push_back(item);
}

// Drops stray items, adds up the scaled extents and margins, sizes the container, then places each
// item. Three items 50 high with margin 10 total 170; in a view 200 high the container stays at
// 200 and the boxes span 150 to 200, 90 to 140 and 30 to 80.
void UIListView::refreshView() {
    UIPanel* inner = innerContainer();
    if (!inner) return;
    // Items someone took out of the container are no longer items.
    for (std::size_t i = items_.size(); i-- > 0;) {
        // The list's own reference keeps the item valid for this check even after its removal from
        // the container. Going backwards lets erase shift only entries already checked.
        if (items_[i]->parent() != inner) {
            items_[i]->release();
            items_.erase(items_.begin() + long(i));
        }
    }
    const bool vertical = direction() != ScrollDirection::Horizontal;
    float total = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Size s = items_[i]->contentSize();
        total += vertical ? s.height * std::fabs(items_[i]->scaleY()) : s.width * std::fabs(items_[i]->scaleX());
        if (i > 0) total += margin_;
    }
    const Size view = contentSize();
    setInnerContainerSize(vertical ? Size(view.width, total) : Size(total, view.height));
    // Read back because the container may be larger than asked for, and the first item must start
    // at its real top.
    const Size in = inner->contentSize();
    auto across = [this](float room, float extent) {
        switch (gravity_) {
            case ListGravity::Start: return 0.0f;
            case ListGravity::Center: return (room - extent) / 2;
            case ListGravity::End: return room - extent;
        }
        return 0.0f;
    };
    float cursor = vertical ? in.height : 0;
    for (UIWidget* item : items_) {
        const float w = item->contentSize().width * std::fabs(item->scaleX());
        const float h = item->contentSize().height * std::fabs(item->scaleY());
        // An item that ignores its anchor is positioned by its lower-left corner, hence the zero
        // anchor.
        const Point a = item->isIgnoringAnchorPointForPosition() ? Point() : item->anchorPoint();
        if (vertical) {
            // The item's box spans [cursor - h, cursor]; the anchor places it.
            item->setPosition(across(in.width, w) + a.x * w, cursor - h + a.y * h);
            cursor -= h + margin_;
        } else {
            // `across` measures from the top here while y grows upwards, so the result is
            // subtracted from the height.
            const float top = in.height - across(in.height, h);  // Start is the top
            item->setPosition(cursor + a.x * w, top - h + a.y * h);
            cursor += w + margin_;
        }
    }
}

void UIListView::dropLayoutChild(UIWidget* child) {
    const long at = indexOf(child);
    if (at >= 0) removeItem(static_cast<std::size_t>(at));
    else child->removeFromParent();
}

void UIListView::copyPropertiesFrom(const UIWidget& other) {
    UIScrollView::copyPropertiesFrom(other);
    const auto& o = static_cast<const UIListView&>(other);
    margin_ = o.margin_;
    gravity_ = o.gravity_;
    // Cloned so that the two lists don't share one model widget.
    if (o.model_) setItemModel(o.model_->clone());
}

bool UIScrollView::ownsDrawingNode(const Node* n) const { return n == inner_ || UIPanel::ownsDrawingNode(n); }

}  // namespace lune
