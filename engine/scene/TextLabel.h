// A text drawn with a TrueType font: font file or name (falling back to the packaged DejaVu Sans),
// size, wrap width or a fixed box, alignment, and an optional drop shadow. The glyphs are white;
// the node's displayed colour and opacity tint them.
#pragma once

#include <string>

#include "engine/render/BlendFunc.h"
#include "engine/render/Texture.h"
#include "engine/resources/Font.h"
#include "engine/scene/Node.h"

namespace lune {

class TextLabel : public Node {
public:
    static TextLabel* create(const std::string& text, const std::string& font, float size, Size dimensions = Size(),
                             TextHAlign h = TextHAlign::Left, TextVAlign v = TextVAlign::Top);
    // The content size such a label (no box, no wrapping) would have, without rasterising the text.
    static Size measure(const std::string& text, const std::string& font, float size);
    ~TextLabel() override;

    const std::string& string() const { return text_; }
    void setString(const std::string& text);
    const std::string& fontName() const { return font_; }
    void setFontName(const std::string& font);
    float fontSize() const { return size_; }
    void setFontSize(float size);
    // Lines wrap at this width (0: only at line breaks). The content is as wide as the text.
    void setWrapWidth(float w);
    float wrapWidth() const { return wrap_; }
    // A fixed box (0 x 0: sized to the text); text wraps at its width.
    void setDimensions(Size s);
    Size dimensions() const { return dims_; }
    void setHorizontalAlignment(TextHAlign h);
    void setVerticalAlignment(TextVAlign v);
    TextHAlign horizontalAlignment() const { return h_; }
    TextVAlign verticalAlignment() const { return v_; }

    // The shadow: the text again in `color`, moved by offset (design units, y up), at opacity
    // 0..1 of the label's own.
    void enableShadow(Size offset, float opacity, Rgb color = Rgb::black());
    void disableShadow() { shadow_ = false; }
    bool hasShadow() const { return shadow_; }

    // The rendered glyphs (white, alpha = coverage). Drawn when first asked for (or drawn), so a
    // label whose text changes without being seen costs only its measurement.
    Texture* texture() const;
    bool usesFallbackFont() const { return fallback_; }

    BlendFunc blendFunc() const { return blend_; }
    void setBlendFunc(BlendFunc b) { blend_ = b; }

    void draw(Renderer* r, const Affine& nodeToFrame) override;

private:
    TextLabel();
    void rebuild();
    void rasterize() const;

    std::string text_, font_;
    float size_ = 12;
    float wrap_ = 0;
    Size dims_;
    TextHAlign h_ = TextHAlign::Left;
    TextVAlign v_ = TextVAlign::Top;
    bool shadow_ = false;
    Size shadowOffset_;
    float shadowOpacity_ = 0;
    Rgb shadowColor_ = Rgb::black();
    mutable Texture* texture_ = nullptr;
    mutable bool stale_ = false;  // the texture does not show the text yet
    bool fallback_ = false;
    BlendFunc blend_ = BlendFunc::normal();
};

}  // namespace lune
