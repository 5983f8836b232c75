/*
 * Turns touches into selection and activation of menu items. A menu registers a swallowing
 * listener whose handlers look up the item under the touch with itemAt and hold it retained in
 * selectedItem_ until the touch ends, is cancelled or moves off it. Image items keep up to three
 * pictures as children and show one of them, chosen again on each change of picture, selection or
 * enabled state.
 */
#include "engine/scene/Menu.h"

#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Sprite.h"

namespace lune {

MenuItem* MenuItem::create(Callback cb) {
    auto* m = autoreleased(new MenuItem());
    m->callback_ = std::move(cb);
    return m;
}

MenuItem::MenuItem() { setAnchorPoint(Point(0.5f, 0.5f)); }

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    Ref<MenuItem> keep(this);  // the callback may remove the item
    // A copy, because the callback may call setCallback on this item, which would destroy the
    // function while it runs.
    Callback cb = callback_;
    cb(this);
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected, const std::string& disabled,
                                     Callback cb) {
    Sprite* n = Sprite::create(normal);
    if (!n) return nullptr;
    Sprite* s = selected.empty() ? nullptr : Sprite::create(selected);
    Sprite* d = disabled.empty() ? nullptr : Sprite::create(disabled);
    return createWithImages(n, s, d, std::move(cb));
}

MenuItemImage* MenuItemImage::createWithImages(Node* normal, Node* selected, Node* disabled, Callback cb) {
    if (!normal) return nullptr;
    auto* m = autoreleased(new MenuItemImage());
    m->callback_ = std::move(cb);
    m->setNormalImage(normal);
    m->setSelectedImage(selected);
    m->setDisabledImage(disabled);
    return m;
}

// The slot is a plain pointer; the reference that keeps the picture alive is the one the child
// list holds. Anchor and position are reset so that the picture's lower-left corner sits on the
// item's.
void MenuItemImage::replaceImage(Node*& slot, Node* n) {
    if (slot == n) return;
    if (slot) removeChild(slot, true);
    slot = n;
    if (n) {
        n->setAnchorPoint(Point(0, 0));
        n->setPosition(0, 0);
        addChild(n);
    }
    updateImages();
}

void MenuItemImage::setNormalImage(Node* n) {
    replaceImage(normal_, n);
    // The normal picture alone sets the item's size, and so the area itemAt tests. Passing null
    // keeps the previous size.
    if (normal_) setContentSize(normal_->contentSize());
}

void MenuItemImage::setSelectedImage(Node* n) { replaceImage(selected_img_, n); }

void MenuItemImage::setDisabledImage(Node* n) { replaceImage(disabled_, n); }

// Disabled wins over selected: a disabled item without a disabled picture shows the normal one,
// even if it is still selected.
void MenuItemImage::updateImages() {
    Node* shown = normal_;
    if (!enabled_ && disabled_) shown = disabled_;
    else if (enabled_ && isSelected() && selected_img_) shown = selected_img_;
    for (Node* n : {normal_, selected_img_, disabled_})
        if (n) n->setVisible(n == shown);
}

void MenuItemImage::selected() {
    MenuItem::selected();
    updateImages();
    NotificationCenter::instance().post("pressBtn", normal_);
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemImage::setEnabled(bool on) {
    MenuItem::setEnabled(on);
    updateImages();
}

Menu* Menu::create() { return autoreleased(new Menu()); }

Menu* Menu::create(const std::vector<MenuItem*>& items) {
    Menu* m = create();
    for (MenuItem* i : items)
        if (i) m->addItem(i);
    return m;
}

Menu::Menu() {
    listener_ = TouchListener::create();
    listener_->retain();
    listener_->swallow = true;
    listener_->onBegan = [this](Touch* t) {
        if (!enabled_ || !isVisible()) return false;
        MenuItem* item = itemAt(t->location());
        if (!item) return false;
        assignRetained(selectedItem_, item);
        item->selected();
        return true;
    };
    listener_->onMoved = [this](Touch* t) {
        MenuItem* item = itemAt(t->location());
        // Also returns while the touch stays outside every item. Without this check each small
        // move would select the item again and repeat its "pressBtn" post.
        if (item == selectedItem_) return;
        if (selectedItem_) selectedItem_->unselected();
        assignRetained(selectedItem_, item);
        if (item) item->selected();
    };
    listener_->onEnded = [this](Touch*) {
        if (!selectedItem_) return;
        // The local reference keeps the item alive through its callback, and clearing the member
        // first means the callback already sees a menu with no selection.
        Ref<MenuItem> item(selectedItem_);
        releaseAndClear(selectedItem_);
        item->unselected();
        item->activate();
    };
    listener_->onCancelled = [this](Touch*) {
        if (selectedItem_) selectedItem_->unselected();
        releaseAndClear(selectedItem_);
    };
    TouchDispatcher::instance().addListener(listener_, this);
}

Menu::~Menu() {
    // The handlers capture this, so the listener leaves the dispatcher before the members they use
    // are released.
    TouchDispatcher::instance().removeListener(listener_);
    releaseAndClear(listener_);
    releaseAndClear(selectedItem_);
}

void Menu::setEnabled(bool on) {
    enabled_ = on;
    listener_->enabled = on;
}

// Walks the sorted children backwards, against drawing order. The point is converted into each
// item's own space, so turned and scaled items are tested by their real outline.
MenuItem* Menu::itemAt(Point world) const {
    const auto& kids = children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        const Point local = item->convertToNodeSpace(world);
        if (Rect(Point(), item->contentSize()).contains(local)) return item;
    }
    return nullptr;
}

// The total starts at -padding because n items have n - 1 gaps. Heights 20 and 30 with padding 5
// give 55: the column starts at 27.5 and the centres land at 17.5 and -12.5. Positions are
// centres, which fits the (0.5, 0.5) anchor MenuItem sets.
void Menu::alignItemsVertically(float padding) {
    float total = -padding;
    for (Node* n : children()) total += n->contentSize().height * n->scaleY() + padding;
    float y = total / 2;
    for (Node* n : children()) {
        const float h = n->contentSize().height * n->scaleY();
        n->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    float total = -padding;
    for (Node* n : children()) total += n->contentSize().width * n->scaleX() + padding;
    float x = -total / 2;
    for (Node* n : children()) {
        const float w = n->contentSize().width * n->scaleX();
        n->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

}  // namespace lune
