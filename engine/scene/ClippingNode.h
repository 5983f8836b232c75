// Clips its children (and itself) to its content rectangle. The clip is the rectangle's
// axis-aligned bounds on the frame, so it is exact for nodes that are not turned.
#pragma once

#include "engine/scene/Node.h"

namespace lune {

// Runs node's own Node::visit, inside a clip to its content rectangle when `clip` is on and there is
// something to draw. Nodes that clip on request (clipping nodes, clipping panels) visit through it.
void visitClippedToContent(Node* node, Renderer* r, const Affine& parentToFrame, bool clip);

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Size size);

    bool isClippingEnabled() const { return enabled_; }
    void setClippingEnabled(bool on) { enabled_ = on; }

    void visit(Renderer* r, const Affine& parentToFrame) override;

private:
    ClippingNode() = default;
    bool enabled_ = true;
};

}  // namespace lune
