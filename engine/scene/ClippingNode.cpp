#include "engine/scene/ClippingNode.h"

#include "engine/render/Renderer.h"

namespace lune {

ClippingNode* ClippingNode::create() { return autoreleased(new ClippingNode()); }

ClippingNode* ClippingNode::create(Size size) {
    ClippingNode* c = create();
    c->setContentSize(size);
    return c;
}

void ClippingNode::visit(Renderer* r, const Affine& parentToFrame) {
    if (!r || !enabled_ || !isVisible()) {
        Node::visit(r, parentToFrame);
        return;
    }
    const Affine toFrame = parentToFrame.concat(nodeToParentTransform());
    r->pushClip(toFrame.applyRect(Rect(Point(), contentSize())));
    Node::visit(r, parentToFrame);
    r->popClip();
}

}  // namespace lune
