/*
 * Draws a node's subtree between pushClip and popClip, so the clip covers both its own drawing and
 * its children's.
 */
#include "engine/scene/ClippingNode.h"

#include "engine/render/Renderer.h"

namespace lune {

ClippingNode* ClippingNode::create() { return autoreleased(new ClippingNode()); }

ClippingNode* ClippingNode::create(Size size) {
    ClippingNode* c = create();
    c->setContentSize(size);
    return c;
}

void visitClippedToContent(Node* node, Renderer* r, const Affine& parentToFrame, bool clip) {
    if (!r || !clip || !node->isVisible()) {
        // The qualified call skips virtual dispatch; a plain visit() would lead back through
        // ClippingNode::visit and recurse without end.
        node->Node::visit(r, parentToFrame);
        return;
    }
    const Affine toFrame = parentToFrame.concat(node->nodeToParentTransform());
    r->pushClip(toFrame.applyRect(Rect(Point(), node->contentSize())));
    node->Node::visit(r, parentToFrame);
    r->popClip();
}

void ClippingNode::visit(Renderer* r, const Affine& parentToFrame) {
    visitClippedToContent(this, r, parentToFrame, enabled_);
}

}  // namespace lune
