/*
 * Turns touches into presses on the menu items among its children. A touch passes through began,
 * moved and then ended or cancelled; tracking_ admits one touch at a time and selected_ holds the
 * item under the finger. The listener's callbacks capture this object, so the destructor takes the
 * listener out of the dispatcher before anything else.
 */
#include "Classes/widgets/UILuaButton.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Classes/widgets/MyButton.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"

UILuaButton* UILuaButton::create() { return lune::autoreleased(new UILuaButton()); }

UILuaButton::UILuaButton() {
    listener_ = lune::TouchListener::create();
    listener_->retain();
    listener_->swallow = false;
    listener_->onBegan = [this](lune::Touch* t) { return began(t); };
    listener_->onMoved = [this](lune::Touch* t) { moved(t); };
    listener_->onEnded = [this](lune::Touch* t) { ended(t); };
    listener_->onCancelled = [this](lune::Touch*) { cancelled(); };
    lune::TouchDispatcher::instance().addListener(listener_, this);
}

UILuaButton::~UILuaButton() {
    lune::TouchDispatcher::instance().removeListener(listener_);
    lune::releaseAndClear(listener_);
    lune::releaseAndClear(selected_);
}

lune::MenuItem* UILuaButton::itemAt(lune::Point world) const {
    // Children are kept in drawing order; the scripts expect the latest item to win.
    std::vector<lune::MenuItem*> items;
    for (lune::Node* n : children())
        if (auto* item = dynamic_cast<lune::MenuItem*>(n)) items.push_back(item);
    std::stable_sort(items.begin(), items.end(),
                     [](const lune::MenuItem* a, const lune::MenuItem* b) { return a->arrivalOrder() > b->arrivalOrder(); });
    for (lune::MenuItem* item : items)
        if (menuItemTakes(item, world)) return item;
    return nullptr;
}

void UILuaButton::select(lune::MenuItem* item) {
    // Keeps the menu alive while the selection passes from the old item to the new one.
    lune::Ref<UILuaButton> keep(this);
    moveSelection(selected_, item);
}

bool UILuaButton::began(lune::Touch* t) {
    if (tracking_ || !enabled_ || !nodeAndAncestorsVisible(this)) return false;
    lune::MenuItem* item = itemAt(t->location());
    if (!item) return false;
    tracking_ = true;
    select(item);
    return true;
}

void UILuaButton::moved(lune::Touch* t) {
    // Sliding onto another item selects that one, and sliding off all of them clears the
    // selection.
    if (tracking_) select(itemAt(t->location()));
}

void UILuaButton::ended(lune::Touch* t) {
    tracking_ = false;
    if (!selected_) return;
    lune::Ref<UILuaButton> keep(this);
    // The item needs its own reference because selected_ gives up the menu's. The selection is
    // cleared before activating, so the item's action finds the menu at rest and may remove the
    // item or the menu.
    lune::Ref<lune::MenuItem> item(selected_);
    lune::releaseAndClear(selected_);
    item->unselected();
    const lune::Point d = t->location() - t->startLocation();
    // A release 12 across and 15 up from the start is a tap; one 20 across is not, even if it ends
    // on the same item.
    if (std::fabs(d.x) < kTapSlop && std::fabs(d.y) < kTapSlop) item->activate();
}

void UILuaButton::cancelled() {
    tracking_ = false;
    select(nullptr);
}
