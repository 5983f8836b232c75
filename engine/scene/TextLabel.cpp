#include "engine/scene/TextLabel.h"

#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/resources/FileUtils.h"

namespace lune {

TextLabel* TextLabel::create(const std::string& text, const std::string& font, float size, Size dimensions,
                             TextHAlign h, TextVAlign v) {
    auto* l = autoreleased(new TextLabel());
    l->text_ = text;
    l->font_ = font;
    l->size_ = size > 0 ? size : 12;
    l->dims_ = dimensions;
    l->h_ = h;
    l->v_ = v;
    l->rebuild();
    return l;
}

Size TextLabel::measure(const std::string& text, const std::string& font, float size) {
    FontFace* face = FontFace::open(font, size > 0 ? size : 12);
    if (!face) return Size();
    // Matches rebuild: an empty text has no width but keeps the height of one line.
    if (text.empty()) return Size(0, float(face->lineHeight()));
    return textPictureSize(*face, text, TextLayoutOptions());
}

TextLabel::TextLabel() { setAnchorPoint(Point(0.5f, 0.5f)); }

TextLabel::~TextLabel() { releaseAndClear(texture_); }

void TextLabel::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    rebuild();
}

void TextLabel::setFontName(const std::string& font) {
    font_ = font;
    rebuild();
}

void TextLabel::setFontSize(float size) {
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (!(size > 0)) return;
    size_ = size;
    rebuild();
}

void TextLabel::setWrapWidth(float w) {
    wrap_ = w > 0 ? w : 0;
    rebuild();
}

void TextLabel::setDimensions(Size s) {
    dims_ = s;
    rebuild();
}

void TextLabel::setHorizontalAlignment(TextHAlign h) {
    h_ = h;
    rebuild();
}

void TextLabel::setVerticalAlignment(TextVAlign v) {
    v_ = v;
    rebuild();
}

void TextLabel::enableShadow(Size offset, float opacity, Rgb color) {
    shadow_ = true;
    shadowOffset_ = offset;
    // Clamped to 0..1 so that the product with the label's opacity in draw still fits a byte.
    shadowOpacity_ = opacity < 0 ? 0 : (opacity > 1 ? 1 : opacity);
    shadowColor_ = color;
}

void TextLabel::rebuild() {
    releaseAndClear(texture_);
    stale_ = false;
    FontFace* face = FontFace::open(font_, size_);
    if (!face) {
        setContentSize(Size());
        return;
    }
    fallback_ = font_.empty() || face->path() != FileUtils::instance().fullPathForFilename(font_);
    TextLayoutOptions opt;
    opt.wrapWidth = wrap_;
    opt.dimensions = dims_;
    opt.hAlign = h_;
    opt.vAlign = v_;
    setContentSize(text_.empty() && dims_.width <= 0 ? Size(0, float(face->lineHeight())) : textPictureSize(*face, text_, opt));
    stale_ = true;
}

void TextLabel::rasterize() const {
    if (!stale_) return;
    stale_ = false;
    FontFace* face = FontFace::open(font_, size_);
    if (!face) return;
    TextLayoutOptions opt;
    opt.wrapWidth = wrap_;
    opt.dimensions = dims_;
    opt.hAlign = h_;
    opt.vAlign = v_;
    assignRetained(texture_, Texture::create(renderText(*face, text_, opt)));
}

Texture* TextLabel::texture() const {
    rasterize();
    return texture_;
}

void TextLabel::draw(Renderer* r, const Affine& nodeToFrame) {
    if (text_.empty()) return;
    rasterize();
    if (!texture_) return;
    const Size s = contentSize();
    // Texel rows run down from the top of the content.
    const Affine texelToLocal{1, 0, 0, -1, 0, s.height};
    const Rect src(0, 0, float(texture_->width()), float(texture_->height()));
    if (shadow_) {
        const uint8_t a = uint8_t(std::lround(displayedOpacity() * shadowOpacity_));
        const Affine moved = Affine::translation(shadowOffset_.width, shadowOffset_.height).concat(texelToLocal);
        r->drawTexture(texture_->image(), src, nodeToFrame.concat(moved), Rgba(shadowColor_, a), blend_, program());
    }
    r->drawTexture(texture_->image(), src, nodeToFrame.concat(texelToLocal), Rgba(displayedColor(), displayedOpacity()), blend_, program());
}

}  // namespace lune
