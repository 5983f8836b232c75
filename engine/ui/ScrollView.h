// A clipping view over a larger inner container that the finger drags, and a list view that lays
// its items out one after the other in it.
//
// The content offset is the inner container's lower-left corner in the view. Vertically it goes
// from (view height - inner height) (the top of the content at the top of the view) to 0 (the
// bottom at the bottom); horizontally from 0 (left) to (view width - inner width) (right). Drags
// never leave these bounds.
#pragma once

#include <vector>

#include "engine/ui/Widgets.h"

namespace lune {

enum class ScrollDirection { None, Vertical, Horizontal, Both };

class UIScrollView : public UIPanel {
public:
    // How far a finger travels along the scroll direction before the view takes a touch away from
    // the child widget it began on.
    static constexpr float kTakeOverDistance = 8;

    static UIScrollView* create();
    UIScrollView();
    WidgetKind kind() const override { return WidgetKind::ScrollView; }
    bool ownsDrawingNode(const Node* n) const override;

    UIPanel* innerContainer() const { return inner_; }
    Size innerContainerSize() const;
    // Never smaller than the view on either axis; the content's top stays where it was.
    void setInnerContainerSize(Size s);
    ScrollDirection direction() const { return direction_; }
    virtual void setDirection(ScrollDirection d);

    Point contentOffset() const;
    // Clamped to the bounds above.
    void setContentOffset(Point offset);
    Point minContentOffset() const;
    Point maxContentOffset() const;

    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    // Eased moves over `seconds` (at once for 0 or less); a touch on the view stops them.
    void scrollToTop(float seconds);
    void scrollToBottom(float seconds);
    void scrollToLeft(float seconds);
    void scrollToRight(float seconds);
    bool isAutoScrolling() const { return autoScrolling_; }
    bool isDragging() const { return dragging_; }

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    // A child below took the touch: remember where it began.
    void watchChildTouch(Touch* touch);
    // Whether the finger has gone far enough along the scroll direction to drag instead.
    bool wantsChildTouch(Touch* touch) const;
    // Starts dragging from the finger's current place (the child has been cancelled).
    void takeChildTouch(Touch* touch);

    // Children go into the inner container.
    void addChild(Node* child) override;
    void addChild(Node* child, int z) override;
    void addChild(Node* child, int z, int tag) override;
    void addChild(Node* child, int z, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren(bool cleanup = true) override;
    void layoutChildren(std::vector<UIWidget*>& out) const override;

    void update(float dt) override;

protected:
    UIWidget* createCloneInstance() const override;
    void copyPropertiesFrom(const UIWidget& other) override;
    void copyChildrenFrom(const UIWidget& other) override;
    void onSizeChanged() override;
    void scrollTo(Point target, float seconds);
    // After the content offset moved (a drag, an automatic scroll, a jump).
    virtual void scrolled() {}
    void stopAutoScroll();
    Point clampOffset(Point p) const;

private:
    // The finger's travel in the view's space, limited to the scroll direction.
    Point travel(Point fromWorld, Point toWorld) const;

    UIPanel* inner_ = nullptr;  // child
    ScrollDirection direction_ = ScrollDirection::Vertical;
    Size lastViewSize_;
    bool dragging_ = false;
    Point dragStartTouch_, dragStartOffset_;
    Point childTouchStart_;
    bool autoScrolling_ = false;
    Point autoFrom_, autoTo_;
    float autoElapsed_ = 0, autoDuration_ = 0;
};

// Where items sit across the list: Start is the left of a vertical list and the top of a
// horizontal one.
enum class ListGravity { Start, Center, End };

// A scroll view whose items stand one after the other from the top (vertical) or from the left
// (horizontal), separated by the items margin; the inner container grows to hold them all.
class UIListView : public UIScrollView {
public:
    static UIListView* create();
    UIListView() = default;
    ~UIListView() override;
    WidgetKind kind() const override { return WidgetKind::ListView; }

    void pushBackItem(UIWidget* item);
    // An index past the end appends.
    void insertItem(UIWidget* item, std::size_t index);
    void removeItem(std::size_t index);
    void removeLastItem();
    void removeAllItems();
    const std::vector<UIWidget*>& items() const { return items_; }
    std::size_t itemCount() const { return items_.size(); }
    UIWidget* itemAt(std::size_t index) const { return index < items_.size() ? items_[index] : nullptr; }
    // -1 when it is not an item.
    long indexOf(const UIWidget* item) const;

    // The widget pushBackDefaultItem clones (retained; not part of layout files).
    void setItemModel(UIWidget* model);
    UIWidget* itemModel() const { return model_; }
    void pushBackDefaultItem();
    void insertDefaultItem(std::size_t index);

    float itemsMargin() const { return margin_; }
    void setItemsMargin(float m);
    ListGravity gravity() const { return gravity_; }
    void setGravity(ListGravity g);
    void setDirection(ScrollDirection d) override;

    // Places the items and sizes the container; items taken out of the container meanwhile are
    // dropped from the list.
    void refreshView();

    void removeAllChildren(bool cleanup = true) override;
    void layoutChildren(std::vector<UIWidget*>& out) const override;
    void addLayoutChild(UIWidget* child) override { pushBackItem(child); }
    void dropLayoutChild(UIWidget* child) override;

protected:
    UIWidget* createCloneInstance() const override;
    void copyPropertiesFrom(const UIWidget& other) override;
    void onSizeChanged() override;

private:
    std::vector<UIWidget*> items_;  // retained
    UIWidget* model_ = nullptr;     // retained
    float margin_ = 0;
    ListGravity gravity_ = ListGravity::Center;
};

}  // namespace lune
