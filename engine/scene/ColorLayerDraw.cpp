/*
 * Draws a colour layer as one untextured rectangle in its displayed colour and opacity.
 */
#include "engine/render/Renderer.h"
#include "engine/scene/Layer.h"

namespace lune {

void ColorLayer::draw(Renderer* r, const Affine& nodeToFrame) {
    r->fillRect(Rect(Point(), contentSize()), nodeToFrame, fillColor(), blend_);
}

}  // namespace lune
