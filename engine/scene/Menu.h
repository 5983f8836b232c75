// Menus of items that react to the single touch: an item is selected while the touch is on it and
// activated (its callback runs) when the touch ends on it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Layer.h"

namespace lune {

class Sprite;
class TouchListener;

class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem*)>;
    static MenuItem* create(Callback cb);

    void setCallback(Callback cb) { callback_ = std::move(cb); }
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool on) { enabled_ = on; }
    bool isSelected() const { return selected_; }
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    // Runs the callback when enabled.
    virtual void activate();
    // The item's rectangle in its parent's space.
    Rect rect() const { return boundingBox(); }

protected:
    MenuItem();
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// An item shown by pictures: the normal one, the selected one (when given) while selected, the
// disabled one (when given) while disabled. Selecting it posts "pressBtn" with the normal image.
class MenuItemImage : public MenuItem {
public:
    // Files through the texture cache; null when the normal picture cannot be loaded. Empty names
    // for the selected or disabled pictures mean none.
    static MenuItemImage* create(const std::string& normal, const std::string& selected, const std::string& disabled,
                                 Callback cb);
    static MenuItemImage* create(const std::string& normal, const std::string& selected, Callback cb) {
        return create(normal, selected, "", std::move(cb));
    }
    // From nodes (sprites from frames, for example); normal must not be null.
    static MenuItemImage* createWithImages(Node* normal, Node* selected, Node* disabled, Callback cb);

    Node* normalImage() const { return normal_; }
    Node* selectedImage() const { return selected_img_; }
    Node* disabledImage() const { return disabled_; }
    void setNormalImage(Node* n);
    void setSelectedImage(Node* n);
    void setDisabledImage(Node* n);

    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;

private:
    MenuItemImage() = default;
    void replaceImage(Node*& slot, Node* n);
    void updateImages();
    Node* normal_ = nullptr;
    Node* selected_img_ = nullptr;
    Node* disabled_ = nullptr;
};

class Menu : public Layer {
public:
    static Menu* create();
    static Menu* create(const std::vector<MenuItem*>& items);
    ~Menu() override;

    void addItem(MenuItem* item) { addChild(item); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on);
    // Lays the items out in a centred column / row around the menu's origin.
    void alignItemsVertically(float padding = 5);
    void alignItemsHorizontally(float padding = 5);
    MenuItem* selectedItem() const { return selectedItem_; }
    // The enabled, visible item under a world point, top-most first (null for none).
    MenuItem* itemAt(Point world) const;
    TouchListener* touchListener() const { return listener_; }

private:
    Menu();
    TouchListener* listener_ = nullptr;
    MenuItem* selectedItem_ = nullptr;  // a child while set
    bool enabled_ = true;
};

}  // namespace lune
