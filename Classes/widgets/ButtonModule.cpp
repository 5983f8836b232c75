/*
 * Wraps a MyButton in a layer and draws an optional two-label caption over it. Both public
 * factories first make the MyButton, from frame names or from nodes, and pass it to withButton,
 * which does the shared assembly.
 */
#include "Classes/widgets/ButtonModule.h"

#include "Classes/app/GameConfig.h"
#include "Classes/loader/LanManager.h"
#include "engine/scene/TextLabel.h"

// The lookup result is copied on return, so the caller does not depend on the language table's
// storage.
std::string ButtonModule::captionFor(const std::string& key) {
    const std::string& text = LanManager::getInstance()->getMyTextByName(key);
    return text.empty() ? key : text;
}

ButtonModule* ButtonModule::withButton(MyButton* button, const std::string& caption) {
    // A failed button creation arrives here as null and is passed on, so the factories need no
    // test of their own.
    if (!button) return nullptr;
    auto* m = lune::autoreleased(new ButtonModule());
    m->setAnchorPoint(lune::Point(0.5f, 0.5f));
    m->button_ = button;
    m->addChild(button);
    // The size is taken from the button's item, as a layer does not grow with its children.
    m->setMySize(button->item()->contentSize());
    if (!caption.empty()) {
        const std::string text = captionFor(caption);
        m->shadow_ = lune::TextLabel::create(text, normalFontName, kCaptionSize);
        m->caption_ = lune::TextLabel::create(text, normalFontName, kCaptionSize);
        if (m->shadow_) {
            // The shadow is added before the caption, so the caption is drawn on top of it.
            m->shadow_->setColor(lune::Rgb::black());
            m->shadow_->setPosition(kShadowX, kShadowY);
            m->addChild(m->shadow_);
        }
        if (m->caption_) {
            m->caption_->setPosition(0, 0);
            m->addChild(m->caption_);
        }
    }
    return m;
}

ButtonModule* ButtonModule::createButton(const std::string& normalFrame, const std::string& selectedFrame,
                                         lune::Object* target, lune::MenuItem::Callback selector,
                                         const std::string& caption, bool swallow) {
    return withButton(MyButton::creatMyButton(normalFrame, selectedFrame, target, std::move(selector), swallow),
                      caption);
}

ButtonModule* ButtonModule::createButtonByNode(lune::Node* normalNode, lune::Node* selectedNode,
                                               lune::Object* target, lune::MenuItem::Callback selector,
                                               const std::string& caption, bool swallow) {
    return withButton(MyButton::creatMyButton(normalNode, selectedNode, target, std::move(selector), swallow),
                      caption);
}

void ButtonModule::setMySize(lune::Size size) {
    size_ = size;
    setContentSize(size);
}
