// A rectangle of a texture that a sprite shows, with the trimming and rotation of sprite sheets.
#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"

namespace lune {

class SpriteFrame : public Object {
public:
    // rect: the frame's picture in the texture, in texels (x right, y down), with its unrotated
    // width and height; a rotated frame is stored turned 90 degrees clockwise, covering
    // rect.height x rect.width texels from rect.origin.
    // offset: the centre of the trimmed picture relative to the centre of the untrimmed one (y up).
    // originalSize: the untrimmed size.
    static SpriteFrame* create(Texture* texture, const Rect& rect, bool rotated, Point offset, Size originalSize);
    // The whole rectangle, untrimmed and unrotated.
    static SpriteFrame* create(Texture* texture, const Rect& rect);
    ~SpriteFrame() override;

    Texture* texture() const { return texture_; }
    const Rect& rect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    Point offset() const { return offset_; }
    Size originalSize() const { return originalSize_; }
    // The texels the frame covers in the texture (rotation applied).
    Rect textureRegion() const;
    // Lower-left corner of the trimmed picture inside the untrimmed one (y up).
    Point trimmedOrigin() const;
    // Maps texels of the frame's region to the untrimmed picture's space (y up, origin lower-left).
    Affine texelToLocal() const;

    SpriteFrame* clone() const;

private:
    SpriteFrame() = default;
    Texture* texture_ = nullptr;
    Rect rect_;
    bool rotated_ = false;
    Point offset_;
    Size originalSize_;
};

}  // namespace lune
