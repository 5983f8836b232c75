/*
 * Draws a picture as up to nine separately scaled slices. The creation functions all end in
 * createWithSpriteFrame, which stores the frame and the cap insets; draw then works out slice
 * edges in the picture and in the node and maps one onto the other. The node's content size is the
 * size drawn.
 */
#include "engine/scene/NineSliceSprite.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"

namespace lune {

NineSliceSprite* NineSliceSprite::create(const std::string& file, const Rect& capInsets) {
    Texture* t = TextureCache::instance().addImage(file);
    if (!t) {
        log("NineSliceSprite: cannot make a nine-slice sprite of \"%s\"", file.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(SpriteFrame::create(t, Rect(Point(), t->contentSize())), capInsets);
}

NineSliceSprite* NineSliceSprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return nullptr;
    auto* s = autoreleased(new NineSliceSprite());
    s->setSpriteFrame(frame);
    s->setCapInsets(capInsets);
    return s;
}

NineSliceSprite* NineSliceSprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    return createWithSpriteFrame(SpriteFrameCache::instance().spriteFrameByName(name), capInsets);
}

NineSliceSprite::NineSliceSprite() { setAnchorPoint(Point(0.5f, 0.5f)); }

NineSliceSprite::~NineSliceSprite() { releaseAndClear(frame_); }

void NineSliceSprite::setSpriteFrame(SpriteFrame* frame) {
    assignRetained(frame_, frame);
    // Taking a frame resets the content size, so a preferred size has to be set after it. A null
    // frame leaves the size alone, and draw then does nothing.
    if (frame) setContentSize(frame->originalSize());
}

void NineSliceSprite::setCapInsets(const Rect& insets) { insets_ = insets; }

void NineSliceSprite::draw(Renderer* r, const Affine& nodeToFrame) {
    if (!frame_ || !frame_->texture()) return;
    const Size orig = frame_->originalSize();
    const Size size = contentSize();
    if (orig.width <= 0 || orig.height <= 0 || size.width <= 0 || size.height <= 0) return;
    Rect ins = insets_;
    // A 30 by 60 picture without insets gets a centre of 10 by 20 at (10, 20).
    if (ins.size.width <= 0 || ins.size.height <= 0) ins = Rect(orig.width / 3, orig.height / 3, orig.width / 3, orig.height / 3);
    // Slice edges in the picture (y up): left, centre and right columns; bottom, centre, top rows.
    const float sx[4] = {0, ins.minX(), ins.maxX(), orig.width};
    // Insets count down from the top, these edges up from the bottom. With a height of 60 and
    // insets from 10 to 40, the edges are 0, 20, 50 and 60.
    const float sy[4] = {0, orig.height - ins.maxY(), orig.height - ins.minY(), orig.height};
    // The same edges in the node: corners keep their size (shrunk evenly when the node is smaller).
    const float cornerW = sx[1] + (sx[3] - sx[2]), cornerH = sy[1] + (sy[3] - sy[2]);
    // Corners of 20 and 20 in a node 30 wide give 0.75: each is drawn 15 wide and the centre
    // column vanishes.
    const float kx = cornerW > size.width ? size.width / cornerW : 1.0f;
    const float ky = cornerH > size.height ? size.height / cornerH : 1.0f;
    const float dx[4] = {0, sx[1] * kx, size.width - (sx[3] - sx[2]) * kx, size.width};
    const float dy[4] = {0, sy[1] * ky, size.height - (sy[3] - sy[2]) * ky, size.height};
    const Affine texelToPicture = frame_->texelToLocal();
    const Affine pictureToTexel = texelToPicture.inverse();
    const Image& img = frame_->texture()->image();
    const Rgba tint(displayedColor(), displayedOpacity());
    const Rect region = frame_->textureRegion();
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const float sw = sx[i + 1] - sx[i], sh = sy[j + 1] - sy[j];
            const float dw = dx[i + 1] - dx[i], dh = dy[j + 1] - dy[j];
            // Skips empty slices, such as a column with no inset, and keeps the divisions below
            // from meeting zero.
            if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
            // Picture slice -> node slice.
            Affine place{dw / sw, 0, 0, dh / sh, dx[i] - sx[i] * dw / sw, dy[j] - sy[j] * dh / sh};
            // The slice is cut to the frame's own region, so it does not pick up texels of
            // neighbouring pictures in a shared texture.
            Rect src = pictureToTexel.applyRect(Rect(sx[i], sy[j], sw, sh)).intersection(region);
            // Read the transforms from right to left: texel to picture, picture slice to node
            // slice, node to frame. A slice from 10 to 20 shown from 10 to 70 is scaled by 6 and
            // shifted by -50.
            r->drawTexture(img, src, nodeToFrame.concat(place).concat(texelToPicture), tint, blend_, program());
        }
}

}  // namespace lune
