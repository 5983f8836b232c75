// A text drawn with a bitmap font (AngelCode .fnt), glyph by glyph from the font's pages.
#pragma once

#include <string>
#include <vector>

#include "engine/render/BlendFunc.h"
#include "engine/resources/BitmapFont.h"
#include "engine/resources/Font.h"
#include "engine/scene/Node.h"

namespace lune {

class BitmapLabel : public Node {
public:
    // Null (logged) when the font cannot be loaded. width > 0 wraps lines at that width.
    static BitmapLabel* create(const std::string& text, const std::string& fntFile, float width = 0,
                               TextHAlign align = TextHAlign::Left);
    ~BitmapLabel() override;

    const std::string& string() const { return text_; }
    void setString(const std::string& text);
    void setWidth(float w);
    void setAlignment(TextHAlign a);
    BitmapFont* font() const { return font_; }
    BlendFunc blendFunc() const { return blend_; }
    void setBlendFunc(BlendFunc b) { blend_ = b; }

    void draw(Renderer* r, const Affine& nodeToFrame) override;

private:
    BitmapLabel();
    struct Placed {
        const BitmapFont::Char* ch;
        float x, top;  // pen position and line top, in pixels from the content's top-left
    };
    void layout();

    std::string text_;
    BitmapFont* font_ = nullptr;
    float width_ = 0;
    TextHAlign align_ = TextHAlign::Left;
    std::vector<Placed> glyphs_;
    BlendFunc blend_ = BlendFunc::normal();
};

// A text drawn from a grid of equal glyph cells in one picture, the first cell showing
// `startChar` and the following cells the following character codes.
class CharMapLabel : public Node {
public:
    static CharMapLabel* create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                                int startChar);
    ~CharMapLabel() override;

    const std::string& string() const { return text_; }
    void setString(const std::string& text);
    BlendFunc blendFunc() const { return blend_; }
    void setBlendFunc(BlendFunc b) { blend_ = b; }

    void draw(Renderer* r, const Affine& nodeToFrame) override;

private:
    CharMapLabel() = default;
    std::string text_;
    Texture* texture_ = nullptr;
    int itemW_ = 0, itemH_ = 0, start_ = 0;
    BlendFunc blend_ = BlendFunc::normal();
};

}  // namespace lune
