#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/NotificationCenter.h"
#include "engine/render/Renderer.h"
#include "engine/scene/BitmapLabel.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Layer.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextLabel.h"

namespace lune {

namespace {

Point centreOf(Size s) { return Point(s.width / 2, s.height / 2); }

// A nine-slice picture is stretched to the widget; a plain one keeps its size.
void fitPicture(Node* picture, bool scale9, Size size) {
    if (!picture) return;
    // Works with the centred anchor from makePictureNode: in a 200 by 80 widget the picture sits
    // at (100, 40).
    picture->setPosition(centreOf(size));
    if (scale9) picture->setContentSize(size);
}

// Takes the pointer by reference, so the caller's field is cleared together with the node and
// cannot dangle.
void removeRenderer(Node* parent, Node*& slot) {
    if (!slot) return;
    parent->Node::removeChild(slot, true);
    slot = nullptr;
}

void defaultPressPoster(const std::string& name, Object* sender) { NotificationCenter::instance().post(name, sender); }

// Never null: setPressPoster puts the default back when given null, so onTouchBegan calls it
// without a check.
UIButton::PressPoster g_pressPoster = &defaultPressPoster;

}  // namespace

// ---- UIPanel ----

UIPanel* UIPanel::create() { return autoreleased(new UIPanel()); }

// Panels are placed by their origin corner, unlike other widgets, whose anchor is the middle.
UIPanel::UIPanel() { setAnchorPoint(Point(0, 0)); }

UIWidget* UIPanel::createCloneInstance() const { return create(); }

void UIPanel::setBackgroundColor(Rgba c) {
    hasBgColor_ = true;
    bgColor_ = c;
    if (!bgFill_) {
        bgFill_ = ColorLayer::create(c, contentSize());
        bgFill_->setPosition(0, 0);
        addRendererNode(bgFill_, -1);  // under the picture
    } else {
        // An existing fill is recoloured in place. The alpha goes in separately as opacity, since
        // setColor gets only the rgb part.
        bgFill_->setColor(c.rgb());
        bgFill_->setOpacity(c.a);
    }
}

void UIPanel::removeBackgroundColor() {
    hasBgColor_ = false;
    Node* fill = bgFill_;
    bgFill_ = nullptr;
    if (fill) Node::removeChild(fill, true);
}

void UIPanel::setBackgroundImage(const ImageRef& image, bool scale9, const Rect& capInsets) {
    bgImage_ = image;
    bgScale9_ = scale9;
    bgCaps_ = capInsets;
    if (bgPicture_) {
        Node::removeChild(bgPicture_, true);
        bgPicture_ = nullptr;
    }
    // Null for an empty reference or a missing picture; the two calls below accept that, so an
    // empty reference simply removes the background.
    bgPicture_ = makePictureNode(image, scale9, capInsets);
    addRendererNode(bgPicture_);
    placeBackground();
}

void UIPanel::placeBackground() {
    if (bgFill_) bgFill_->setContentSize(contentSize());
    fitPicture(bgPicture_, bgScale9_, contentSize());
}

void UIPanel::onSizeChanged() { placeBackground(); }

void UIPanel::copyPropertiesFrom(const UIWidget& other) {
    UIWidget::copyPropertiesFrom(other);
    // The cast holds because clone() creates the copy through createCloneInstance, which gives the
    // same kind as the source.
    const auto& o = static_cast<const UIPanel&>(other);
    if (o.hasBgColor_) setBackgroundColor(o.bgColor_);
    else removeBackgroundColor();
    setBackgroundImage(o.bgImage_, o.bgScale9_, o.bgCaps_);
    setClippingEnabled(o.clipping_);
}

void UIPanel::visit(Renderer* r, const Affine& parentToFrame) {
    visitClippedToContent(this, r, parentToFrame, clipping_);
}

// ---- UIButton ----

void UIButton::setPressPoster(PressPoster poster) { g_pressPoster = poster ? poster : &defaultPressPoster; }

UIButton* UIButton::create() { return autoreleased(new UIButton()); }

// Pictures and title hang under one face node, so the pressed offset and scale move them together
// while the button's own position, size and touch rectangle stay as they are.
UIButton::UIButton() {
    setTouchEnabled(true);
    face_ = Node::create();
    face_->setAnchorPoint(Point(0.5f, 0.5f));
    // The face sits between the button and its pictures, so it must pass opacity and colour on for
    // a fade of the button to reach them.
    face_->setCascadeOpacityEnabled(true);
    face_->setCascadeColorEnabled(true);
    addRendererNode(face_);
}

UIWidget* UIButton::createCloneInstance() const { return create(); }

void UIButton::replacePicture(Node*& slot, const ImageRef& image) {
    removeRenderer(face_, slot);
    slot = makePictureNode(image, scale9_, caps_);
    if (slot) face_->addChild(slot, 0);
}

// Rebuilds all three pictures from the stored references. Without scale9 the button takes the
// normal picture's size, and the pressed and disabled ones are centred in it at their own sizes.
void UIButton::reloadPictures() {
    replacePicture(normalNode_, normal_);
    replacePicture(pressedNode_, pressed_);
    replacePicture(disabledNode_, disabled_);
    if (!scale9_ && normalNode_) setContentSize(normalNode_->contentSize());
    // Called directly because setContentSize runs it only when the size differs, and the new nodes
    // need placing and hiding even at the same size.
    onSizeChanged();
}

void UIButton::loadTextures(const ImageRef& normal, const ImageRef& pressed, const ImageRef& disabled) {
    normal_ = normal;
    pressed_ = pressed;
    disabled_ = disabled;
    reloadPictures();
}

void UIButton::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                            ImageSource source) {
    // An empty name becomes an empty reference whatever the source, so that state simply has no
    // picture.
    loadTextures(ImageRef{normal.empty() ? ImageSource::None : source, normal},
                 ImageRef{pressed.empty() ? ImageSource::None : source, pressed},
                 ImageRef{disabled.empty() ? ImageSource::None : source, disabled});
}

// The other two fields are passed back in as they are, so changing one picture rebuilds all three
// and may also reset the button's size.
void UIButton::loadNormalTexture(const ImageRef& image) { loadTextures(image, pressed_, disabled_); }
void UIButton::loadPressedTexture(const ImageRef& image) { loadTextures(normal_, image, disabled_); }
void UIButton::loadDisabledTexture(const ImageRef& image) { loadTextures(normal_, pressed_, image); }

void UIButton::setScale9Enabled(bool on) {
    if (scale9_ == on) return;
    // The two modes use different node classes, so the pictures are made anew. Turning scale9 off
    // also returns the button to the normal picture's size.
    scale9_ = on;
    reloadPictures();
}

// The insets are stored for pictures loaded later and applied in place to current nine-slice ones;
// the cast skips empty slots and plain sprites.
void UIButton::setCapInsets(const Rect& insets) {
    caps_ = insets;
    for (Node* n : {normalNode_, pressedNode_, disabledNode_})
        if (auto* nine = dynamic_cast<NineSliceSprite*>(n)) nine->setCapInsets(insets);
}

void UIButton::setTitleText(const std::string& text) {
    titleText_ = text;
    updateTitle();
}

void UIButton::setTitleFontName(const std::string& font) {
    titleFont_ = font;
    updateTitle();
}

void UIButton::setTitleFontSize(float size) {
    // Written as a negated test so that NaN is turned away along with zero and negative sizes.
    if (!(size > 0)) return;
    titleSize_ = size;
    updateTitle();
}

void UIButton::setTitleColor(Rgb c) {
    titleColor_ = c;
    if (title_) title_->setColor(c);
}

void UIButton::setTitleShadowEnabled(bool on) {
    titleShadow_ = on;
    updateTitle();
}

// Brings the title label in line with the fields. Once made, the label is kept even when the text
// becomes empty.
void UIButton::updateTitle() {
    // No label until there is something to say; the settings wait in the fields.
    if (!title_) {
        if (titleText_.empty()) return;
        title_ = TextLabel::create(titleText_, titleFont_, titleSize_);
        // The pictures are added at z 0, so the title at 1 is drawn over them.
        face_->addChild(title_, 1);
    } else {
        if (title_->string() != titleText_) title_->setString(titleText_);
        if (title_->fontName() != titleFont_) title_->setFontName(titleFont_);
        if (title_->fontSize() != titleSize_) title_->setFontSize(titleSize_);
    }
    title_->setColor(titleColor_);
    if (titleShadow_) {
        if (!title_->hasShadow()) title_->enableShadow(Size(2, -2), 1.0f);
    } else {
        title_->disableShadow();
    }
    title_->setPosition(centreOf(contentSize()));
}

void UIButton::setPressedOffset(Point offset) {
    pressedOffset_ = offset;
    updateLook();
}

void UIButton::setPressedScale(float s) {
    if (!(s > 0)) return;
    pressedScale_ = s;
    updateLook();
}

// Relies on updateLook leaving at most one of the three visible.
Node* UIButton::shownPicture() const {
    for (Node* n : {normalNode_, pressedNode_, disabledNode_})
        if (n && n->isVisible()) return n;
    return nullptr;
}

void UIButton::onSizeChanged() {
    const Size s = contentSize();
    face_->setContentSize(s);
    for (Node* n : {normalNode_, pressedNode_, disabledNode_}) fitPicture(n, scale9_, s);
    if (title_) title_->setPosition(centreOf(s));
    updateLook();
}

// Disabled wins over pressed, and a state without a picture falls back to the normal one. A
// pressed button with no pressed picture still gets the offset and scale.
void UIButton::updateLook() {
    const bool pressed = isHighlighted() && isEnabled();
    Node* shown = normalNode_;
    if (!isEnabled() && disabledNode_) shown = disabledNode_;
    else if (pressed && pressedNode_) shown = pressedNode_;
    for (Node* n : {normalNode_, pressedNode_, disabledNode_})
        if (n) n->setVisible(n == shown);
    // In a 200 by 80 button with a pressed offset of (0, -4), the face moves from (100, 40) to
    // (100, 36) while pressed.
    face_->setPosition(centreOf(contentSize()) + (pressed ? pressedOffset_ : Point()));
    face_->setScale(pressed ? pressedScale_ : 1.0f);
}

bool UIButton::onTouchBegan(Touch*) {
    // Needed besides the reference fireTouchEvent takes, because the press poster runs earlier and
    // may already cause the button to be removed.
    Ref<UIButton> keep(this);
    setHighlighted(true);
    // Posted before the Began event, so observers of the press are told ahead of the button's own
    // handler.
    g_pressPoster("pressBtn", this);
    fireTouchEvent(TouchEventKind::Began);
    return true;
}

void UIButton::copyPropertiesFrom(const UIWidget& other) {
    UIWidget::copyPropertiesFrom(other);
    const auto& o = static_cast<const UIButton&>(other);
    // Set as plain fields rather than through the setters, so the pictures are built once, by
    // loadTextures, with the right mode and insets.
    scale9_ = o.scale9_;
    caps_ = o.caps_;
    loadTextures(o.normal_, o.pressed_, o.disabled_);
    // For plain pictures loadTextures has just taken the normal picture's size; this restores a
    // size the source was given afterwards.
    setContentSize(o.contentSize());
    titleText_ = o.titleText_;
    titleFont_ = o.titleFont_;
    titleSize_ = o.titleSize_;
    titleColor_ = o.titleColor_;
    titleShadow_ = o.titleShadow_;
    updateTitle();
    pressedOffset_ = o.pressedOffset_;
    pressedScale_ = o.pressedScale_;
    updateLook();
}

// ---- UIImageView ----

UIImageView* UIImageView::create() { return autoreleased(new UIImageView()); }

UIWidget* UIImageView::createCloneInstance() const { return create(); }

void UIImageView::loadTexture(const ImageRef& image) {
    image_ = image;
    reload();
}

void UIImageView::setScale9Enabled(bool on) {
    if (scale9_ == on) return;
    scale9_ = on;
    reload();
}

void UIImageView::setCapInsets(const Rect& insets) {
    caps_ = insets;
    if (auto* nine = dynamic_cast<NineSliceSprite*>(picture_)) nine->setCapInsets(insets);
}

// A plain picture sets the widget's size, while a nine-slice one is stretched to the size the
// widget has. Loading a 64 by 32 file into a 100 by 100 view makes it 64 by 32, or keeps 100 by
// 100 with scale9 on.
void UIImageView::reload() {
    removeRenderer(this, picture_);
    picture_ = makePictureNode(image_, scale9_, caps_);
    addRendererNode(picture_);
    if (picture_ && !scale9_) setContentSize(picture_->contentSize());
    // The size hook does not run when the size is unchanged, so the new picture is placed here in
    // any case.
    fitPicture(picture_, scale9_, contentSize());
}

void UIImageView::onSizeChanged() { fitPicture(picture_, scale9_, contentSize()); }

void UIImageView::copyPropertiesFrom(const UIWidget& other) {
    UIWidget::copyPropertiesFrom(other);
    const auto& o = static_cast<const UIImageView&>(other);
    scale9_ = o.scale9_;
    caps_ = o.caps_;
    loadTexture(o.image_);
    // Loading a plain picture resized the view, so the source's size is put back.
    setContentSize(o.contentSize());
}

// ---- UILabel ----

UILabel* UILabel::create() { return autoreleased(new UILabel()); }

UILabel::UILabel() {
    // Made here and kept from then on; rebuild uses the label without a null check, so it has to
    // exist before any setter runs.
    label_ = TextLabel::create("", font_, fontSize_);
    addRendererNode(label_);
    rebuild();
}

UIWidget* UILabel::createCloneInstance() const { return create(); }

void UILabel::setText(const std::string& text) {
    text_ = text;
    rebuild();
}

void UILabel::setFontName(const std::string& font) {
    font_ = font;
    rebuild();
}

void UILabel::setFontSize(float size) {
    if (!(size > 0)) return;
    fontSize_ = size;
    rebuild();
}

void UILabel::setTextAreaSize(Size s) {
    area_ = Size(std::max(0.0f, s.width), std::max(0.0f, s.height));
    rebuild();
}

void UILabel::setHorizontalAlignment(TextHAlign a) {
    hAlign_ = a;
    rebuild();
}

void UILabel::setVerticalAlignment(TextVAlign a) {
    vAlign_ = a;
    rebuild();
}

// Applies all fields to the label and then sizes the widget from the result, so any setter that
// ends here replaces a size given through setContentSize.
void UILabel::rebuild() {
    // Each label setter re-renders the glyphs, so only the ones that changed are called.
    if (label_->fontName() != font_) label_->setFontName(font_);
    if (label_->fontSize() != fontSize_) label_->setFontSize(fontSize_);
    // Both sides must be positive for a text box. An area of (200, 0) counts as none, and the
    // widget takes the size of the text.
    const bool boxed = area_.width > 0 && area_.height > 0;
    const Size dims = boxed ? area_ : Size();
    if (label_->dimensions() != dims) label_->setDimensions(dims);
    if (label_->horizontalAlignment() != hAlign_) label_->setHorizontalAlignment(hAlign_);
    if (label_->verticalAlignment() != vAlign_) label_->setVerticalAlignment(vAlign_);
    if (label_->string() != text_) label_->setString(text_);
    setContentSize(boxed ? area_ : label_->contentSize());
    label_->setPosition(centreOf(contentSize()));
}

void UILabel::onSizeChanged() {
    if (label_) label_->setPosition(centreOf(contentSize()));
}

void UILabel::copyPropertiesFrom(const UIWidget& other) {
    UIWidget::copyPropertiesFrom(other);
    const auto& o = static_cast<const UILabel&>(other);
    text_ = o.text_;
    font_ = o.font_;
    fontSize_ = o.fontSize_;
    area_ = o.area_;
    hAlign_ = o.hAlign_;
    vAlign_ = o.vAlign_;
    rebuild();
    // rebuild sized the widget to its box or text; the source may have been given another size
    // since, and the label is centred again to suit it.
    setContentSize(o.contentSize());
    label_->setPosition(centreOf(contentSize()));
}

// ---- UIBitmapLabel ----

UIBitmapLabel* UIBitmapLabel::create() { return autoreleased(new UIBitmapLabel()); }

UIWidget* UIBitmapLabel::createCloneInstance() const { return create(); }

// Without a font file there is no label yet; the text waits in text_ until setFontFile creates
// one.
void UIBitmapLabel::setText(const std::string& text) {
    text_ = text;
    if (label_) label_->setString(text);
    fitToText();
}

// Replaces the label on each call, even for the same font. With an empty name or a failed load
// there is no label, and the widget keeps the size it had.
void UIBitmapLabel::setFontFile(const std::string& fnt) {
    fnt_ = fnt;
    Node* old = label_;
    label_ = nullptr;
    if (old) Node::removeChild(old, true);
    if (!fnt.empty()) {
        label_ = BitmapLabel::create(text_, fnt);
        if (label_) {
            label_->setAnchorPoint(Point(0.5f, 0.5f));
            addRendererNode(label_);
        }
    }
    fitToText();
}

void UIBitmapLabel::fitToText() {
    if (!label_) return;
    setContentSize(label_->contentSize());
    label_->setPosition(centreOf(contentSize()));
}

void UIBitmapLabel::onSizeChanged() {
    if (label_) label_->setPosition(centreOf(contentSize()));
}

void UIBitmapLabel::copyPropertiesFrom(const UIWidget& other) {
    UIWidget::copyPropertiesFrom(other);
    const auto& o = static_cast<const UIBitmapLabel&>(other);
    // Assigned directly because setFontFile below creates the label from text_.
    text_ = o.text_;
    setFontFile(o.fnt_);
    setContentSize(o.contentSize());
    if (label_) label_->setPosition(centreOf(contentSize()));
}

// ---- UILoadingBar ----

UILoadingBar* UILoadingBar::create() { return autoreleased(new UILoadingBar()); }

UIWidget* UILoadingBar::createCloneInstance() const { return create(); }

void UILoadingBar::loadTexture(const ImageRef& image) {
    image_ = image;
    Node* old = bar_;
    bar_ = nullptr;
    if (old) Node::removeChild(old, true);
    // Without scale9 the picture is a Sprite or null. On null no bar is made, the size stays, and
    // the percentage is still kept for a later picture.
    if (auto* sprite = dynamic_cast<Sprite*>(makePictureNode(image, false, Rect()))) {
        bar_ = ProgressTimer::create(sprite);
        bar_->setType(ProgressTimer::Type::Bar);
        // Only the width follows the percentage; the height is shown in full.
        bar_->setBarChangeRate(Point(1, 0));
        addRendererNode(bar_);
        setContentSize(bar_->contentSize());
    }
    // The new timer knows nothing of the stored percentage and direction until this passes them
    // on.
    updateBar();
}

void UILoadingBar::setPercent(float p) {
    // NaN is tested first because clamp would let it through. 130 becomes 100 and -5 becomes 0.
    percent_ = std::isnan(p) ? 0.0f : std::clamp(p, 0.0f, 100.0f);
    updateBar();
}

void UILoadingBar::setDirection(LoadingBarDirection d) {
    direction_ = d;
    updateBar();
}

void UILoadingBar::updateBar() {
    if (!bar_) return;
    // The midpoint is the edge the bar grows from. At 25 percent a 200 wide bar shows its left 50
    // units with x at 0, or its right 50 with x at 1.
    bar_->setMidpoint(direction_ == LoadingBarDirection::LeftToRight ? Point(0, 0.5f) : Point(1, 0.5f));
    bar_->setPercentage(percent_);
    bar_->setPosition(centreOf(contentSize()));
}

void UILoadingBar::onSizeChanged() { updateBar(); }

void UILoadingBar::copyPropertiesFrom(const UIWidget& other) {
    UIWidget::copyPropertiesFrom(other);
    const auto& o = static_cast<const UILoadingBar&>(other);
    // Filled in before loadTexture, which ends in updateBar and so applies both to the new bar.
    percent_ = o.percent_;
    direction_ = o.direction_;
    loadTexture(o.image_);
    setContentSize(o.contentSize());
}

bool UIPanel::ownsDrawingNode(const Node* n) const { return n == bgFill_ || n == bgPicture_; }

bool UIButton::ownsDrawingNode(const Node* n) const { return n == face_; }

bool UIImageView::ownsDrawingNode(const Node* n) const { return n == picture_; }

bool UILabel::ownsDrawingNode(const Node* n) const { return n == label_; }

bool UIBitmapLabel::ownsDrawingNode(const Node* n) const { return n == label_; }

bool UILoadingBar::ownsDrawingNode(const Node* n) const { return n == bar_; }

}  // namespace lune
