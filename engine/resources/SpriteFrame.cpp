/*
 * Describes one picture inside a texture and computes where its texels land in the untrimmed
 * picture's space, holding a reference to the texture for as long as the frame lives.
 */
#include "engine/resources/SpriteFrame.h"

namespace lune {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect, bool rotated, Point offset, Size originalSize) {
    auto* f = new SpriteFrame();
    assignRetained(f->texture_, texture);
    f->rect_ = rect;
    f->rotated_ = rotated;
    f->offset_ = offset;
    f->originalSize_ = originalSize;
    return autoreleased(f);
}

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect) {
    return create(texture, rect, false, Point(), rect.size);
}

SpriteFrame::~SpriteFrame() { releaseAndClear(texture_); }

Rect SpriteFrame::textureRegion() const {
    if (!rotated_) return rect_;
    return Rect(rect_.origin, Size(rect_.size.height, rect_.size.width));
}

// Centres the trimmed picture, then shifts it by the offset: 60 wide within 100 with offset 5
// gives x = 20 + 5 = 25.
Point SpriteFrame::trimmedOrigin() const {
    return Point((originalSize_.width - rect_.size.width) * 0.5f + offset_.x,
                 (originalSize_.height - rect_.size.height) * 0.5f + offset_.y);
}

Affine SpriteFrame::texelToLocal() const {
    const Point o = trimmedOrigin();
    Affine m;
    if (!rotated_) {
        // Texel row 0 is the top of the picture.
        m.a = 1; m.b = 0; m.c = 0; m.d = -1;
        m.tx = o.x - rect_.origin.x;
        m.ty = o.y + rect_.size.height + rect_.origin.y;
    } else {
        // Stored turned clockwise: the texel column runs up the picture, the texel row along it.
        m.a = 0; m.b = 1; m.c = 1; m.d = 0;
        // The axes swap, so x comes from the texel row and y from the column; the texel at
        // rect_.origin lands on the trimmed picture's lower-left corner.
        m.tx = o.x - rect_.origin.y;
        m.ty = o.y - rect_.origin.x;
    }
    return m;
}

SpriteFrame* SpriteFrame::clone() const { return create(texture_, rect_, rotated_, offset_, originalSize_); }

}  // namespace lune
