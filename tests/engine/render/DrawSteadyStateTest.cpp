// Drawing frames in a steady state allocates nothing: standard and fragment programs (with and
// without a span form), progress timers, fills and triangles.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/engine/loop/AllocationCounter.h"
#include "tests/engine/render/RenderTestUtil.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"

namespace lune {
namespace {

// The per-pixel form returns the source colour unchanged; runPassThrough must give the same result
// for a whole span.
ColorF passThrough(const ColorF& s, const ColorF&, const std::vector<float>&) { return s; }
void preparePassThrough(const std::vector<float>&, void*) {}
// Copies n texels and ignores the prepared state and the colour argument. memmove allows out and
// texels to overlap.
void runPassThrough(const void*, const uint32_t* texels, uint32_t, uint32_t* out, int n) {
    std::memmove(out, texels, std::size_t(n) * sizeof(uint32_t));
}

TEST(DrawSteadyState, FramesAllocateNothingAfterTheFirst) {
    // Without a working counter both readings would match and the test would prove nothing.
    if (!test::allocationCounterWorks()) GTEST_SKIP() << "allocation counter is not linked in";
    ProgramCache::instance().reset();
    Texture* tex = Texture::create(test::solidImage(16, 16, Rgba(200, 120, 40, 200)));
    ShaderProgram* plain = ShaderProgram::createFragment(&passThrough);
    ShaderProgram* spanned = ShaderProgram::createFragment(&passThrough, {}, SpanProgram{&preparePassThrough, &runPassThrough});
    {
        const uint32_t in[3] = {0x80402010u, 0xffffffffu, 0u};
        uint32_t a[3], b[3];
        // Both forms shade the same three pixels and must agree bit for bit, so that which form a
        // draw uses cannot change the picture.
        spanned->shadePixels(in, 0xffffffffu, a, 3);
        spanned->shadeSpan(in, 0xffffffffu, b, 3);
        ASSERT_EQ(std::memcmp(a, b, sizeof a), 0);
    }

    Node* root = Node::create();
    // Holds the tree through the drain below, which would otherwise free it before the first
    // frame. The release at the end balances this.
    root->retain();
    ColorLayer* back = ColorLayer::create(Rgba(10, 20, 30, 255), Size(64, 64));
    root->addChild(back);
    for (int i = 0; i < 3; ++i) {
        Sprite* s = Sprite::createWithTexture(tex);
        s->setPosition(Point(12.0f + 18 * i, 20));
        s->setRotation(float(17 * i));
        // Sprite 0 keeps the standard program, 1 gets the per-pixel one and 2 the one with a span
        // form, so one visit covers all three.
        if (i == 1) s->setProgram(plain);
        if (i == 2) s->setProgram(spanned);
        root->addChild(s);
    }
    ProgressTimer* bar = ProgressTimer::create(Sprite::createWithTexture(tex));
    bar->setType(ProgressTimer::Type::Bar);
    bar->setPercentage(62.5f);
    bar->setPosition(Point(16, 48));
    root->addChild(bar);
    ProgressTimer* radial = ProgressTimer::create(Sprite::createWithTexture(tex));
    radial->setPosition(Point(44, 48));
    root->addChild(radial);
    // Empties the pool before counting, so that objects left from the setup are not still waiting
    // in it.
    AutoreleasePool::current().drain();

    Renderer r(64, 64);
    // Node y runs up and frame y down, so y becomes 64 - y: the sprites at y = 20 are drawn around
    // row 44.
    const Affine toFrame{1, 0, 0, -1, 0, 64};
    const Renderer::Vertex tri[3] = {{{2, 2}, {0, 0}, Rgba(255, 0, 0, 255)},
                                     {{60, 4}, {15, 0}, Rgba(0, 255, 0, 255)},
                                     {{30, 60}, {8, 15}, Rgba(0, 0, 255, 128)}};
    auto frame = [&](int k) {
        // A new percentage every frame makes the timer change its shape instead of repeating the
        // last one. The remainder keeps it within 0..100: k = 7 gives 91, k = 8 gives 104 % 101 =
        // 3.
        radial->setPercentage(float((k * 13) % 101));
        root->visit(&r, toFrame);
        r.drawTriangles(&tex->image(), tri, 3, BlendFunc::normal(), spanned);
        r.drawTriangles(&tex->image(), tri, 3, BlendFunc::additive(), plain);
    };
    frame(0);  // warm up: scratch buffers, prepared span state

    const uint64_t before = test::allocationCount();
    for (int k = 1; k <= 20; ++k) frame(k);
    // Compared once after all 20 frames, so no test macro runs between the two readings.
    EXPECT_EQ(test::allocationCount(), before);
    // Guards against a pass in which nothing was drawn.
    EXPECT_GT(r.stats().draws, 0u);
    root->release();
    AutoreleasePool::current().drain();
}

}  // namespace
}  // namespace lune
