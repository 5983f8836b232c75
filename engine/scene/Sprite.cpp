/*
 * Builds sprites from files, textures and cached frames, and draws them. A plain texture or
 * rectangle is first wrapped in a SpriteFrame, so whatever is shown ends up in setSpriteFrame,
 * which retains the frame and sizes the node from it. Drawing reads that frame back and maps its
 * texels to node space through localFromTexel.
 */
#include "engine/scene/Sprite.h"

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"

namespace lune {

Sprite* Sprite::create() { return autoreleased(new Sprite()); }

Sprite* Sprite::create(const std::string& file) {
    Texture* t = TextureCache::instance().addImage(file);
    if (!t) {
        log("Sprite: cannot make a sprite of \"%s\"", file.c_str());
        return nullptr;
    }
    Sprite* s = createWithTexture(t);
    // The texture factories know no file name, so it is recorded here, once the sprite exists.
    s->pictureName_ = file;
    return s;
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    Texture* t = TextureCache::instance().addImage(file);
    if (!t) {
        log("Sprite: cannot make a sprite of \"%s\"", file.c_str());
        return nullptr;
    }
    Sprite* s = createWithTexture(t, rect);
    s->pictureName_ = file;
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    if (!texture) return nullptr;
    Sprite* s = create();
    s->setTexture(texture);
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect) {
    if (!texture) return nullptr;
    Sprite* s = create();
    s->setSpriteFrame(SpriteFrame::create(texture, rect));
    return s;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    Sprite* s = create();
    s->setSpriteFrame(frame);
    return s;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    Sprite* s = createWithSpriteFrame(SpriteFrameCache::instance().spriteFrameByName(name));
    if (s) s->pictureName_ = name;
    return s;
}

Sprite::Sprite() { setAnchorPoint(Point(0.5f, 0.5f)); }

Sprite::~Sprite() {
    releaseAndClear(frame_);
}

void Sprite::setTexture(Texture* texture) {
    if (!texture) {
        releaseAndClear(frame_);
        setContentSize(Size());
        return;
    }
    setSpriteFrame(SpriteFrame::create(texture, Rect(Point(), texture->contentSize())));
}

void Sprite::setTextureRect(const Rect& rect) {
    // The rectangle refers to the texture already shown, so without one the call changes nothing.
    if (!texture()) return;
    setSpriteFrame(SpriteFrame::create(texture(), rect));
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    assignRetained(frame_, frame);
    setContentSize(frame ? frame->originalSize() : Size());
}

bool Sprite::setSpriteFrame(const std::string& cachedName) {
    SpriteFrame* f = SpriteFrameCache::instance().spriteFrameByName(cachedName);
    // A name missing from the cache leaves the present frame and picture name untouched.
    if (!f) return false;
    setSpriteFrame(f);
    pictureName_ = cachedName;
    return true;
}

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    // With a null on either side, the answer is true only when both are null.
    if (!frame || !frame_) return frame == frame_;
    // Separate frame objects count as the same picture when texture, rectangle and rotation agree;
    // trimming is not compared.
    return frame == frame_ || (frame->texture() == frame_->texture() && frame->rect() == frame_->rect() &&
                               frame->isRotated() == frame_->isRotated());
}

Affine Sprite::localFromTexel() const {
    Affine m = frame_ ? frame_->texelToLocal() : Affine();
    const Size s = contentSize();
    // Mirrors after the frame's own mapping, within the whole content width, so trimmed margins
    // swap sides too. At width 100, x = 30 lands on -30 + 100 = 70.
    if (flipX()) m = Affine{-1, 0, 0, 1, s.width, 0}.concat(m);
    if (flipY()) m = Affine{1, 0, 0, -1, 0, s.height}.concat(m);
    return m;
}

void Sprite::draw(Renderer* r, const Affine& nodeToFrame) {
    if (!frame_ || !frame_->texture()) return;
    r->drawTexture(frame_->texture()->image(), frame_->textureRegion(), nodeToFrame.concat(localFromTexel()),
                   Rgba(displayedColor(), displayedOpacity()), blend_, program());
}

}  // namespace lune
