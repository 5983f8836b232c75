/*
 * Lets nodes be drawn into a texture, which then shows as a node of its own or through a sprite.
 * Each object owns a renderer bound to the texture's image. Call begin, then visit for each node,
 * then end; outside that pair visit logs and draws nothing, while clear doesn't check for it.
 */
#include "engine/scene/RenderTexture.h"

#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"

namespace lune {

RenderTexture* RenderTexture::create(int width, int height) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        assertSoft("RenderTexture is invalid");
        return nullptr;
    }
    auto* rt = autoreleased(new RenderTexture());
    assignRetained(rt->texture_, Texture::createEmpty(width, height));
    rt->renderer_ = std::make_unique<Renderer>(&rt->texture_->image());
    rt->setAnchorPoint(Point(0.5f, 0.5f));
    rt->setContentSize(rt->texture_->contentSize());
    return rt;
}

RenderTexture::~RenderTexture() {
    releaseAndClear(sprite_);
    // The renderer was given a pointer to the texture's image, so it goes before the texture is
    // released.
    renderer_.reset();
    releaseAndClear(texture_);
}

Sprite* RenderTexture::sprite() {
    if (!sprite_) assignRetained(sprite_, Sprite::createWithTexture(texture_));
    return sprite_;
}

void RenderTexture::begin() {
    // Calls don't nest: a second begin only logs, and one end closes both.
    if (drawing_) log("RenderTexture: begin while already drawing");
    drawing_ = true;
}

void RenderTexture::beginWithClear(Rgba straight) {
    begin();
    clear(straight);
}

void RenderTexture::end() {
    if (!drawing_) log("RenderTexture: end without begin");
    drawing_ = false;
}

void RenderTexture::clear(Rgba straight) { renderer_->clear(straight); }

// Flips y, since image rows run downwards: at height 100, world y 0 maps to 100 and y 100 to 0.
Affine RenderTexture::worldToTexture() const { return Affine{1, 0, 0, -1, 0, float(texture_->height())}; }

void RenderTexture::visit(Node* node) {
    if (!node) return;
    if (!drawing_) {
        log("RenderTexture: visit outside begin/end is ignored");
        return;
    }
    // The node's own visit adds its transform, so only the parent's is passed in.
    const Affine parentToWorld = node->parent() ? node->parent()->nodeToWorldTransform() : Affine();
    node->visit(renderer_.get(), worldToTexture().concat(parentToWorld));
}

bool RenderTexture::saveToFile(const std::string& path) const { return texture_->image().savePng(path); }

void RenderTexture::draw(Renderer* r, const Affine& nodeToFrame) {
    if (r == renderer_.get()) return;  // never into itself
    const Size s = contentSize();
    const Affine texelToLocal{1, 0, 0, -1, 0, s.height};
    r->drawTexture(texture_->image(), Rect(Point(), texture_->contentSize()), nodeToFrame.concat(texelToLocal),
                   Rgba(displayedColor(), displayedOpacity()), blend_);
}

}  // namespace lune
