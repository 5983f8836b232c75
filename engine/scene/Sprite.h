// A node showing a texture rectangle or a sprite frame (trimmed and rotated frames included),
// tinted by its displayed colour and opacity, mirrored by its flips, blended by its blend pair and
// shaded by its program.
#pragma once

#include <string>

#include "engine/render/BlendFunc.h"
#include "engine/render/ShaderProgram.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/scene/Node.h"

namespace lune {

class Sprite : public Node {
public:
    // An empty sprite (draws nothing until it gets a texture or frame).
    static Sprite* create();
    // A picture file through the texture cache; null (logged) when it cannot be loaded.
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // From the sprite-frame cache; null when the frame is not there.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    Sprite();
    ~Sprite() override;

    Texture* texture() const { return frame_ ? frame_->texture() : nullptr; }
    // The whole texture.
    void setTexture(Texture* texture);
    // A rectangle of the current texture (texels, y down); the content size becomes its size.
    void setTextureRect(const Rect& rect);
    Rect textureRect() const { return frame_ ? frame_->rect() : Rect(); }

    // The frame shown; the content size becomes its untrimmed size.
    void setSpriteFrame(SpriteFrame* frame);
    bool setSpriteFrame(const std::string& cachedName);
    SpriteFrame* spriteFrame() const { return frame_; }
    bool isFrameDisplayed(const SpriteFrame* frame) const;

    // The file or cached frame name the sprite was made from or last given (empty otherwise).
    const std::string& pictureName() const { return pictureName_; }
    void setPictureName(const std::string& name) { pictureName_ = name; }

    BlendFunc blendFunc() const { return blend_; }
    void setBlendFunc(BlendFunc b) { blend_ = b; }

    // Node space (content, y up) to texel space of the current frame, flips included.
    Affine localFromTexel() const;

    void draw(Renderer* r, const Affine& nodeToFrame) override;

private:
    SpriteFrame* frame_ = nullptr;
    std::string pictureName_;
    BlendFunc blend_ = BlendFunc::normal();
};

}  // namespace lune
