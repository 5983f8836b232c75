/*
 * Turns one touch at a time into a press on a child menu item. The constructor wires a listener to
 * began, moved, ended and cancelled: began claims the touch and selects an item, moved picks again
 * as the finger travels or gives up, and ended activates whatever is still selected. They share
 * tracking_, start_, gaveUp_ and selected_, and tracking_ makes began refuse a second finger until
 * the first ends or is cancelled.
 */
#include "Classes/widgets/MyButton.h"

#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"

bool nodeAndAncestorsVisible(const lune::Node* node) {
    for (const lune::Node* n = node; n; n = n->parent())
        if (!n->isVisible()) return false;
    return true;
}

bool menuItemTakes(const lune::MenuItem* item, lune::Point world) {
    return item->isVisible() && item->isEnabled() &&
           lune::Rect(lune::Point(), item->contentSize()).contains(item->convertToNodeSpace(world));
}

// The early return keeps a finger moving within one item from calling selected() again and posting
// "pressBtn" on each move. The old item hears unselected() while it is still retained.
void moveSelection(lune::MenuItem*& selected, lune::MenuItem* item) {
    if (item == selected) return;
    if (selected) selected->unselected();
    lune::assignRetained(selected, item);
    if (item) item->selected();
}

MyButton::MyButton() {
    listener_ = lune::TouchListener::create();
    listener_->retain();
    listener_->swallow = false;
    listener_->onBegan = [this](lune::Touch* t) { return began(t); };
    listener_->onMoved = [this](lune::Touch* t) { moved(t); };
    listener_->onEnded = [this](lune::Touch*) { ended(); };
    listener_->onCancelled = [this](lune::Touch*) { cancelled(); };
    lune::TouchDispatcher::instance().addListener(listener_, this);
}

MyButton::~MyButton() {
    // The listener's callbacks capture a bare this, so it leaves the dispatcher before the button
    // is gone.
    lune::TouchDispatcher::instance().removeListener(listener_);
    lune::releaseAndClear(listener_);
    lune::releaseAndClear(selected_);
}

MyButton* MyButton::withItem(MyMenuItem* item, bool swallow) {
    if (!item) return nullptr;
    auto* b = lune::autoreleased(new MyButton());
    b->item_ = item;
    b->swallow_ = swallow;
    b->addChild(item);
    return b;
}

MyButton* MyButton::creatMyButton(const std::string& normalFrame, const std::string& selectedFrame,
                                  lune::Object* target, lune::MenuItem::Callback selector, bool swallow) {
    return withItem(MyMenuItem::createWithFrames(normalFrame, selectedFrame, target, std::move(selector)), swallow);
}

MyButton* MyButton::creatMyButton(lune::Node* normalNode, lune::Node* selectedNode, lune::Object* target,
                                  lune::MenuItem::Callback selector, bool swallow) {
    MyButton* b = withItem(MyMenuItem::create(normalNode, selectedNode, target, std::move(selector)), swallow);
    if (b) b->setContentSize(b->item_->contentSize());
    return b;
}

lune::MenuItem* MyButton::itemAt(lune::Point world) const {
    for (lune::Node* n : children()) {
        auto* item = dynamic_cast<lune::MenuItem*>(n);
        if (item && menuItemTakes(item, world)) return item;
    }
    return nullptr;
}

void MyButton::select(lune::MenuItem* item) {
    // Selecting an item posts a notification, and an observer could release the button while
    // moveSelection still works on its member by reference.
    lune::Ref<MyButton> keep(this);
    moveSelection(selected_, item);
}

bool MyButton::began(lune::Touch* t) {
    if (tracking_ || !enabled_ || !nodeAndAncestorsVisible(this)) return false;
    lune::MenuItem* item = itemAt(t->location());
    if (!item) return false;
    start_ = t->location();
    gaveUp_ = false;
    tracking_ = true;
    select(item);
    return true;
}

void MyButton::moved(lune::Touch* t) {
    if (!tracking_ || gaveUp_) return;
    // From (100, 100), a finger at (140, 100) still holds the press; at (130, 130), about 42 away,
    // it is given up. tracking_ stays true, so later moves select nothing and ended finds no item
    // to activate.
    if (!clickWithMove_ && t->location().distance(start_) > kGiveUpDistance) {
        gaveUp_ = true;
        select(nullptr);
        return;
    }
    select(itemAt(t->location()));
}

void MyButton::ended() {
    tracking_ = false;
    if (!selected_) return;
    // The callback run by activate() may drop the button or the item, so both are held until
    // return. selected_ is cleared first, so the callback sees the press as over.
    lune::Ref<MyButton> keep(this);
    lune::Ref<lune::MenuItem> item(selected_);
    lune::releaseAndClear(selected_);
    item->unselected();
    item->activate();
}

void MyButton::cancelled() {
    tracking_ = false;
    select(nullptr);
}
