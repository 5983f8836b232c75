#include "Classes/widgets/HTMLLabelTTF.h"

#include <algorithm>
#include <cstdlib>

#include "Classes/app/GameConfig.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TextLabel.h"

using namespace lune;

namespace {

// One handler serves all links. As a function-local static it is built on first use, so it can be
// set from other static initialisation too.
LinkLabel::UrlHandler& urlHandler() {
    static LinkLabel::UrlHandler handler;
    return handler;
}

// What a label of the text would measure, without drawing one: cuts measure many prefixes.
Size measure(const std::string& text, const std::string& font, int size) {
    return TextLabel::measure(text, font, float(size));
}

// Returns one more line than there are breaks: "" gives one empty line and "a\n" gives "a" and "".
// The layout code relies on this and treats each line after the first as one line break.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) return lines;
        start = nl + 1;
    }
}

// The value of `name` (e.g. "size=") anywhere in the tag: the character after "=" is the opening
// quote, the value runs to the next single quote or to the end of the tag.
bool attribute(const std::string& tag, const char* name, std::string& value) {
    const std::size_t at = tag.find(name);
    if (at == std::string::npos) return false;
    // The extra 1 steps over the opening quote: in size='20' the name "size=" is found at 0, so
    // the value begins at 6 and reads "20". A tag that ends before that point still counts as
    // having the attribute, with an empty value.
    const std::size_t begin = at + std::char_traits<char>::length(name) + 1;
    if (begin >= tag.size()) {
        value.clear();
        return true;
    }
    const std::size_t end = tag.find('\'', begin);
    value = tag.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two characters from `at`, read up to the first non-hexadecimal one.
uint8_t hexPair(const std::string& text, std::size_t at) {
    // A short or broken pair keeps the digits read so far: "ff" gives 255, "7g" gives 7 and a
    // position past the end gives 0.
    int v = 0;
    for (std::size_t i = at; i < at + 2 && i < text.size(); ++i) {
        const int d = hexDigit(text[i]);
        if (d < 0) break;
        v = v * 16 + d;
    }
    return uint8_t(v & 0xff);
}

}  // namespace

// ---- LinkLabel ----

LinkLabel* LinkLabel::create(const std::string& text, const std::string& font, float size, const std::string& target,
                             Rgb color, float underlineOffset, float thickness) {
    auto* link = autoreleased(new LinkLabel());
    link->m_target = target;
    link->m_lineColor = color;
    link->m_lineOffset = underlineOffset;
    link->m_thickness = thickness;
    // The label and the underline are separate children, and cascading lets a tint or fade of the
    // link reach both.
    link->setCascadeColorEnabled(true);
    link->setCascadeOpacityEnabled(true);

    link->m_label = TextLabel::create(text, font, size);
    link->m_label->setAnchorPoint(Point(0, 0));
    link->m_label->setPosition(0, 0);
    link->m_label->setColor(color);
    link->addChild(link->m_label);

    const Size s = link->m_label->contentSize();
    link->m_underline = ColorLayer::create(Rgba(color, 255), Size(s.width, thickness));
    link->m_underline->setPosition(0, underlineOffset);
    link->addChild(link->m_underline);

    // The link takes the size of its text alone, and this is also the area onEnter tests touches
    // against. The underline's offset and thickness do not enlarge it.
    link->Node::setContentSize(s);
    return link;
}

// The listener's callbacks hold a plain pointer to this link, so it must leave the dispatcher
// before the link is gone. The release matches the retain in onEnter.
LinkLabel::~LinkLabel() {
    if (m_listener) {
        TouchDispatcher::instance().removeListener(m_listener);
        releaseAndClear(m_listener);
    }
}

void LinkLabel::onEnter() {
    Node::onEnter();
    // The listener is made on the first entry and kept over later exits, so a link that leaves and
    // re-enters the scene registers the same one again.
    if (!m_listener) {
        m_listener = TouchListener::create();
        m_listener->retain();
        m_listener->swallow = true;
        m_listener->onBegan = [this](Touch* t) {
            // Testing in the link's own space takes its position, scale and parents into account,
            // so the rectangle can start at (0, 0).
            const Point p = convertToNodeSpace(t->location());
            const Size s = contentSize();
            return Rect(0, 0, s.width, s.height).contains(p);
        };
        m_listener->onEnded = [this](Touch*) { openURL(m_target); };
    }
    TouchDispatcher::instance().addListener(m_listener, this);
}

void LinkLabel::onExit() {
    if (m_listener) TouchDispatcher::instance().removeListener(m_listener);
    Node::onExit();
}

void LinkLabel::openURL(const std::string& target) {
    // Until a handler is set, a tap on a link does nothing.
    if (urlHandler()) urlHandler()(target);
}

void LinkLabel::setUrlHandler(UrlHandler handler) { urlHandler() = std::move(handler); }

// ---- HTMLLabelTTF ----

HTMLLabelTTF::HTMLLabelTTF() {
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    // The runs grow downward from the content layer's origin: the block hangs from its top-left,
    // and the anchor (not the lower-left corner, as for other layers) sits on the position.
    Node::setAnchorPoint(Point(0, 1));
    setIgnoreAnchorPointForPosition(false);
    // The runs live in a layer of their own, so a new layout can remove them all at once and move
    // them as one block.
    m_content = Layer::create();
    m_content->setCascadeColorEnabled(true);
    m_content->setCascadeOpacityEnabled(true);
    addChild(m_content);
}

HTMLLabelTTF* HTMLLabelTTF::create() { return autoreleased(new HTMLLabelTTF()); }

HTMLLabelTTF* HTMLLabelTTF::create(const std::string& text, const std::string& font, int size, Rgb color) {
    auto* l = create();
    // Font, colour and size have to be in place before setString, because parsing copies them into
    // the runs. A size of 0 keeps the member's default.
    l->m_fontName = font;
    l->m_fontColor = color;
    if (size != 0) l->m_fontSize = size;
    l->setString(text);
    return l;
}

HTMLLabelTTF* HTMLLabelTTF::create(const std::string& text, const std::string& font, int size) {
    return create(text, font, size, Rgb::white());
}

// The order matters: parsing fills the runs, the one-line layout measures them, and the limit is
// then applied to that measured width. The font setters pass m_text itself, which the assignment
// leaves unchanged.
void HTMLLabelTTF::setString(const std::string& text) {
    m_text = text;
    textAnalysis(text);
    texture_WithString();
    setLimitSize(m_limitSize);
}

void HTMLLabelTTF::setFontName(const std::string& name) {
    m_fontName = name;
    // The old default was copied into the runs while parsing, so the text is parsed again. With no
    // text, the new value waits for the next setString.
    if (!m_text.empty()) setString(m_text);
}

void HTMLLabelTTF::setFontSize(int size) {
    m_fontSize = size;
    if (!m_text.empty()) setString(m_text);
}

void HTMLLabelTTF::setFontColor(Rgb color) {
    m_fontColor = color;
    if (!m_text.empty()) setString(m_text);
}

// Only the width limits the layout, and a width of 0 or less means no limit. A natural width of
// 300 stays on one line at a limit of 300 and is broken into rows at 299. m_naturalSize comes from
// the one-line layout and is left alone by reflow, so a later limit is still compared with the
// unbroken width.
void HTMLLabelTTF::setLimitSize(Size limit) {
    m_limitSize = limit;
    if (limit.width <= 0 || m_naturalSize.width <= limit.width) {
        // A limit that fits again after a reflow brings the one-line layout back.
        if (m_reflowed) texture_WithString();
        applyAnchor();
        return;
    }
    reflow(limit.width);
    applyAnchor();
}

void HTMLLabelTTF::setBlackbg(bool on) {
    m_blackBg = on;
    // The shadow is not part of the parsed runs, so laying them out again is enough.
    texture_WithString();
    setLimitSize(m_limitSize);
}

void HTMLLabelTTF::setAnchorPoint(Point anchor) {
    Node::setAnchorPoint(anchor);
    applyAnchor();
}

// Runs are placed at y 0 and below, so the content layer's origin goes to the top edge: in a block
// 40 high, rows from 0 to -40 come to lie from 40 to 0. The size used is remembered, as
// setContentSize needs it to tell how far the anchor has moved.
void HTMLLabelTTF::applyAnchor() {
    m_placedSize = contentSize();
    m_content->setPosition(0, m_placedSize.height);
}

void HTMLLabelTTF::setLaidOutSize(Size size) {
    // The base version is called on purpose: the override below would shift the content to make up
    // for the change, while a new layout is to be placed afresh.
    Node::setContentSize(size);
    applyAnchor();
}

void HTMLLabelTTF::setContentSize(Size size) {
    Node::setContentSize(size);
    // The anchor moves with the size; the block stays where the last placement drew it.
    const Point a = anchorPoint();
    // For a block placed at 100 by 40 with anchor (0.5, 0.5) and resized to 200 by 60, the anchor
    // point moves by (50, 10). The content goes from (0, 40) to (50, 50), the same shift, so it
    // stays still on screen.
    m_content->setPosition(a.x * (size.width - m_placedSize.width),
                           a.y * size.height + (1 - a.y) * m_placedSize.height);
}

Rect HTMLLabelTTF::getBoundingBox() const {
    const Point p = position();
    const Size s = contentSize();
    // With the default anchor the position is the top-left corner: at (10, 100), unscaled and 80
    // by 30, the box starts at (10, 70).
    return Rect(p.x, p.y - s.height * scaleY(), s.width, s.height);
}

// ---- Parsing ----

void HTMLLabelTTF::clearRuns() {
    // A vector added for runs must be cleared here and filled in addRun, or its indexes drift away
    // from the others.
    m_runText.clear();
    m_runImg.clear();
    m_runFace.clear();
    m_runSize.clear();
    m_runColor.clear();
    m_runLine.clear();
    m_runTextOffset.clear();
    m_runLineOffset.clear();
    m_runHref.clear();
    m_runWidth.clear();
}

// Pushes exactly one entry onto each of the ten vectors, which keeps them the same length. An
// attribute missing from the tag falls back to the label's default, or to an empty or zero value;
// an empty tag gives a plain run.
void HTMLLabelTTF::addRun(const std::string& text, const std::string& tag) {
    std::string v;
    m_runText.push_back(text);
    m_runImg.push_back(attribute(tag, "img=", v) ? v : std::string());
    m_runFace.push_back(attribute(tag, "face=", v) ? v : m_fontName);
    // strtol stops at the first character that is not a digit: "20px" gives 20, and a text without
    // a number gives 0.
    m_runSize.push_back(attribute(tag, "size=", v) ? int(std::strtol(v.c_str(), nullptr, 10)) : m_fontSize);
    m_runColor.push_back(attribute(tag, "color=", v) ? strToColor(v) : m_fontColor);
    // A value other than 0 makes the run a link and serves as the thickness of its underline.
    m_runLine.push_back(attribute(tag, "line=", v) ? int(std::strtol(v.c_str(), nullptr, 10)) : 0);
    m_runTextOffset.push_back(attribute(tag, "textoffset=", v) ? std::strtof(v.c_str(), nullptr) : 0.0f);
    m_runLineOffset.push_back(attribute(tag, "lineoffset=", v) ? std::strtof(v.c_str(), nullptr) : 0.0f);
    m_runHref.push_back(attribute(tag, "href=", v) ? v : std::string());
    // The width is a placeholder until texture_WithString has measured the run.
    m_runWidth.push_back(0);
}

// Splits the text into plain and tagged runs in reading order. "a<size='30'>b</>c" gives "a" in
// the default style, "b" at size 30 and "c" in the default style again. Tags do not nest: whatever
// stands between a tag and the next "</" is taken as text. An empty text still gives one empty
// run.
void HTMLLabelTTF::textAnalysis(const std::string& text) {
    clearRuns();
    std::size_t pos = 0;
    for (;;) {
        const std::size_t lt = text.find('<', pos);
        if (lt == std::string::npos) {
            addRun(text.substr(pos), "");
            return;
        }
        if (lt > pos) addRun(text.substr(pos, lt - pos), "");
        const std::size_t gt = text.find('>', lt);
        if (gt == std::string::npos) {
            // A tag that never closes is shown as it was written.
            addRun(text.substr(lt), "");
            return;
        }
        const std::string tag = text.substr(lt + 1, gt - lt - 1);
        const std::size_t close = text.find("</", gt + 1);
        // Without a closing mark the style holds to the end of the text.
        if (close == std::string::npos) {
            addRun(text.substr(gt + 1), tag);
            return;
        }
        addRun(text.substr(gt + 1, close - gt - 1), tag);
        // The closing mark is the three characters "</>". If the text ends right after "</", pos
        // lands one past its size, and the test below returns before substr could throw.
        pos = close + 3;
        // A closed run at the end of the text is the last one.
        if (pos >= text.size()) return;
    }
}

// ---- Helpers ----

Rgb HTMLLabelTTF::strToColor(const std::string& text) {
    // Expects red, green and blue as hexadecimal pairs with no mark in front: "ff8000" gives 255,
    // 128, 0. Missing pairs count as 0.
    return Rgb(hexPair(text, 0), hexPair(text, 2), hexPair(text, 4));
}

int HTMLLabelTTF::GetStringCount(const std::string& text) {
    int count = 0;
    for (std::size_t i = 0; i < text.size();) {
        // A byte below 0x80 is a character by itself; a higher one is taken to start a three-byte
        // character. GetStringPoint steps through text by the same rule, and the two have to
        // agree.
        i += static_cast<unsigned char>(text[i]) < 0x80 ? 1 : 3;
        ++count;
    }
    return count;
}

namespace {
// A byte of a word in a script that spaces its words (Latin letters, digits, marks).
bool wordByte(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 0x80 && u > ' ';
}
}  // namespace

int HTMLLabelTTF::GetStringPoint(const std::string& text, float spaceLeft, float runWidth, const std::string& font,
                                 int size) {
    std::string line = text;
    const std::size_t nl = text.find('\n');
    if (nl != std::string::npos) {
        // A leading break is returned as a piece of its own, which reflow recognises by comparing
        // it with "\n".
        if (nl == 0) return 1;
        line = text.substr(0, nl);
    }
    // Byte offsets where each character ends (a cut never splits a three-byte character).
    std::vector<int> ends;
    for (std::size_t i = 0; i < line.size();) {
        i = std::min(line.size(), i + (static_cast<unsigned char>(line[i]) < 0x80 ? 1 : 3));
        ends.push_back(int(i));
    }
    // A result of 0 is possible only for empty text; otherwise at least one character is returned,
    // even if it is wider than the space.
    if (ends.empty()) return 0;
    const int count = int(ends.size());
    int n = count;
    if (runWidth > 0) {
        // The average character width gives a first guess, so that few prefixes need measuring. A
        // run 200 wide with 20 characters averages 10, and 95 of space gives a guess of 9. The
        // loops below then correct it by real widths, one character at a time.
        const float perChar = runWidth / float(GetStringCount(text));
        n = std::clamp(int(spaceLeft / perChar), 1, count);
    }
    auto width = [&](int k) { return measure(line.substr(0, std::size_t(ends[std::size_t(k) - 1])), font, size).width; };
    if (width(n) > spaceLeft) {
        while (n > 1 && width(n) > spaceLeft) --n;
    } else {
        while (n < count && width(n + 1) <= spaceLeft) ++n;
    }
    return ends[std::size_t(n) - 1];
}

// Estimates the number of rows from the stored widths without placing anything. One run 100 wide
// with 10 characters, in a row width of 35, takes 3, 3, 3 and 1 characters, so 4 rows.
int HTMLLabelTTF::computeRow(float width) const {
    int rows = 1;
    if (width <= 0) return rows;
    float pen = 0;
    for (std::size_t i = 0; i < m_runWidth.size(); ++i) {
        const float w = m_runWidth[i];
        if (pen + w < width) {
            pen += w;
            continue;
        }
        // Split by characters, each of an equal share of the run's width.
        int chars = std::max(1, GetStringCount(m_runText[i]));
        const float perChar = w / float(chars);
        while (chars > 0) {
            int k = perChar > 0 ? int((width - pen) / perChar) : chars;
            if (k <= 0 && pen == 0) k = 1;  // a character wider than the row takes a row of its own
            k = std::min(k, chars);
            chars -= k;
            pen += float(k) * perChar;
            if (chars > 0) {
                ++rows;
                pen = 0;
            }
        }
    }
    return rows;
}

// ---- Layout ----

TextLabel* HTMLLabelTTF::placeText(std::size_t run, const std::string& piece, float x, float y) {
    const std::string& font = m_runFace[run];
    const float size = float(m_runSize[run]);
    // The shadow is added first and so lies under the text, one unit right and down. The label
    // alone is returned, so the shadow does not count in the measured size.
    if (m_blackBg) {
        TextLabel* shadow = TextLabel::create(piece, font, size);
        shadow->setAnchorPoint(Point(0, 1));
        shadow->setPosition(x + 1, y - 1);
        shadow->setColor(Rgb::black());
        m_content->addChild(shadow);
    }
    TextLabel* label = TextLabel::create(piece, font, size);
    label->setAnchorPoint(Point(0, 1));
    label->setPosition(x, y);
    label->setColor(m_runColor[run]);
    m_content->addChild(label);
    return label;
}

Node* HTMLLabelTTF::placePicture(std::size_t run, float x, float y) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(m_runImg[run]);
    // An unknown frame places nothing, and both layouts then leave the pen where it was.
    if (!sprite) return nullptr;
    const float h = sprite->contentSize().height;
    // The picture is scaled evenly to the run's size plus imgSizeOff, whatever the height of its
    // frame. The callers raise it by half of imgSizeOff, which spreads the extra height above and
    // below the text line.
    if (h > 0) sprite->setScale(float(m_runSize[run] + imgSizeOff) / h);
    sprite->setAnchorPoint(Point(0, 1));
    sprite->setPosition(x, y);
    m_content->addChild(sprite);
    return sprite;
}

Node* HTMLLabelTTF::placeLink(std::size_t run, float x, float y) {
    LinkLabel* link = LinkLabel::create(m_runText[run], m_runFace[run], float(m_runSize[run]), m_runHref[run],
                                        m_runColor[run], m_runLineOffset[run], float(m_runLine[run]));
    link->setAnchorPoint(Point(0, 1));
    link->setPosition(x, y);
    m_content->addChild(link);
    return link;
}

void HTMLLabelTTF::texture_WithString() {
    m_content->removeAllChildren(true);
    // Tells setLimitSize that the one-line layout is in place and need not be rebuilt when the
    // limit fits.
    m_reflowed = false;
    float x = 0, height = 0;
    for (std::size_t i = 0; i < m_runText.size(); ++i) {
        // A positive text offset moves the run down, as y grows upward.
        const float down = -m_runTextOffset[i];
        float w = 0, h = 0;
        // The link test comes first, so a run with both a line and a picture is placed as a link.
        if (m_runLine[i] != 0) {
            const Size s = placeLink(i, x, down)->contentSize();
            w = s.width;
            h = s.height;
        } else if (!m_runImg[i].empty()) {
            if (Node* pic = placePicture(i, x, float(imgSizeOff) / 2 + down)) {
                w = pic->contentSize().width * pic->scaleX();
                h = pic->contentSize().height * pic->scaleY();
            }
        } else {
            const Size s = placeText(i, m_runText[i], x, down)->contentSize();
            if (m_runText[i].find('\n') != std::string::npos) {
                // The lines are counted as if side by side: "ab\ncd" with 20 for each line has a
                // width of 40. Reflow adds up the lines in the same way when it tests whether the
                // rest of a text fits.
                for (const std::string& line : splitLines(m_runText[i])) w += measure(line, m_runFace[i], m_runSize[i]).width;
                h = s.height / 2;
            } else {
                w = s.width;
                h = s.height;
            }
        }
        // Reflow and computeRow read this width later.
        m_runWidth[i] = w;
        x += w;
        height = std::max(height, h);
    }
    m_naturalSize = Size(x, height);
    setLaidOutSize(m_naturalSize);
}

void HTMLLabelTTF::reflow(float limit) {
    m_content->removeAllChildren(true);
    m_reflowed = true;
    float x = 0, y = 0, h = 0;

    // Text that fits on the row: its lines go at the pen, each line break ends the row.
    auto placeFitting = [&](std::size_t i, const std::string& text) {
        const float down = -m_runTextOffset[i];
        const std::vector<std::string> lines = splitLines(text);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (k > 0) {
                const float rowH = measure(" ", m_runFace[i], m_runSize[i]).height;
                y -= std::max(rowH, h);
                x = 0;
                h = 0;
            }
            if (lines[k].empty()) continue;
            const Size s = placeText(i, lines[k], x, y + down)->contentSize();
            x += s.width;
            h = std::max(h, s.height);
        }
    };
    auto textWidth = [&](std::size_t i, const std::string& text) {
        float w = 0;
        for (const std::string& line : splitLines(text)) w += measure(line, m_runFace[i], m_runSize[i]).width;
        return w;
    };

    for (std::size_t i = 0; i < m_runText.size(); ++i) {
        const float down = -m_runTextOffset[i];
        const float w = m_runWidth[i];
        const bool fits = x + w < limit;
        if (m_runLine[i] != 0) {
            // Links are never cut: one that does not fit starts the next row.
            if (!fits && x > 0) {
                y -= h;
                x = 0;
                h = 0;
            }
            const Size s = placeLink(i, x, y + down)->contentSize();
            x += s.width;
            h = std::max(h, s.height);
        } else if (!m_runImg[i].empty()) {
            if (!fits) {
                y -= h;
                x = 0;
                h = 0;
            }
            if (Node* pic = placePicture(i, x, y + float(imgSizeOff) / 2 + down)) {
                x += pic->contentSize().width * pic->scaleX();
                h = std::max(h, pic->contentSize().height * pic->scaleY());
            }
        } else if (fits) {
            placeFitting(i, m_runText[i]);
        } else {
            std::string rest = m_runText[i];
            while (!rest.empty()) {
                int cut = GetStringPoint(rest, limit - x, textWidth(i, rest), m_runFace[i], m_runSize[i]);
                // A cut inside a word of a spaced script moves back to the word's start; a word
                // longer than a whole row is still cut where it must be.
                const bool midWord = std::size_t(cut) < rest.size() && wordByte(rest[std::size_t(cut) - 1]) &&
                                     wordByte(rest[std::size_t(cut)]);
                bool wordCut = midWord;
                if (midWord) {
                    const std::size_t space = rest.find_last_of(' ', std::size_t(cut) - 1);
                    if (space != std::string::npos && space > 0) {
                        cut = int(space) + 1;
                        wordCut = false;
                    }
                }
                std::string piece = rest.substr(0, std::size_t(cut));
                // Not even one character fits after what is on the row, or the row would end
                // inside a word: start the next row rather than run past the limit.
                if (x > 0 && piece != "\n" &&
                    (wordCut || measure(piece, m_runFace[i], m_runSize[i]).width > limit - x)) {
                    y -= h;
                    x = 0;
                    h = 0;
                    if (textWidth(i, rest) < limit) break;
                    continue;
                }
                rest.erase(0, std::size_t(cut));
                // A piece that ends at a line break ends its row anyway: the break goes with it
                // rather than leaving an empty row.
                if (!piece.empty() && piece != "\n" && !rest.empty() && rest[0] == '\n') rest.erase(0, 1);
                float pieceH = 0;
                if (piece != "\n") pieceH = placeText(i, piece, x, y + down)->contentSize().height;
                y -= std::max(h, pieceH);
                x = 0;
                h = 0;
                if (textWidth(i, rest) < limit) break;
            }
            if (!rest.empty()) placeFitting(i, rest);
        }
    }
    setLaidOutSize(Size(limit, -y + h));
}
