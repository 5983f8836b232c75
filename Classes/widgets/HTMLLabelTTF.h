// A text made of runs that differ in font, size, colour and vertical offset, with inline pictures
// and underlined links, written in a small tag language (docs/rich-text.md). All runs hang under one
// inner content layer, rebuilt whenever the text, the width limit or the black-copy setting changes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/scene/Layer.h"

namespace lune {
class TextLabel;
class TouchListener;
}  // namespace lune

// A link run: a text label with a line under it; a touch that begins on it is claimed, and its end
// opens the target.
class LinkLabel : public lune::Node {
public:
    static LinkLabel* create(const std::string& text, const std::string& font, float size, const std::string& target,
                             lune::Rgb color, float underlineOffset, float thickness);
    ~LinkLabel() override;

    void onEnter() override;
    void onExit() override;

    // What a touched link does is not settled yet: the hook below is called when set, else nothing.
    virtual void openURL(const std::string& target);
    using UrlHandler = std::function<void(const std::string&)>;
    static void setUrlHandler(UrlHandler handler);

    const std::string& target() const { return m_target; }
    lune::TextLabel* label() const { return m_label; }
    lune::Node* underline() const { return m_underline; }
    lune::Rgb lineColor() const { return m_lineColor; }
    float lineOffset() const { return m_lineOffset; }
    float lineThickness() const { return m_thickness; }

private:
    LinkLabel() = default;

    lune::TextLabel* m_label = nullptr;  // child
    lune::Node* m_underline = nullptr;   // child
    std::string m_target;
    lune::Rgb m_lineColor;
    float m_lineOffset = 0;
    float m_thickness = 0;
    lune::TouchListener* m_listener = nullptr;
};

class HTMLLabelTTF : public lune::Layer {
public:
    HTMLLabelTTF();
    static HTMLLabelTTF* create();
    static HTMLLabelTTF* create(const std::string& text, const std::string& font, int size, lune::Rgb color);
    static HTMLLabelTTF* create(const std::string& text, const std::string& font, int size);

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    void setLimitSize(lune::Size limit);
    lune::Size getLimitSize() const { return m_limitSize; }
    void setBlackbg(bool on);
    bool isBlackbg() const { return m_blackBg; }

    // The laid-out block's size, which is also the node's own content size: the anchor places the
    // block on the position, and scaling and rotation pivot on it.
    lune::Size getContentSize() const { return contentSize(); }
    // Only stores the size; the layout is left as it is, and drawn where it was.
    void setContentSize(lune::Size size) override;
    lune::Size getNaturalSize() const { return m_naturalSize; }

    // Places the block on the anchor; kept across later layouts. The node's own anchor setter
    // does the same.
    void setAnchorPoint(lune::Point anchor);
    // At the node's position, extending down by the block's height.
    lune::Rect getBoundingBox() const;

    // Stored only; rows are always laid out from the left.
    void setHorizontalAlignment(int alignment) { m_horizontalAlignment = alignment; }
    int getHorizontalAlignment() const { return m_horizontalAlignment; }

    // Defaults of the runs without "face", "size" or "color"; a label holding a text lays it out
    // again with them.
    void setFontName(const std::string& name);
    void setFontSize(int size);
    void setFontColor(lune::Rgb color);
    const std::string& getFontName() const { return m_fontName; }
    int getFontSize() const { return m_fontSize; }
    lune::Rgb getFontColor() const { return m_fontColor; }
    lune::Node* contentLayer() const { return m_content; }

    // The runs of the last parse, one entry per run in text order.
    const std::vector<std::string>& runTexts() const { return m_runText; }
    const std::vector<std::string>& runImages() const { return m_runImg; }
    const std::vector<std::string>& runFonts() const { return m_runFace; }
    const std::vector<int>& runSizes() const { return m_runSize; }
    const std::vector<lune::Rgb>& runColors() const { return m_runColor; }
    const std::vector<int>& runLines() const { return m_runLine; }
    const std::vector<float>& runTextOffsets() const { return m_runTextOffset; }
    const std::vector<float>& runLineOffsets() const { return m_runLineOffset; }
    const std::vector<std::string>& runHrefs() const { return m_runHref; }
    const std::vector<float>& runWidths() const { return m_runWidth; }

    // Six hexadecimal digits, no "#"; a missing or unreadable pair reads 0.
    static lune::Rgb strToColor(const std::string& text);
    // Characters, counting every byte of 0x80 or above as the start of a three-byte character.
    static int GetStringCount(const std::string& text);
    // How many bytes of the text fit in spaceLeft (at least one character); only the first line
    // of a text with line breaks is considered.
    static int GetStringPoint(const std::string& text, float spaceLeft, float runWidth, const std::string& font,
                              int size);
    // Rows the one-line layout would need at this width (an estimate; nothing is laid out).
    int computeRow(float width) const;

private:
    void textAnalysis(const std::string& text);
    void texture_WithString();
    void clearRuns();
    void addRun(const std::string& text, const std::string& tag);
    void reflow(float limitWidth);
    // The block fills the node's content rectangle, hanging from its top-left corner.
    void applyAnchor();
    // Sets the node's size to the laid-out block's.
    void setLaidOutSize(lune::Size size);
    // Places a text piece (and its black copy) with its top-left corner at (x, y); returns it.
    lune::TextLabel* placeText(std::size_t run, const std::string& piece, float x, float y);
    lune::Node* placePicture(std::size_t run, float x, float y);
    lune::Node* placeLink(std::size_t run, float x, float y);

    std::string m_text;
    std::string m_fontName = "Helvetica";
    int m_fontSize = 20;
    lune::Rgb m_fontColor = lune::Rgb::white();
    bool m_blackBg = false;
    bool m_reflowed = false;  // the content holds rows, not the one-line layout
    lune::Size m_limitSize;
    lune::Size m_naturalSize;
    // The node's size when the block was last placed; a size stored since keeps the block there.
    lune::Size m_placedSize;
    int m_horizontalAlignment = 0;
    lune::Layer* m_content = nullptr;  // child

    std::vector<std::string> m_runText, m_runImg, m_runFace, m_runHref;
    std::vector<int> m_runSize, m_runLine;
    std::vector<lune::Rgb> m_runColor;
    std::vector<float> m_runTextOffset, m_runLineOffset, m_runWidth;
};
