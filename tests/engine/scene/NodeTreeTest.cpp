/*
 * Checks how a node tree sorts, finds, refuses, visits and removes children, and how enter, exit
 * and cleanup reach them. Most tests build a small tree under a root held by a Ref, since a root
 * has no parent to keep it alive, and then compare child names, counters or the shared journal
 * with the expected order. Remover and Meddler change the tree from inside a visit, an enter or an
 * exit, where the parent is still walking its children.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/scene/Layer.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/LogCapture.h"

using namespace lune;
using lune::test::namesOf;
using lune::test::ProbeNode;

namespace {

class NodeTreeTest : public lune::test::SceneFixture {};

// The node comes from create, so the caller owns no reference. It must be added to a parent before
// the pool is drained if it is to stay alive.
Node* named(const std::string& name) {
    Node* n = Node::create();
    n->setName(name);
    return n;
}

}  // namespace

TEST_F(NodeTreeTest, ChildrenSortByZThenArrival) {
    Ref<Node> root(Node::create());
    root->addChild(named("a"), 1);
    root->addChild(named("b"), -1);
    root->addChild(named("c"), 0);
    root->addChild(named("d"), 1);
    root->addChild(named("e"), -1);
    root->addChild(named("f"));  // the child's own z order: 0
    // z -1 gives b, e; z 0 gives c, f; z 1 gives a, d. Within each group the order of the addChild
    // calls decides.
    EXPECT_EQ(namesOf(root->children()), (std::vector<std::string>{"b", "e", "c", "f", "a", "d"}));
    EXPECT_EQ(root->childCount(), 6u);
}

TEST_F(NodeTreeTest, ReorderArrivesAnewAmongEqualZ) {
    Ref<Node> root(Node::create());
    for (const char* n : {"a", "b", "c"}) root->addChild(named(n), 0);
    Node* a = root->getChildByName("a");
    Node* c = root->getChildByName("c");

    // Setting the same z order keeps the place.
    a->setZOrder(0);
    EXPECT_EQ(namesOf(root->children()), (std::vector<std::string>{"a", "b", "c"}));
    // Leaving and coming back to z 0 puts "a" after the others of z 0.
    a->setZOrder(5);
    EXPECT_EQ(namesOf(root->children()), (std::vector<std::string>{"b", "c", "a"}));
    // At z 5 "a" was last because of its z. Back at 0 it stays last only because the move gave it
    // a newer arrival; with its first arrival it would stand before "b" again.
    root->reorderChild(a, 0);
    EXPECT_EQ(namesOf(root->children()), (std::vector<std::string>{"b", "c", "a"}));
    root->reorderChild(c, -3);
    EXPECT_EQ(namesOf(root->children()), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(c->zOrder(), -3);
    // Not a child: ignored.
    Ref<Node> stranger(Node::create());
    // The node's own z must stay 0 as well: the refusal comes before the value is stored.
    root->reorderChild(stranger.get(), 9);
    EXPECT_EQ(stranger->zOrder(), 0);
}

TEST_F(NodeTreeTest, LookupsByTagAndName) {
    Ref<Node> root(Node::create());
    Node* a = named("a");
    // An integer third argument sets the tag, while a string, as for "b" below, sets the name.
    root->addChild(a, 0, 7);
    Node* b = Node::create();
    root->addChild(b, 2, std::string("b"));
    Node* deep = named("deep");
    Node* mid = named("mid");
    a->addChild(mid);
    mid->addChild(deep);
    Node* deepTwin = named("deep");
    // Both nodes named "deep" sit below different children. "a" has z 0 and "b" has z 2, so the
    // search from the root enters a's subtree first, even though its match lies one level deeper.
    b->addChild(deepTwin);

    EXPECT_EQ(a->tag(), 7);
    EXPECT_EQ(root->getChildByTag(7), a);
    EXPECT_EQ(root->getChildByTag(8), nullptr);
    EXPECT_EQ(root->getChildByName("b"), b);
    EXPECT_EQ(root->getChildByName("deep"), nullptr);  // not a direct child
    EXPECT_EQ(root->findByName("deep"), deep);          // depth first: a's subtree comes first
    EXPECT_EQ(b->findByName("deep"), deepTwin);
    EXPECT_EQ(root->findByName("nobody"), nullptr);

    root->removeChildByTag(7);
    // The pool has not been drained since "a" was created, so the pointer can still be read after
    // the parent has let go.
    EXPECT_EQ(a->parent(), nullptr);
    root->removeChildByName("b");
    EXPECT_EQ(root->childCount(), 0u);
    root->removeChildByName("b");  // nothing left: no effect
}

TEST_F(NodeTreeTest, RefusedAdditionsLeaveTheTreeAlone) {
    test::LogCapture log;
    Ref<Node> root(Node::create());
    Node* child = Node::create();
    Node* grand = Node::create();
    root->addChild(child);
    child->addChild(grand);

    root->addChild(nullptr);
    EXPECT_TRUE(log.hasLine("Assert failed: addChild: the child is null"));
    Ref<Node> other(Node::create());
    // The refusal must leave the first parent in place: grand stays below child and other stays
    // empty.
    other->addChild(grand);
    EXPECT_TRUE(log.hasLine("Assert failed: addChild: the child already has a parent"));
    EXPECT_EQ(grand->parent(), child);
    // This would close a loop root, child, grand, root. The root has no parent, so the check for
    // an existing parent cannot catch it; the ancestors of the receiving node have to be looked
    // at.
    grand->addChild(root.get());
    Ref<Node> lone(Node::create());
    lone->addChild(lone.get());
    // One line comes from adding the root below its grandchild, the other from adding lone to
    // itself.
    EXPECT_EQ(log.countContaining("Assert failed: addChild: a node cannot be added below itself"), 2u);
    EXPECT_EQ(lone->childCount(), 0u);
    EXPECT_EQ(grand->childCount(), 0u);
    EXPECT_EQ(other->childCount(), 0u);
    EXPECT_EQ(root->parent(), nullptr);
}

TEST_F(NodeTreeTest, VisitDrawsNegativeChildrenThenSelfThenTheRest) {
    Ref<ProbeNode> root(ProbeNode::create("root", &journal));
    ProbeNode* back = ProbeNode::create("back", &journal);
    ProbeNode* front = ProbeNode::create("front", &journal);
    ProbeNode* mid = ProbeNode::create("mid", &journal);
    ProbeNode* backChild = ProbeNode::create("backChild", &journal);
    ProbeNode* hidden = ProbeNode::create("hidden", &journal);
    ProbeNode* underHidden = ProbeNode::create("underHidden", &journal);
    root->addChild(front, 2);
    root->addChild(mid, 0);
    root->addChild(back, -1);
    back->addChild(backChild, 0);
    root->addChild(hidden, 1);
    hidden->addChild(underHidden);
    hidden->setVisible(false);

    // The children sort as back -1, mid 0, hidden 1, front 2. The root draws itself between the
    // negative ones and the rest, and back finishes its own subtree before the root draws.
    root->visit(test::testRenderer(), Affine::identity());
    EXPECT_EQ(journal, (std::vector<std::string>{"draw back", "draw backChild", "draw root", "draw mid", "draw front"}));
    // Visit order follows the drawing; hidden subtrees are not reached.
    EXPECT_LT(back->visitOrder(), backChild->visitOrder());
    EXPECT_LT(backChild->visitOrder(), root->visitOrder());
    EXPECT_LT(root->visitOrder(), mid->visitOrder());
    EXPECT_LT(mid->visitOrder(), front->visitOrder());
    // A visit order of 0 is what a node has before its first visit.
    EXPECT_EQ(hidden->visitOrder(), 0u);
    EXPECT_EQ(underHidden->visitOrder(), 0u);

    // Without a renderer nothing draws, but the order still advances.
    journal.clear();
    // front was visited last, so it holds the highest number of the first pass. A root number
    // above it shows that the second pass went on counting instead of starting over.
    const uint64_t before = front->visitOrder();
    root->visit(nullptr, Affine::identity());
    EXPECT_TRUE(journal.empty());
    EXPECT_GT(root->visitOrder(), before);
    EXPECT_GT(front->visitOrder(), mid->visitOrder());
}

namespace {

// Removes nodes while being drawn.
class Remover : public Node {
public:
    std::vector<Node*> victims;
    bool removeSelf = false;
    void draw(Renderer*, const Affine&) override {
        // The nodes leave the parent's child list while that parent's visit is still going through
        // it.
        for (Node* v : victims) v->removeFromParent();
        // Emptied so that a later draw does not touch pointers to nodes that may be destroyed.
        victims.clear();
        if (removeSelf) removeFromParent();
    }
};

}  // namespace

TEST_F(NodeTreeTest, ChildrenRemovedDuringVisitAreSafe) {
    Ref<Node> root(Node::create());
    auto* first = new Remover();
    Node* second = named("second");
    Node* third = named("third");
    root->addChild(first, 0);
    root->addChild(second, 0);
    root->addChild(third, 0);
    first->victims = {second};
    first->removeSelf = true;
    first->release();  // only the parent holds it now
    // Drops the pool's references to second and third, leaving the parent as their holder.
    // Otherwise the removed node would outlive the visit and the live count below would not fall
    // by two.
    AutoreleasePool::current().drain();
    const auto live = Object::liveCount();

    root->visit(test::testRenderer(), Affine::identity());
    // "first" and "second" are gone (destroyed after their visits ended); "third" still drew.
    EXPECT_EQ(namesOf(root->children()), std::vector<std::string>{"third"});
    // There is no drain between the visit and this count, so both nodes must be destroyed by the
    // time visit returns.
    EXPECT_EQ(Object::liveCount(), live - 2);
    EXPECT_GT(third->visitOrder(), 0u);
}

namespace {

// On enter, removes a sibling and adds a new child to its parent.
class Meddler : public ProbeNode {
public:
    // Both pointers are used once and then cleared, so the exit does nothing unless the test sets
    // them again.
    Node* victim = nullptr;
    Node* newcomer = nullptr;
    bool onExitToo = false;
    void onEnter() override {
        // The base runs first, so this node has already been entered when the siblings change.
        ProbeNode::onEnter();
        meddle();
    }
    void onExit() override {
        ProbeNode::onExit();
        if (onExitToo) meddle();
    }

private:
    void meddle() {
        if (victim) victim->removeFromParent();
        // Needs a parent whenever newcomer is set; the new child becomes a sibling of this node.
        if (newcomer) parent()->addChild(newcomer);
        victim = newcomer = nullptr;
    }
};

}  // namespace

TEST_F(NodeTreeTest, SiblingsChangedDuringEnterAndExitAreHandled) {
    Ref<Node> root(Node::create());
    auto* meddler = new Meddler();
    // The Refs keep both nodes readable after the tree has dropped them.
    Ref<ProbeNode> victim(ProbeNode::create("victim"));
    Ref<ProbeNode> newcomer(ProbeNode::create("newcomer"));
    root->addChild(meddler);
    root->addChild(victim.get());
    meddler->release();
    // Set before the root enters, because the meddler acts in its own onEnter, ahead of victim in
    // the child order.
    meddler->victim = victim.get();
    meddler->newcomer = newcomer.get();

    root->onEnter();
    EXPECT_EQ(victim->enters, 0);  // removed before its turn came
    EXPECT_EQ(victim->parent(), nullptr);
    // The root is already entering its children when this one arrives. It must not be entered a
    // second time when the walk goes on.
    EXPECT_EQ(newcomer->enters, 1);  // entered once, by addChild
    EXPECT_TRUE(newcomer->isRunning());

    Ref<ProbeNode> late(ProbeNode::create("late"));
    // For the exit, the node that just came in is the one to be removed, and a fresh one takes its
    // place.
    meddler->victim = newcomer.get();
    meddler->newcomer = late.get();
    meddler->onExitToo = true;
    root->onExit();
    EXPECT_EQ(newcomer->exits, 1);  // exited by its removal, not twice
    EXPECT_EQ(late->enters, 0);     // added to a parent that is leaving
    EXPECT_FALSE(late->isRunning());
    // The addition itself succeeds; only the enter is left out.
    EXPECT_EQ(late->parent(), root.get());
    EXPECT_FALSE(root->isRunning());
}

TEST_F(NodeTreeTest, RemoveAllChildrenExitsAndCleansEach) {
    Ref<Node> root(Node::create());
    root->addChild(ProbeNode::create("a", &journal));
    root->addChild(ProbeNode::create("b", &journal));
    // The root has to be running, otherwise removal would have no exit to deliver.
    root->onEnter();
    journal.clear();
    root->removeAllChildren(true);
    // Each child gets its exit and then its cleanup before the next child is touched.
    EXPECT_EQ(journal, (std::vector<std::string>{"exit a", "cleanup a", "exit b", "cleanup b"}));
    EXPECT_EQ(root->childCount(), 0u);

    root->addChild(ProbeNode::create("c", &journal));
    // Drops the enter noted when "c" joined the running root.
    journal.clear();
    root->removeAllChildren(false);
    // With false the child still exits, but its cleanup is left out.
    EXPECT_EQ(journal, std::vector<std::string>{"exit c"});
    root->onExit();
}

TEST_F(NodeTreeTest, LayersAndScenesHaveTheirDefaults) {
    Stage::instance().viewport().setDesignResolution(Size(640, 960), FitPolicy::ShowAll);
    Ref<Layer> layer(Layer::create());
    EXPECT_EQ(layer->anchorPoint(), Point(0.5f, 0.5f));
    EXPECT_EQ(layer->contentSize(), Size(0, 0));
    EXPECT_TRUE(layer->isIgnoringAnchorPointForPosition());
    Ref<Scene> scene(Scene::create());
    EXPECT_EQ(scene->contentSize(), Size(640, 960));
    Ref<ColorLayer> full(ColorLayer::create(Rgba(10, 20, 30, 40)));
    EXPECT_EQ(full->contentSize(), Size(640, 960));
    // The colour is split: the first three channels become the node's colour and the fourth its
    // opacity.
    EXPECT_EQ(full->color(), Rgb(10, 20, 30));
    EXPECT_EQ(full->opacity(), 40);
    Ref<ColorLayer> small(ColorLayer::create(Rgba(1, 2, 3, 4), Size(5, 6)));
    EXPECT_EQ(small->contentSize(), Size(5, 6));
    EXPECT_EQ(small->fillColor(), Rgba(1, 2, 3, 4));
    // The position places the lower-left corner of a layer.
    full->setPosition(10, 20);
    // If the anchor of (0.5, 0.5) counted, the corner of this 640x960 layer would land at (10 -
    // 320, 20 - 480) = (-310, -460) instead.
    EXPECT_TRUE(full->convertToWorldSpace(Point(0, 0)).nearlyEquals(Point(10, 20)));
}
