// Widget tests: a running 640 x 960 scene, a captured log, and test art made at test time
// (solid PNG files in a temporary search path, sprite frames in the cache, a small bitmap font).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/NotificationCenter.h"
#include "engine/render/Image.h"
#include "engine/render/Pixel.h"
#include "engine/render/Renderer.h"
#include "engine/resources/BitmapFont.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UILayer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempDir.h"

namespace lune::test {

struct TestArt {
    const char* file;
    int w, h;
    Rgba color;
};

// Files in the search path.
inline constexpr TestArt kFileArt[] = {
    {"ui/btn_normal.png", 60, 30, {200, 0, 0, 255}},   {"ui/btn_pressed.png", 60, 30, {0, 200, 0, 255}},
    {"ui/btn_disabled.png", 60, 30, {90, 90, 90, 255}}, {"ui/bar.png", 100, 10, {0, 0, 255, 255}},
    {"ui/icon.png", 20, 20, {255, 255, 0, 255}},        {"ui/bg9.png", 30, 30, {255, 255, 255, 255}},
};
// Frames in the sprite-frame cache (each on a texture of its own).
inline constexpr TestArt kFrameArt[] = {
    {"frame_icon.png", 16, 16, {255, 0, 255, 255}},
    {"frame_btn.png", 50, 20, {0, 255, 255, 255}},
    {"frame_btn_down.png", 50, 20, {0, 128, 128, 255}},
};

class UiFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        scene = runScene();
        FileUtils::instance().setWritablePath(dir.path() + "/writable");
        FileUtils::instance().setSearchPaths({dir.path()});
        FileUtils::instance().createDirectory(dir.path() + "/ui");
        FileUtils::instance().createDirectory(dir.path() + "/font");
        for (const TestArt& a : kFileArt)
            ASSERT_TRUE(Image(a.w, a.h, px::premultiply(a.color)).savePng(dir.path() + "/" + a.file)) << a.file;
        for (const TestArt& a : kFrameArt) {
            Texture* t = Texture::create(Image(a.w, a.h, px::premultiply(a.color)));
            SpriteFrameCache::instance().addSpriteFrame(SpriteFrame::create(t, Rect(0, 0, float(a.w), float(a.h))),
                                                        a.file);
        }
        writeDigitFont();
    }

    void TearDown() override {
        NotificationCenter::instance().reset();
        UIWidget::setScriptTouchHook(nullptr);
        UIButton::setPressPoster(nullptr);
        SceneFixture::TearDown();
        SpriteFrameCache::instance().removeAllSpriteFrames();
        TextureCache::instance().removeAllTextures();
        BitmapFont::purgeCache();
        FileUtils::instance().reset();
    }

    // "font/digits.fnt": the characters 0..9 and "/" as 6 x 10 cells of one white page.
    void writeDigitFont() {
        ASSERT_TRUE(Image(66, 10, px::premultiply(Rgba(255, 255, 255, 255))).savePng(dir.path() + "/font/digits.png"));
        std::string fnt = "info face=\"digits\" size=10\ncommon lineHeight=10 base=8 scaleW=66 scaleH=10 pages=1\n"
                          "page id=0 file=\"digits.png\"\nchars count=11\n";
        const char* glyphs = "0123456789/";
        for (int i = 0; i < 11; ++i)
            fnt += "char id=" + std::to_string(int(glyphs[i])) + " x=" + std::to_string(i * 6) +
                   " y=0 width=6 height=10 xoffset=0 yoffset=0 xadvance=6 page=0 chnl=0\n";
        ASSERT_TRUE(FileUtils::instance().writeFile(dir.path() + "/font/digits.fnt", fnt));
    }

    // A full-screen UI layer in the running scene holding `root`.
    UILayer* showInLayer(UIWidget* root) {
        UILayer* layer = UILayer::createFullScreen();
        layer->addWidget(root);
        scene->addChild(layer);
        return layer;
    }

    // World position of a point given in the widget's own space.
    static Point worldOf(const Node* n, Point local) { return n->convertToWorldSpace(local); }
    static Point centreOf(const Node* n) {
        return n->convertToWorldSpace(Point(n->contentSize().width / 2, n->contentSize().height / 2));
    }

    // Draws the scene the way the stage does onto a w x h frame (design units = pixels).
    Image drawScene(int w, int h, Rgba clear = Rgba(0, 0, 0, 255)) {
        Renderer r(w, h);
        r.clear(clear);
        scene->visit(&r, Affine{1, 0, 0, -1, 0, float(h)});
        return r.target();
    }
    // The straight colour at a design point (y up) of a frame drawn by drawScene.
    static Rgba pixelAt(const Image& img, float x, float y) { return img.colorAt(int(x), img.height() - 1 - int(y)); }

    TempDir dir;
    LogCapture log;
    Scene* scene = nullptr;
};

}  // namespace lune::test
