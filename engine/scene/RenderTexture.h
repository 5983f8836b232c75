// A texture that nodes are drawn into, shown like a sprite.
//
// Between begin() and end(), visit(node) draws a node (with its children, blend functions and
// programs) where it stands in the world: world (design) point (x, y) lands on texel
// (x, height - y), one texel per design unit. The node itself shows the texture centred on its
// position (anchor (0.5, 0.5), content size = the texture size).
#pragma once

#include <memory>

#include "engine/render/BlendFunc.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace lune {

class Sprite;

class RenderTexture : public Node {
public:
    // Null, with "RenderTexture is invalid" asserted softly, for a size that is not positive or
    // larger than 8192 on a side. Starts transparent.
    static RenderTexture* create(int width, int height);
    ~RenderTexture() override;

    Texture* texture() const { return texture_; }
    // A sprite showing the texture (made on first use; not a child).
    Sprite* sprite();

    void begin();
    void beginWithClear(Rgba straight);
    // Draws `node` where it stands in the world. Only between begin() and end().
    void visit(Node* node);
    void end();
    bool isDrawing() const { return drawing_; }
    // The renderer drawing into the texture, and the world-to-texture transform, for callers
    // that draw by hand.
    Renderer* targetRenderer() { return renderer_.get(); }
    Affine worldToTexture() const;
    void clear(Rgba straight);

    bool saveToFile(const std::string& path) const;

    BlendFunc blendFunc() const { return blend_; }
    void setBlendFunc(BlendFunc b) { blend_ = b; }

    using Node::visit;
    void draw(Renderer* r, const Affine& nodeToFrame) override;

private:
    RenderTexture() = default;
    Texture* texture_ = nullptr;
    Sprite* sprite_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    bool drawing_ = false;
    BlendFunc blend_ = BlendFunc::normal();
};

}  // namespace lune
