// Layers: plain grouping nodes, and a layer filled with one colour.
#pragma once

#include "engine/core/Color.h"
#include "engine/render/BlendFunc.h"
#include "engine/scene/Node.h"

namespace lune {

// Anchor (0.5, 0.5), content size zero; the position places the lower-left corner (the anchor is
// only the centre of rotation and scaling).
class Layer : public Node {
public:
    static Layer* create();
    Layer();
};

// Fills its content rectangle with its colour and opacity.
class ColorLayer : public Layer {
public:
    static ColorLayer* create(Rgba color, Size size);
    // Sized to the stage's design size.
    static ColorLayer* create(Rgba color);
    ColorLayer(Rgba color, Size size);

    Rgba fillColor() const { return Rgba(displayedColor(), displayedOpacity()); }
    void changeWidth(float w) { setContentSize(Size(w, contentSize().height)); }
    void changeHeight(float h) { setContentSize(Size(contentSize().width, h)); }

    // Drawn by the renderer's solid fill (engine/scene/ColorLayerDraw.cpp).
    BlendFunc blendFunc() const { return blend_; }
    void setBlendFunc(BlendFunc b) { blend_ = b; }
    void draw(Renderer* r, const Affine& nodeToFrame) override;

private:
    BlendFunc blend_ = BlendFunc::normal();
};

}  // namespace lune
