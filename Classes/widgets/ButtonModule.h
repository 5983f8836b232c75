// A button with a caption: a MyButton and, for a caption key, the key's language text (the key
// itself when the language has none) in the normal font at 26 points over a black shadow moved
// (2, -2). The caption sits over the button's centre, which is the module's origin.
#pragma once

#include <string>

#include "Classes/widgets/MyButton.h"
#include "engine/scene/Layer.h"

namespace lune {
class TextLabel;
}

class ButtonModule : public lune::Layer {
public:
    static constexpr float kCaptionSize = 26;
    static constexpr float kShadowX = 2, kShadowY = -2;

    // Null when the normal frame is missing. An empty caption key gives no caption labels.
    static ButtonModule* createButton(const std::string& normalFrame, const std::string& selectedFrame,
                                      lune::Object* target, lune::MenuItem::Callback selector,
                                      const std::string& caption, bool swallow);
    // Null when normalNode is null.
    static ButtonModule* createButtonByNode(lune::Node* normalNode, lune::Node* selectedNode, lune::Object* target,
                                            lune::MenuItem::Callback selector, const std::string& caption,
                                            bool swallow);

    // The item's size unless set otherwise.
    lune::Size getSize() const { return size_; }
    // Sets the module's size (and its content size).
    void setMySize(lune::Size size);

    MyButton* button() const { return button_; }
    lune::TextLabel* captionLabel() const { return caption_; }
    lune::TextLabel* shadowLabel() const { return shadow_; }

    // The caption for a key: its language text, else the key itself.
    static std::string captionFor(const std::string& key);

private:
    ButtonModule() = default;
    static ButtonModule* withButton(MyButton* button, const std::string& caption);

    MyButton* button_ = nullptr;         // child
    lune::TextLabel* caption_ = nullptr;  // a child while set
    lune::TextLabel* shadow_ = nullptr;   // a child while set
    lune::Size size_;
};
