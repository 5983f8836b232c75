/*
 * Fits the design area onto the frame and converts points both ways. Each accepted change of frame
 * or design runs update, which caches the scales and the pixel rectangle. Both conversions read
 * that cache, so they stay inverse to each other.
 */
#include "engine/scene/Viewport.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace lune {

void Viewport::setFrameSize(Size pixels) {
    if (pixels.width < 0 || pixels.height < 0) {
        log("Viewport: ignoring negative frame size %gx%g", pixels.width, pixels.height);
        return;
    }
    frame_ = pixels;
    update();
}

void Viewport::setDesignResolution(Size design, FitPolicy policy) {
    if (!(design.width > 0 && design.height > 0)) {
        log("Viewport: ignoring design resolution %gx%g", design.width, design.height);
        return;
    }
    design_ = design;
    policy_ = policy;
    designSet_ = true;
    update();
}

void Viewport::update() {
    const Size d = designSize();
    if (!(d.width > 0 && d.height > 0) || !(frame_.width > 0 && frame_.height > 0)) {
        // Nothing to fit yet: identity scale, the design area at the origin.
        scaleX_ = scaleY_ = 1;
        rect_ = Rect(0, 0, d.width, d.height);
        return;
    }
    scaleX_ = frame_.width / d.width;
    scaleY_ = frame_.height / d.height;
    // A 960 x 640 design on a 1920 x 1080 frame gives scales 2 and 1.6875; the smaller wins, so
    // the area is 1620 x 1080 with borders of 150 left and right.
    if (policy_ == FitPolicy::ShowAll) scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
    const float w = d.width * scaleX_, h = d.height * scaleY_;
    rect_ = Rect((frame_.width - w) * 0.5f, (frame_.height - h) * 0.5f, w, h);
}

Affine Viewport::designToFrame() const {
    const Size d = designSize();
    Affine t;
    t.a = scaleX_;
    // The negative scale turns y over, so ty is the bottom edge of the rectangle, where design y =
    // 0 lands.
    t.d = -scaleY_;
    t.tx = rect_.origin.x;
    t.ty = rect_.origin.y + d.height * scaleY_;
    return t;
}

Point Viewport::frameToDesign(Point pixel) const {
    const Size d = designSize();
    return {(pixel.x - rect_.origin.x) / scaleX_, d.height - (pixel.y - rect_.origin.y) / scaleY_};
}

void Viewport::reset() { *this = Viewport(); }

}  // namespace lune
