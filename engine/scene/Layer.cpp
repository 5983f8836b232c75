/*
 * Sets up layers with their anchor, colour, opacity and size.
 */
#include "engine/scene/Layer.h"

#include "engine/scene/Stage.h"

namespace lune {

Layer* Layer::create() { return autoreleased(new Layer()); }

Layer::Layer() {
    setAnchorPoint(Point(0.5f, 0.5f));
    // nodeToParentTransform then adds the anchor offset to the position, so resizing a layer
    // leaves its lower-left corner in place.
    setIgnoreAnchorPointForPosition(true);
}

ColorLayer* ColorLayer::create(Rgba color, Size size) { return autoreleased(new ColorLayer(color, size)); }

ColorLayer* ColorLayer::create(Rgba color) { return create(color, Stage::instance().viewport().designSize()); }

ColorLayer::ColorLayer(Rgba color, Size size) {
    setColor(color.rgb());
    setOpacity(color.a);
    setContentSize(size);
}

}  // namespace lune
