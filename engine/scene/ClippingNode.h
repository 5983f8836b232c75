// Clips its children (and itself) to its content rectangle. The clip is the rectangle's
// axis-aligned bounds on the frame, so it is exact for nodes that are not turned.
#pragma once

#include "engine/scene/Node.h"

namespace lune {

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
