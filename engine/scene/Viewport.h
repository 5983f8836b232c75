// The frame (window or framebuffer, in pixels, y down) and the design resolution the game is laid
// out in (design units, y up), with the two ways of fitting one onto the other.
#pragma once

#include "engine/core/Geometry.h"

namespace lune {

enum class FitPolicy {
    ShowAll,   // one scale for both axes, the whole design area visible, borders centred
    ExactFit,  // each axis scaled on its own to fill the frame
};

class Viewport {
public:
    void setFrameSize(Size pixels);
    Size frameSize() const { return frame_; }
    // Until a design resolution is set, the design size follows the frame size (scale 1).
    void setDesignResolution(Size design, FitPolicy policy);
    Size designSize() const { return designSet_ ? design_ : frame_; }
    FitPolicy policy() const { return policy_; }
    bool hasDesignResolution() const { return designSet_; }

    // Pixels per design unit.
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // The design area on the frame, in pixels (for ShowAll the borders lie outside it).
    Rect viewportRect() const { return rect_; }
    // Design units (y up) to pixel rows (y down).
    Affine designToFrame() const;
    // Pixels (y down, as windows and mice report them) to design units (y up).
    Point frameToDesign(Point pixel) const;
    Point designToFramePoint(Point design) const { return designToFrame().apply(design); }

    void reset();

private:
    void update();

    Size frame_;
    Size design_;
    bool designSet_ = false;
    FitPolicy policy_ = FitPolicy::ExactFit;
    float scaleX_ = 1, scaleY_ = 1;
    Rect rect_;
};

}  // namespace lune
