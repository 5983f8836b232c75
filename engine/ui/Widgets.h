// The widget kinds of layout files: panel, button, image view, text label, bitmap-font label and
// loading bar (scroll and list views are in ScrollView.h).
//
// Pictures: without scale9 a picture keeps its own size and the widget takes it when it loads;
// with scale9 the picture is stretched by nine slices to the widget's size.
#pragma once

#include <string>

#include "engine/core/Color.h"
#include "engine/resources/Font.h"
#include "engine/ui/Widget.h"

namespace lune {

class BitmapLabel;
class ColorLayer;
class ProgressTimer;
class Renderer;
class TextLabel;

// A rectangle that groups widgets, with an optional background colour and picture, and optional
// clipping of what is drawn inside it. Anchor (0, 0).
class UIPanel : public UIWidget {
public:
    static UIPanel* create();
    UIPanel();
    WidgetKind kind() const override { return WidgetKind::Panel; }
    bool ownsDrawingNode(const Node* n) const override;

    bool hasBackgroundColor() const { return hasBgColor_; }
    // Colour and opacity of the fill under everything else.
    Rgba backgroundColor() const { return bgColor_; }
    void setBackgroundColor(Rgba c);
    void removeBackgroundColor();

    const ImageRef& backgroundImage() const { return bgImage_; }
    bool isBackgroundScale9() const { return bgScale9_; }
    Rect backgroundCapInsets() const { return bgCaps_; }
    // The picture is centred; with scale9 it fills the panel.
    void setBackgroundImage(const ImageRef& image, bool scale9 = false, const Rect& capInsets = Rect());
    void removeBackgroundImage() { setBackgroundImage(ImageRef()); }

    bool isClippingEnabled() const { return clipping_; }
    void setClippingEnabled(bool on) { clipping_ = on; }
    bool clipsChildren() const override { return clipping_; }

    void visit(Renderer* r, const Affine& parentToFrame) override;

protected:
    UIWidget* createCloneInstance() const override;
    void copyPropertiesFrom(const UIWidget& other) override;
    void onSizeChanged() override;

private:
    void placeBackground();
    bool hasBgColor_ = false;
    Rgba bgColor_{255, 255, 255, 255};
    ColorLayer* bgFill_ = nullptr;  // a child while set
    ImageRef bgImage_;
    bool bgScale9_ = false;
    Rect bgCaps_;
    Node* bgPicture_ = nullptr;  // a child while set
    bool clipping_ = false;
};

// A button: normal, pressed and disabled pictures, a title, and a press look (the pressed picture
// when there is one, moved by the pressed offset and scaled by the pressed scale). Touch enabled.
// When a touch presses it, it posts "pressBtn" with itself through the notification centre.
class UIButton : public UIWidget {
public:
    // Replaces how "pressBtn" is posted (the game routes it through its event bus); null restores
    // the notification centre.
    using PressPoster = void (*)(const std::string& name, Object* sender);
    static void setPressPoster(PressPoster poster);

    static UIButton* create();
    UIButton();
    WidgetKind kind() const override { return WidgetKind::Button; }
    bool ownsDrawingNode(const Node* n) const override;

    // Empty references leave that state without a picture (the normal one stands in).
    void loadTextures(const ImageRef& normal, const ImageRef& pressed, const ImageRef& disabled);
    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      ImageSource source);
    void loadNormalTexture(const ImageRef& image);
    void loadPressedTexture(const ImageRef& image);
    void loadDisabledTexture(const ImageRef& image);
    const ImageRef& normalImage() const { return normal_; }
    const ImageRef& pressedImage() const { return pressed_; }
    const ImageRef& disabledImage() const { return disabled_; }
    bool isScale9Enabled() const { return scale9_; }
    void setScale9Enabled(bool on);
    Rect capInsets() const { return caps_; }
    void setCapInsets(const Rect& insets);

    const std::string& titleText() const { return titleText_; }
    void setTitleText(const std::string& text);
    const std::string& titleFontName() const { return titleFont_; }
    void setTitleFontName(const std::string& font);
    float titleFontSize() const { return titleSize_; }
    void setTitleFontSize(float size);
    Rgb titleColor() const { return titleColor_; }
    void setTitleColor(Rgb c);
    // A black drop shadow at (2, -2).
    bool isTitleShadowEnabled() const { return titleShadow_; }
    void setTitleShadowEnabled(bool on);
    TextLabel* titleLabel() const { return title_; }

    Point pressedOffset() const { return pressedOffset_; }
    void setPressedOffset(Point offset);
    float pressedScale() const { return pressedScale_; }
    void setPressedScale(float s);

    // The node currently drawn for the button's state (null without pictures).
    Node* shownPicture() const;
    // The node the pictures and the title sit in; the press look moves and scales it.
    Node* face() const { return face_; }

    bool onTouchBegan(Touch* touch) override;

protected:
    UIWidget* createCloneInstance() const override;
    void copyPropertiesFrom(const UIWidget& other) override;
    void onSizeChanged() override;
    void onHighlightChanged() override { updateLook(); }
    void onEnabledChanged() override { updateLook(); }

private:
    void replacePicture(Node*& slot, const ImageRef& image);
    void reloadPictures();
    void updateTitle();
    void updateLook();

    ImageRef normal_, pressed_, disabled_;
    bool scale9_ = false;
    Rect caps_;
    Node* face_ = nullptr;  // child
    Node* normalNode_ = nullptr;
    Node* pressedNode_ = nullptr;
    Node* disabledNode_ = nullptr;
    std::string titleText_;
    std::string titleFont_;
    float titleSize_ = 24;
    Rgb titleColor_ = Rgb::white();
    bool titleShadow_ = false;
    TextLabel* title_ = nullptr;  // a child of the face while set
    Point pressedOffset_;
    float pressedScale_ = 1;
};

// One picture.
class UIImageView : public UIWidget {
public:
    static UIImageView* create();
    WidgetKind kind() const override { return WidgetKind::ImageView; }
    bool ownsDrawingNode(const Node* n) const override;

    void loadTexture(const ImageRef& image);
    void loadTexture(const std::string& name, ImageSource source) { loadTexture(ImageRef{source, name}); }
    const ImageRef& image() const { return image_; }
    bool isScale9Enabled() const { return scale9_; }
    void setScale9Enabled(bool on);
    Rect capInsets() const { return caps_; }
    void setCapInsets(const Rect& insets);
    Node* picture() const { return picture_; }

protected:
    UIWidget* createCloneInstance() const override;
    void copyPropertiesFrom(const UIWidget& other) override;
    void onSizeChanged() override;

private:
    void reload();
    ImageRef image_;
    bool scale9_ = false;
    Rect caps_;
    Node* picture_ = nullptr;  // a child while set
};

// A TrueType text. The widget is as large as the text, or as the text area when one is set.
class UILabel : public UIWidget {
public:
    static UILabel* create();
    UILabel();
    WidgetKind kind() const override { return WidgetKind::Label; }
    bool ownsDrawingNode(const Node* n) const override;

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    const std::string& fontName() const { return font_; }
    void setFontName(const std::string& font);
    float fontSize() const { return fontSize_; }
    void setFontSize(float size);
    // 0 x 0: sized to the text.
    Size textAreaSize() const { return area_; }
    void setTextAreaSize(Size s);
    TextHAlign horizontalAlignment() const { return hAlign_; }
    TextVAlign verticalAlignment() const { return vAlign_; }
    void setHorizontalAlignment(TextHAlign a);
    void setVerticalAlignment(TextVAlign a);
    TextLabel* textLabel() const { return label_; }

protected:
    UIWidget* createCloneInstance() const override;
    void copyPropertiesFrom(const UIWidget& other) override;
    void onSizeChanged() override;

private:
    void rebuild();
    std::string text_;
    std::string font_;
    float fontSize_ = 20;
    Size area_;
    TextHAlign hAlign_ = TextHAlign::Left;
    TextVAlign vAlign_ = TextVAlign::Top;
    TextLabel* label_ = nullptr;  // child
};

// A text in a bitmap font (.fnt). Without a loadable font it keeps its text and draws nothing.
class UIBitmapLabel : public UIWidget {
public:
    static UIBitmapLabel* create();
    WidgetKind kind() const override { return WidgetKind::BitmapLabel; }
    bool ownsDrawingNode(const Node* n) const override;

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    const std::string& fontFile() const { return fnt_; }
    void setFontFile(const std::string& fnt);
    BitmapLabel* bitmapLabel() const { return label_; }

protected:
    UIWidget* createCloneInstance() const override;
    void copyPropertiesFrom(const UIWidget& other) override;
    void onSizeChanged() override;

private:
    void fitToText();
    std::string text_;
    std::string fnt_;
    BitmapLabel* label_ = nullptr;  // a child while set
};

enum class LoadingBarDirection { LeftToRight, RightToLeft };

// A picture shown from one end up to a percentage of its width.
class UILoadingBar : public UIWidget {
public:
    static UILoadingBar* create();
    WidgetKind kind() const override { return WidgetKind::LoadingBar; }
    bool ownsDrawingNode(const Node* n) const override;

    void loadTexture(const ImageRef& image);
    const ImageRef& image() const { return image_; }
    // 0..100 (clamped).
    float percent() const { return percent_; }
    void setPercent(float p);
    LoadingBarDirection direction() const { return direction_; }
    void setDirection(LoadingBarDirection d);
    ProgressTimer* bar() const { return bar_; }

protected:
    UIWidget* createCloneInstance() const override;
    void copyPropertiesFrom(const UIWidget& other) override;
    void onSizeChanged() override;

private:
    void updateBar();
    ImageRef image_;
    float percent_ = 100;
    LoadingBarDirection direction_ = LoadingBarDirection::LeftToRight;
    ProgressTimer* bar_ = nullptr;  // a child while set
};

}  // namespace lune
