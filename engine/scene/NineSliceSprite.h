// A picture stretched to any size by nine slices: the corners keep their size, the edges stretch
// along one axis and the centre along both.
#pragma once

#include <string>

#include "engine/render/BlendFunc.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/scene/Node.h"

namespace lune {

class NineSliceSprite : public Node {
public:
    // capInsets: the stretching centre, in the picture's pixels measured from its top-left corner
    // (x right, y down). An empty rectangle takes the middle third in each direction.
    static NineSliceSprite* create(const std::string& file, const Rect& capInsets = Rect());
    static NineSliceSprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    static NineSliceSprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect());
    ~NineSliceSprite() override;

    // The size it is drawn at (its content size).
    void setPreferredSize(Size s) { setContentSize(s); }
    Size preferredSize() const { return contentSize(); }
    Size originalSize() const { return frame_ ? frame_->originalSize() : Size(); }
    void setCapInsets(const Rect& insets);
    Rect capInsets() const { return insets_; }
    SpriteFrame* spriteFrame() const { return frame_; }
    void setSpriteFrame(SpriteFrame* frame);

    BlendFunc blendFunc() const { return blend_; }
    void setBlendFunc(BlendFunc b) { blend_ = b; }

    void draw(Renderer* r, const Affine& nodeToFrame) override;

private:
    NineSliceSprite();
    SpriteFrame* frame_ = nullptr;
    Rect insets_;
    BlendFunc blend_ = BlendFunc::normal();
};

}  // namespace lune
