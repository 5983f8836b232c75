/*
 * Reads a widget tree from JSON text, writes one back as JSON, and builds one in code through
 * chained calls. A read creates one Reader per document, which checks the header and then recurses
 * through widget(); the first bad value is logged with its path and makes the whole read return
 * null. For each widget the order is common settings, options of its kind, explicit size,
 * children, and last the scroll offset. The writer uses the same keys and the same enumeration
 * tables, so a key changed on one side must be changed on the other. The builder skips the
 * reader's checks, but logs and ignores a setting that the widget's kind does not have.
 */
#include "engine/ui/Layout.h"

#include <json/json.h>

#include <climits>
#include <cmath>
#include <exception>
#include <memory>
#include <sstream>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/resources/FileUtils.h"

namespace lune {

namespace {

// Bounds of the numbers a layout may hold; anything outside is a broken file, not a layout.
constexpr double kMaxCoord = 1e6;
// This also bounds anchor points and, from above, a button's pressedScale.
constexpr double kMaxScale = 1e4;
constexpr double kMaxRotation = 1e6;
// Texts are rendered into one picture each, whose size grows with the text, the font size and the
// text area; these bounds keep a hostile file from asking for gigabytes.
constexpr double kMaxFontSize = 256;
// The limit holds for each side of the area by itself.
constexpr double kMaxTextArea = 4096;
// Counted in bytes of UTF-8, not in characters: with three bytes per character, 341 of them fit.
constexpr std::size_t kMaxShownText = 1024;
// Far from the z orders widgets use for their own drawing nodes.
constexpr int kMaxZ = 100000;

// ---- names of enumerations ----

template <class E>
struct EnumName {
    E value;
    const char* name;
};

// These names are part of the file format, so renaming one makes existing files unreadable. The
// first entry of each table is also what enumName falls back on.
constexpr EnumName<TextHAlign> kHAligns[] = {
    {TextHAlign::Left, "left"}, {TextHAlign::Center, "center"}, {TextHAlign::Right, "right"}};
constexpr EnumName<TextVAlign> kVAligns[] = {
    {TextVAlign::Top, "top"}, {TextVAlign::Center, "center"}, {TextVAlign::Bottom, "bottom"}};
constexpr EnumName<LoadingBarDirection> kBarDirections[] = {
    {LoadingBarDirection::LeftToRight, "leftToRight"}, {LoadingBarDirection::RightToLeft, "rightToLeft"}};
constexpr EnumName<ScrollDirection> kScrollDirections[] = {{ScrollDirection::None, "none"},
                                                           {ScrollDirection::Vertical, "vertical"},
                                                           {ScrollDirection::Horizontal, "horizontal"},
                                                           {ScrollDirection::Both, "both"}};
constexpr EnumName<ListGravity> kGravities[] = {
    {ListGravity::Start, "start"}, {ListGravity::Center, "center"}, {ListGravity::End, "end"}};

template <class E, std::size_t N>
const char* enumName(const EnumName<E> (&table)[N], E v) {
    for (const auto& e : table)
        if (e.value == v) return e.name;
    // A value missing from the table is written as the first name, so the written file still holds
    // a name that choice() accepts.
    return table[0].name;
}

// ---- reading ----

class Reader {
public:
    // The source name is used in log messages only.
    explicit Reader(std::string source) : source_(std::move(source)) {}

    // The format name is checked before the version, so a JSON file of another sort is reported as
    // such. Looking up a missing key in a const value gives null, which fails the type tests below
    // without a separate check.
    UIWidget* document(const Json::Value& doc) {
        if (!doc.isObject()) return fail("the document", "is not an object");
        const Json::Value& format = doc["format"];
        if (!format.isString() || format.asString() != LayoutFormat::kFormatName)
            return fail("format", std::string("must be \"") + LayoutFormat::kFormatName + "\"");
        const Json::Value& version = doc["version"];
        // A version written as a real, such as 2.0, counts as whole and is compared by its value.
        if (!isNumber(version) || !isWhole(version))
            return fail("version", "must be a whole number");
        if (version.asDouble() != LayoutFormat::kVersion) {
            log("UI layout \"%s\": version %g is not supported (this reader knows version %d)", source_.c_str(),
                version.asDouble(), LayoutFormat::kVersion);
            return nullptr;
        }
        // Without this test a missing root would read as null and be reported as a root that is
        // not an object.
        if (!doc.isMember("root")) return fail("root", "is missing");
        return widget(doc["root"], "root", 1);
    }

    // Returns a null widget so that widget-returning methods can end with `return fail(...)`. The
    // bool methods write `fail(...), false` to log and then give their own result.
    UIWidget* fail(const std::string& where, const std::string& what) {
        log("UI layout \"%s\": %s %s", source_.c_str(), where.c_str(), what.c_str());
        return nullptr;
    }

private:
    // Looks at the stored type, so true and false do not pass as numbers.
    static bool isNumber(const Json::Value& v) {
        return v.type() == Json::intValue || v.type() == Json::uintValue || v.type() == Json::realValue;
    }
    // Expects a value that passed isNumber. A real counts when it has no fraction, so 3.0 passes
    // and 3.5 does not; the finite test is needed because infinity equals its own floor.
    static bool isWhole(const Json::Value& v) {
        if (v.type() != Json::realValue) return true;
        const double d = v.asDouble();
        return std::isfinite(d) && std::floor(d) == d;
    }
    static std::string at(const std::string& path, const char* key) { return path + "." + key; }

    // The contract shared by most readers below: an absent key is a success that leaves `out`
    // alone, so whatever the caller put there is the default. False means that the error is
    // already logged and the read must end.
    bool number(const Json::Value& obj, const char* key, const std::string& path, double lo, double hi, float& out) {
        if (!obj.isMember(key)) return true;
        const Json::Value& v = obj[key];
        if (!isNumber(v)) return fail(at(path, key), "must be a number"), false;
        const double d = v.asDouble();
        // The finite test catches NaN, which would slip through both comparisons.
        if (!std::isfinite(d) || d < lo || d > hi) return fail(at(path, key), "is out of range"), false;
        out = float(d);
        return true;
    }

    bool integer(const Json::Value& obj, const char* key, const std::string& path, long long lo, long long hi,
                 int& out) {
        if (!obj.isMember(key)) return true;
        const Json::Value& v = obj[key];
        if (!isNumber(v) || !isWhole(v)) return fail(at(path, key), "must be a whole number"), false;
        // A double holds every int exactly, so the range test is precise even for INT_MIN and
        // INT_MAX. It has to come before the cast, which is undefined for values that do not fit.
        const double d = v.asDouble();
        if (d < double(lo) || d > double(hi)) return fail(at(path, key), "is out of range"), false;
        out = int(d);
        return true;
    }

    bool boolean(const Json::Value& obj, const char* key, const std::string& path, bool& out) {
        if (!obj.isMember(key)) return true;
        const Json::Value& v = obj[key];
        // The numbers 0 and 1 are refused as well.
        if (!v.isBool()) return fail(at(path, key), "must be true or false"), false;
        out = v.asBool();
        return true;
    }

    bool text(const Json::Value& obj, const char* key, const std::string& path, std::string& out,
              std::size_t maxBytes = std::string::npos) {
        if (!obj.isMember(key)) return true;
        const Json::Value& v = obj[key];
        if (!v.isString()) return fail(at(path, key), "must be a string"), false;
        // Unlike in the number readers, `out` is overwritten before the tests, so after a failure
        // it holds the refused text and must not be used.
        out = v.asString();
        if (!isUtf8(out)) return fail(at(path, key), "is not UTF-8 text"), false;
        if (out.size() > maxBytes) return fail(at(path, key), "is too long"), false;
        return true;
    }

    // An array of n numbers, each within [lo, hi].
    bool numbers(const Json::Value& obj, const char* key, const std::string& path, int n, double lo, double hi,
                 float* out) {
        if (!obj.isMember(key)) return true;
        const Json::Value& v = obj[key];
        if (!v.isArray() || int(v.size()) != n)
            return fail(at(path, key), "must be an array of " + std::to_string(n) + " numbers"), false;
        // Room for four, so n must not exceed 4; the callers here ask for 2 or 4. Filling this
        // first keeps `out` unchanged when a later element is bad.
        float tmp[4];
        for (int i = 0; i < n; ++i) {
            const Json::Value& e = v[Json::ArrayIndex(i)];
            if (!isNumber(e))
                return fail(at(path, key), "must be an array of " + std::to_string(n) + " numbers"), false;
            const double d = e.asDouble();
            if (!std::isfinite(d) || d < lo || d > hi) return fail(at(path, key), "is out of range"), false;
            tmp[i] = float(d);
        }
        for (int i = 0; i < n; ++i) out[i] = tmp[i];
        return true;
    }

    bool point(const Json::Value& obj, const char* key, const std::string& path, double lo, double hi, Point& out) {
        // Starting from the current value means that an absent key writes the same point back.
        float v[2] = {out.x, out.y};
        if (!numbers(obj, key, path, 2, lo, hi, v)) return false;
        out = Point(v[0], v[1]);
        return true;
    }

    bool size(const Json::Value& obj, const char* key, const std::string& path, Size& out) {
        float v[2] = {out.width, out.height};
        if (!numbers(obj, key, path, 2, 0, kMaxCoord, v)) return false;
        out = Size(v[0], v[1]);
        return true;
    }

    bool rect(const Json::Value& obj, const char* key, const std::string& path, Rect& out) {
        float v[4] = {out.origin.x, out.origin.y, out.size.width, out.size.height};
        // The shared bounds allow negative numbers because the origin may be negative. Width and
        // height get their own test: [-5, 0, 10, 4] passes, [0, 0, 10, -1] does not.
        if (!numbers(obj, key, path, 4, -kMaxCoord, kMaxCoord, v)) return false;
        if (v[2] < 0 || v[3] < 0) return fail(at(path, key), "has a negative size"), false;
        out = Rect(v[0], v[1], v[2], v[3]);
        return true;
    }

    // [r, g, b] or [r, g, b, a], whole numbers 0..255.
    bool color(const Json::Value& obj, const char* key, const std::string& path, int n, uint8_t* out) {
        if (!obj.isMember(key)) return true;
        const Json::Value& v = obj[key];
        const std::string what = n == 3 ? "must be [r, g, b] of whole numbers 0..255"
                                        : "must be [r, g, b, a] of whole numbers 0..255";
        if (!v.isArray() || int(v.size()) != n) return fail(at(path, key), what), false;
        // Holds at most four channels, and `out` must have room for n. As in numbers(), nothing is
        // copied until all of them have passed.
        uint8_t tmp[4];
        for (int i = 0; i < n; ++i) {
            const Json::Value& e = v[Json::ArrayIndex(i)];
            if (!isNumber(e) || !isWhole(e) || e.asDouble() < 0 || e.asDouble() > 255)
                return fail(at(path, key), what), false;
            tmp[i] = uint8_t(e.asDouble());
        }
        for (int i = 0; i < n; ++i) out[i] = tmp[i];
        return true;
    }

    // null or absent: no picture; {"file": name} or {"frame": name}.
    bool image(const Json::Value& obj, const char* key, const std::string& path, ImageRef& out) {
        // Here an absent key resets `out` to no picture instead of keeping the caller's value.
        if (!obj.isMember(key) || obj[key].isNull()) {
            out = ImageRef();
            return true;
        }
        const Json::Value& v = obj[key];
        const char* what = "must be null, {\"file\": name} or {\"frame\": name}";
        // Exactly one key is allowed, so an object with both "file" and "frame" is refused rather
        // than one of them being preferred.
        if (!v.isObject() || v.size() != 1) return fail(at(path, key), what), false;
        const bool isFile = v.isMember("file");
        const Json::Value& name = isFile ? v["file"] : v["frame"];
        // An object with a single unknown key reaches this point with a null `name`; the member
        // test and the string test both turn it away.
        if ((!isFile && !v.isMember("frame")) || !name.isString() || name.asString().empty())
            return fail(at(path, key), what), false;
        if (!isUtf8(name.asString())) return fail(at(path, key), "is not UTF-8 text"), false;
        out = isFile ? ImageRef::file(name.asString()) : ImageRef::frame(name.asString());
        return true;
    }

    template <class E, std::size_t N>
    bool choice(const Json::Value& obj, const char* key, const std::string& path, const EnumName<E> (&table)[N],
                E& out) {
        if (!obj.isMember(key)) return true;
        const Json::Value& v = obj[key];
        // The match is exact, including case. A value that is not a string skips the search and
        // gets the same message, which lists the permitted names.
        if (v.isString()) {
            for (const auto& e : table) {
                if (v.asString() == e.name) {
                    out = e.value;
                    return true;
                }
            }
        }
        // For the horizontal alignments this gives "left", "center", "right", each in quotes.
        std::string names;
        for (const auto& e : table) names += std::string(names.empty() ? "" : ", ") + "\"" + e.name + "\"";
        return fail(at(path, key), "must be one of " + names), false;
    }

    // The class created here must match the kind, because options() and widgetJson() cast by
    // kind() without checking.
    static UIWidget* make(WidgetKind k) {
        switch (k) {
            case WidgetKind::Widget: return UIWidget::create();
            case WidgetKind::Panel: return UIPanel::create();
            case WidgetKind::Button: return UIButton::create();
            case WidgetKind::ImageView: return UIImageView::create();
            case WidgetKind::Label: return UILabel::create();
            case WidgetKind::BitmapLabel: return UIBitmapLabel::create();
            case WidgetKind::LoadingBar: return UILoadingBar::create();
            case WidgetKind::ScrollView: return UIScrollView::create();
            case WidgetKind::ListView: return UIListView::create();
        }
        return UIWidget::create();
    }

    // The size is handed back: it is applied after the kind's options.
    bool common(const Json::Value& v, const std::string& path, UIWidget* w, Size& sz) {
        // Tag, anchor and touch start from what the new widget already has; the others start from
        // fixed defaults. All but the size are set below, so an absent key still has a definite
        // result.
        std::string name;
        int tag = w->tag(), z = 0;
        Point pos, anchor = w->anchorPoint(), scale(1, 1);
        float rotation = 0;
        bool visible = true, touch = w->isTouchEnabled(), enabled = true;
        uint8_t rgb[3] = {255, 255, 255};
        int opacity = 255;
        // The chain stops at the first bad value, so only one error is logged, and no setter runs
        // until everything has been checked.
        if (!text(v, "name", path, name) || !integer(v, "tag", path, INT_MIN, INT_MAX, tag) ||
            !point(v, "position", path, -kMaxCoord, kMaxCoord, pos) ||
            !point(v, "anchor", path, -kMaxScale, kMaxScale, anchor) || !size(v, "size", path, sz) ||
            !point(v, "scale", path, -kMaxScale, kMaxScale, scale) ||
            !number(v, "rotation", path, -kMaxRotation, kMaxRotation, rotation) ||
            !boolean(v, "visible", path, visible) || !integer(v, "opacity", path, 0, 255, opacity) ||
            !color(v, "color", path, 3, rgb) || !integer(v, "z", path, -kMaxZ, kMaxZ, z) ||
            !boolean(v, "touchEnabled", path, touch) || !boolean(v, "enabled", path, enabled))
            return false;
        w->setName(name);
        w->setTag(tag);
        w->setAnchorPoint(anchor);
        w->setPosition(pos);
        w->setScale(scale.x, scale.y);
        w->setRotation(rotation);
        w->setVisible(visible);
        // The cast loses nothing, since opacity was held to 0..255 above.
        w->setOpacity(uint8_t(opacity));
        w->setColor(Rgb(rgb[0], rgb[1], rgb[2]));
        w->setZOrder(z);
        w->setTouchEnabled(touch);
        w->setEnabled(enabled);
        return true;
    }

    // Also used for scroll views and list views, which take the panel's options along with their
    // own.
    bool panelOptions(const Json::Value& o, const std::string& path, UIPanel* p) {
        ImageRef bg;
        bool scale9 = false, clip = p->isClippingEnabled();
        Rect caps;
        if (!image(o, "backgroundImage", path, bg) || !boolean(o, "backgroundScale9", path, scale9) ||
            !rect(o, "backgroundCapInsets", path, caps) || !boolean(o, "clipping", path, clip))
            return false;
        // Null has to be caught here, because color() would refuse it as no array. With null or no
        // key the setter is not called and the panel keeps the background state it was created
        // with.
        if (o.isMember("backgroundColor") && !o["backgroundColor"].isNull()) {
            uint8_t c[4] = {255, 255, 255, 255};
            if (!color(o, "backgroundColor", path, 4, c)) return false;
            p->setBackgroundColor(Rgba(c[0], c[1], c[2], c[3]));
        }
        // Called even without a picture, in which case `bg` is the empty reference.
        p->setBackgroundImage(bg, scale9, caps);
        p->setClippingEnabled(clip);
        return true;
    }

    bool buttonOptions(const Json::Value& o, const std::string& path, UIButton* b) {
        ImageRef normal, pressed, disabled;
        bool scale9 = false, shadow = false;
        Rect caps;
        std::string title, font;
        // The font size defaults to the button's own, while the pressed scale defaults to 1.
        float fontSize = b->titleFontSize(), pressedScale = 1;
        uint8_t rgb[3] = {255, 255, 255};
        Point offset;
        if (!image(o, "normal", path, normal) || !image(o, "pressed", path, pressed) ||
            !image(o, "disabled", path, disabled) || !boolean(o, "scale9", path, scale9) ||
            !rect(o, "capInsets", path, caps) || !text(o, "titleText", path, title, kMaxShownText) ||
            !text(o, "titleFont", path, font) || !number(o, "titleFontSize", path, 0, kMaxFontSize, fontSize) ||
            !color(o, "titleColor", path, 3, rgb) || !boolean(o, "titleShadow", path, shadow) ||
            !point(o, "pressedOffset", path, -kMaxCoord, kMaxCoord, offset) ||
            !number(o, "pressedScale", path, 0, kMaxScale, pressedScale))
            return false;
        // number() accepts its lower bound, so a 0 gets this far and is refused here. The same
        // goes for pressedScale.
        if (!(fontSize > 0)) return fail(at(path, "titleFontSize"), "must be above 0"), false;
        if (!(pressedScale > 0)) return fail(at(path, "pressedScale"), "must be above 0"), false;
        b->setScale9Enabled(scale9);
        b->setCapInsets(caps);
        b->loadTextures(normal, pressed, disabled);
        b->setTitleFontName(font);
        b->setTitleFontSize(fontSize);
        b->setTitleColor(Rgb(rgb[0], rgb[1], rgb[2]));
        b->setTitleShadowEnabled(shadow);
        b->setTitleText(title);
        b->setPressedOffset(offset);
        b->setPressedScale(pressedScale);
        return true;
    }

    bool options(const Json::Value& v, const std::string& path, UIWidget* w) {
        // Absent options still go through the setters, so sizes that the content decides (a label's,
        // a picture's) come out as they will when the written file is read.
        static const Json::Value kNoOptions(Json::objectValue);
        // Both sides of the choice are lasting objects, so `o` refers to one of them without a
        // copy. An explicit "options": null counts as present and fails the object test below.
        const Json::Value& o = v.isMember("options") ? v["options"] : kNoOptions;
        const std::string op = path + ".options";
        if (!o.isObject()) return fail(op, "must be an object"), false;
        // The static casts rely on kind() naming the class that make() created.
        switch (w->kind()) {
            case WidgetKind::Widget: return true;
            case WidgetKind::Panel: return panelOptions(o, op, static_cast<UIPanel*>(w));
            case WidgetKind::Button: return buttonOptions(o, op, static_cast<UIButton*>(w));
            case WidgetKind::ImageView: {
                auto* iv = static_cast<UIImageView*>(w);
                ImageRef img;
                bool scale9 = false;
                Rect caps;
                if (!image(o, "image", op, img) || !boolean(o, "scale9", op, scale9) || !rect(o, "capInsets", op, caps))
                    return false;
                iv->setScale9Enabled(scale9);
                iv->setCapInsets(caps);
                iv->loadTexture(img);
                return true;
            }
            case WidgetKind::Label: {
                auto* l = static_cast<UILabel*>(w);
                std::string str, font;
                float fontSize = l->fontSize();
                Size area;
                TextHAlign h = TextHAlign::Left;
                TextVAlign va = TextVAlign::Top;
                if (!text(o, "text", op, str, kMaxShownText) || !text(o, "font", op, font) ||
                    !number(o, "fontSize", op, 0, kMaxFontSize, fontSize) || !size(o, "textAreaSize", op, area) ||
                    !choice(o, "hAlign", op, kHAligns, h) || !choice(o, "vAlign", op, kVAligns, va))
                    return false;
                if (!(fontSize > 0)) return fail(at(op, "fontSize"), "must be above 0"), false;
                // size() allows sides up to 1e6 and already refuses negative ones. The tighter
                // limit for rendered text is applied here, so [5000, 10] passes size() and fails
                // this test.
                if (area.width > kMaxTextArea || area.height > kMaxTextArea)
                    return fail(at(op, "textAreaSize"), "is out of range"), false;
                l->setFontName(font);
                l->setFontSize(fontSize);
                l->setTextAreaSize(area);
                l->setHorizontalAlignment(h);
                l->setVerticalAlignment(va);
                l->setText(str);
                return true;
            }
            case WidgetKind::BitmapLabel: {
                auto* l = static_cast<UIBitmapLabel*>(w);
                std::string str, font;
                if (!text(o, "text", op, str, kMaxShownText) || !text(o, "font", op, font)) return false;
                l->setText(str);
                l->setFontFile(font);
                return true;
            }
            case WidgetKind::LoadingBar: {
                auto* bar = static_cast<UILoadingBar*>(w);
                ImageRef img;
                // Percent defaults to the bar's own value, and the range 0 to 100 includes both
                // ends.
                float pct = bar->percent();
                LoadingBarDirection d = LoadingBarDirection::LeftToRight;
                if (!image(o, "image", op, img) || !number(o, "percent", op, 0, 100, pct) ||
                    !choice(o, "direction", op, kBarDirections, d))
                    return false;
                bar->setDirection(d);
                bar->setPercent(pct);
                bar->loadTexture(img);
                return true;
            }
            case WidgetKind::ScrollView:
            case WidgetKind::ListView: {
                // A list view is handled as a scroll view first, so both kinds share the panel
                // options, direction and inner size.
                auto* sv = static_cast<UIScrollView*>(w);
                // This applies the panel settings before the scroll settings have been checked. A
                // later failure therefore leaves the widget partly set, and the null result of
                // widget() keeps it out of the tree.
                if (!panelOptions(o, op, sv)) return false;
                ScrollDirection d = sv->direction();
                // An absent "innerSize" sets the widget's present inner size again.
                Size inner = sv->innerContainerSize();
                if (!choice(o, "direction", op, kScrollDirections, d) || !size(o, "innerSize", op, inner)) return false;
                if (w->kind() == WidgetKind::ListView) {
                    auto* lv = static_cast<UIListView*>(w);
                    float margin = 0;
                    ListGravity g = lv->gravity();
                    if (!number(o, "itemsMargin", op, 0, kMaxCoord, margin) || !choice(o, "gravity", op, kGravities, g))
                        return false;
                    lv->setItemsMargin(margin);
                    lv->setGravity(g);
                }
                sv->setDirection(d);
                sv->setInnerContainerSize(inner);
                return true;
            }
        }
        return true;
    }

    // Reads one widget with everything below it and returns it complete, or null after an error.
    // The path grows with each level, so a message can point at something like
    // root.children[0].children[2].options.text.
    UIWidget* widget(const Json::Value& v, const std::string& path, int depth) {
        // The root is at depth 1, so a tree of exactly kMaxDepth levels passes. The test also
        // bounds this method's recursion.
        if (depth > LayoutFormat::kMaxDepth) return fail(path, "is nested too deeply");
        // The count covers the whole document, not one branch. Exactly kMaxWidgets are accepted
        // and the next one fails.
        if (++count_ > LayoutFormat::kMaxWidgets) return fail(path, "is one widget too many");
        if (!v.isObject()) return fail(path, "must be an object");
        const Json::Value& kindValue = v["kind"];
        WidgetKind kind;
        if (!kindValue.isString()) return fail(path + ".kind", "must be a string");
        if (!widgetKindFromName(kindValue.asString(), &kind))
            return fail(path + ".kind", "\"" + kindValue.asString() + "\" is not a widget kind");
        // A widget without children must still have "children": [].
        if (!v.isMember("children") || !v["children"].isArray())
            return fail(path + ".children", "must be an array");
        // The kind and the presence of a child array are settled first, so no widget is created
        // for an entry that fails those tests.
        UIWidget* w = make(kind);
        // This starting size is only a placeholder: it is applied below only if the file gives a
        // "size", and common() has then replaced it.
        Size sz = w->contentSize();
        if (!common(v, path, w, sz) || !options(v, path, w)) return nullptr;
        // A size in the file wins over the one pictures and texts gave the widget; without one the
        // content decides.
        if (v.isMember("size")) w->setContentSize(sz);
        const Json::Value& kids = v["children"];
        for (Json::ArrayIndex i = 0; i < kids.size(); ++i) {
            // The child comes back with its own children already in it before it joins this
            // widget.
            UIWidget* child = widget(kids[i], path + ".children[" + std::to_string(i) + "]", depth + 1);
            // One bad descendant gives up the whole tree; no partial layout is returned.
            if (!child) return nullptr;
            w->addLayoutChild(child);
        }
        // The offset only means something once the content is in.
        if (auto* sv = dynamic_cast<UIScrollView*>(w); sv && v["options"].isObject()) {
            // The cast also matches list views. options() does not read this key, so a bad offset
            // is reported only after all the children have been read.
            Point offset = sv->contentOffset();
            if (!point(v["options"], "contentOffset", path + ".options", -kMaxCoord, kMaxCoord, offset)) return nullptr;
            sv->setContentOffset(offset);
        }
        return w;
    }

    std::string source_;
    // Never reset, so a Reader is good for one document.
    int count_ = 0;
};

// ---- writing ----

Json::Value pointJson(Point p) {
    // Widening a float to double is exact, so the value survives a round trip: 0.1f is written as
    // 0.10000000149011612 at JsonCpp's default precision and reads back as the same float.
    Json::Value v(Json::arrayValue);
    v.append(double(p.x));
    v.append(double(p.y));
    return v;
}

Json::Value sizeJson(Size s) { return pointJson(Point(s.width, s.height)); }

Json::Value rectJson(const Rect& r) {
    Json::Value v(Json::arrayValue);
    // The order x, y, width, height is the one rect() expects.
    for (float f : {r.origin.x, r.origin.y, r.size.width, r.size.height}) v.append(double(f));
    return v;
}

Json::Value rgbJson(Rgb c) {
    Json::Value v(Json::arrayValue);
    for (int x : {c.r, c.g, c.b}) v.append(x);
    return v;
}

Json::Value rgbaJson(Rgba c) {
    Json::Value v(Json::arrayValue);
    for (int x : {c.r, c.g, c.b, c.a}) v.append(x);
    return v;
}

Json::Value imageJson(const ImageRef& img) {
    // The reader takes null as no picture, while an empty name would be refused.
    if (img.empty()) return Json::Value(Json::nullValue);
    Json::Value v(Json::objectValue);
    // Writes a single key because image() refuses any other number. Every source except File is
    // written as a frame.
    v[img.source == ImageSource::File ? "file" : "frame"] = img.name;
    return v;
}

void panelJson(const UIPanel* p, Json::Value& o) {
    // Null stands for a panel without a colour; the reader then leaves the colour unset.
    o["backgroundColor"] = p->hasBackgroundColor() ? rgbaJson(p->backgroundColor()) : Json::Value(Json::nullValue);
    o["backgroundImage"] = imageJson(p->backgroundImage());
    o["backgroundScale9"] = p->isBackgroundScale9();
    o["backgroundCapInsets"] = rectJson(p->backgroundCapInsets());
    o["clipping"] = p->isClippingEnabled();
}

// Writes one widget and recurses for its children. Settings are written even when they hold
// default values, so a file does not depend on the defaults of the program that reads it.
Json::Value widgetJson(const UIWidget* w) {
    Json::Value v(Json::objectValue);
    v["kind"] = widgetKindName(w->kind());
    v["name"] = w->name();
    v["tag"] = w->tag();
    v["position"] = pointJson(w->position());
    v["anchor"] = pointJson(w->anchorPoint());
    // Since the size is always written, a label or picture read back keeps this size instead of
    // taking it from its content.
    v["size"] = sizeJson(w->contentSize());
    v["scale"] = pointJson(Point(w->scaleX(), w->scaleY()));
    v["rotation"] = double(w->rotation());
    v["visible"] = w->isVisible();
    v["opacity"] = int(w->opacity());
    v["color"] = rgbJson(w->color());
    v["z"] = w->zOrder();
    v["touchEnabled"] = w->isTouchEnabled();
    v["enabled"] = w->isEnabled();
    Json::Value o(Json::objectValue);
    // Each case has to produce the keys and value forms that options() reads for the same kind,
    // including its limits.
    switch (w->kind()) {
        case WidgetKind::Widget: break;
        case WidgetKind::Panel: panelJson(static_cast<const UIPanel*>(w), o); break;
        case WidgetKind::Button: {
            auto* b = static_cast<const UIButton*>(w);
            o["normal"] = imageJson(b->normalImage());
            o["pressed"] = imageJson(b->pressedImage());
            o["disabled"] = imageJson(b->disabledImage());
            o["scale9"] = b->isScale9Enabled();
            o["capInsets"] = rectJson(b->capInsets());
            o["titleText"] = b->titleText();
            o["titleFont"] = b->titleFontName();
            o["titleFontSize"] = double(b->titleFontSize());
            o["titleColor"] = rgbJson(b->titleColor());
            o["titleShadow"] = b->isTitleShadowEnabled();
            o["pressedOffset"] = pointJson(b->pressedOffset());
            o["pressedScale"] = double(b->pressedScale());
            break;
        }
        case WidgetKind::ImageView: {
            auto* iv = static_cast<const UIImageView*>(w);
            o["image"] = imageJson(iv->image());
            o["scale9"] = iv->isScale9Enabled();
            o["capInsets"] = rectJson(iv->capInsets());
            break;
        }
        case WidgetKind::Label: {
            auto* l = static_cast<const UILabel*>(w);
            o["text"] = l->text();
            o["font"] = l->fontName();
            o["fontSize"] = double(l->fontSize());
            o["textAreaSize"] = sizeJson(l->textAreaSize());
            o["hAlign"] = enumName(kHAligns, l->horizontalAlignment());
            o["vAlign"] = enumName(kVAligns, l->verticalAlignment());
            break;
        }
        case WidgetKind::BitmapLabel: {
            auto* l = static_cast<const UIBitmapLabel*>(w);
            o["text"] = l->text();
            o["font"] = l->fontFile();
            break;
        }
        case WidgetKind::LoadingBar: {
            auto* bar = static_cast<const UILoadingBar*>(w);
            o["image"] = imageJson(bar->image());
            o["percent"] = double(bar->percent());
            o["direction"] = enumName(kBarDirections, bar->direction());
            break;
        }
        case WidgetKind::ScrollView:
        case WidgetKind::ListView: {
            auto* sv = static_cast<const UIScrollView*>(w);
            panelJson(sv, o);
            o["direction"] = enumName(kScrollDirections, sv->direction());
            o["innerSize"] = sizeJson(sv->innerContainerSize());
            // Written among the options, though the reader applies it only after the children.
            o["contentOffset"] = pointJson(sv->contentOffset());
            if (w->kind() == WidgetKind::ListView) {
                auto* lv = static_cast<const UIListView*>(w);
                o["itemsMargin"] = double(lv->itemsMargin());
                o["gravity"] = enumName(kGravities, lv->gravity());
            }
            break;
        }
    }
    v["options"] = o;
    Json::Value kids(Json::arrayValue);
    // The child list comes from layoutChildren, the counterpart of the addLayoutChild call used
    // when reading, and is written in the order it is given.
    std::vector<UIWidget*> children;
    w->layoutChildren(children);
    for (const UIWidget* c : children) kids.append(widgetJson(c));
    // Written even when empty, because the reader insists on an array.
    v["children"] = kids;
    return v;
}

}  // namespace

UIWidget* LayoutReader::readFile(const std::string& file) {
    std::string text;
    // A file that cannot be read is logged here; later errors are logged by readString, which gets
    // the file name as its source.
    if (!FileUtils::instance().getContents(file, text)) {
        log("UI layout \"%s\": cannot read the file", file.c_str());
        return nullptr;
    }
    return readString(text, file);
}

UIWidget* LayoutReader::readString(const std::string& text, const std::string& source) {
    Reader reader(source);
    // The size is tested before parsing, so an oversized text costs no parsing work. The Reader is
    // created first because its fail() words the message.
    if (text.size() > LayoutFormat::kMaxFileBytes) return reader.fail("the document", "is too large");
    // Room for the deepest tree the reader accepts (each widget level is an object in an array).
    JsonReadOptions options;
    options.strict = true;
    // Each widget level takes two JSON levels, its object and its "children" array. A kMaxDepth of
    // 10 would give a limit of 46 where the widgets need about 20, so a tree slightly too deep
    // still parses and gets the clearer message from widget().
    options.stackLimit = 3 * LayoutFormat::kMaxDepth + 16;
    Json::Value doc;
    std::string errors;
    if (!parseJsonText(text, doc, &errors, options)) {
        // Keeps the first line of the parser's report, so the log entry stays on one line; without
        // a line break the whole text is kept.
        return reader.fail("the document", "is not valid JSON: " + errors.substr(0, errors.find('\n')));
    }
    return reader.document(doc);
}

std::string LayoutWriter::write(const UIWidget* root) {
    Json::Value doc(Json::objectValue);
    doc["format"] = LayoutFormat::kFormatName;
    doc["version"] = LayoutFormat::kVersion;
    // A null root is written as null. The result is valid JSON, but the reader refuses it as a
    // root that is not an object.
    doc["root"] = root ? widgetJson(root) : Json::Value(Json::nullValue);
    Json::StreamWriterBuilder w;
    w["indentation"] = "  ";
    return Json::writeString(w, doc) + "\n";
}

bool LayoutWriter::writeFile(const UIWidget* root, const std::string& path) {
    // The whole text is built in memory before the file is touched.
    if (!FileUtils::instance().writeFile(path, write(root))) {
        log("UI layout \"%s\": cannot write the file", path.c_str());
        return false;
    }
    return true;
}

// ---- LayoutBuilder ----

LayoutBuilder::LayoutBuilder(UIWidget* w) : w_(w) {}

namespace {
// Creates a widget of class T, names it and wraps it in a builder; the public factories below
// differ only in T.
template <class T>
LayoutBuilder named(const std::string& name) {
    T* w = T::create();
    w->setName(name);
    return LayoutBuilder(w);
}
}  // namespace

LayoutBuilder LayoutBuilder::widget(const std::string& name) { return named<UIWidget>(name); }
LayoutBuilder LayoutBuilder::panel(const std::string& name) { return named<UIPanel>(name); }
LayoutBuilder LayoutBuilder::button(const std::string& name) { return named<UIButton>(name); }
LayoutBuilder LayoutBuilder::imageView(const std::string& name) { return named<UIImageView>(name); }
LayoutBuilder LayoutBuilder::label(const std::string& name) { return named<UILabel>(name); }
LayoutBuilder LayoutBuilder::bitmapLabel(const std::string& name) { return named<UIBitmapLabel>(name); }
LayoutBuilder LayoutBuilder::loadingBar(const std::string& name) { return named<UILoadingBar>(name); }
LayoutBuilder LayoutBuilder::scrollView(const std::string& name) { return named<UIScrollView>(name); }
LayoutBuilder LayoutBuilder::listView(const std::string& name) { return named<UIListView>(name); }

// Gives the widget as a T, or null when it is of another class. Classes derived from T match too,
// so need<UIPanel> accepts scroll and list views. A mismatch is logged and the caller's chain goes
// on; a builder without a widget gives null silently.
template <class T>
T* LayoutBuilder::need(const char* setting) const {
    T* t = dynamic_cast<T*>(w_.get());
    if (!t && w_)
        log("LayoutBuilder: \"%s\" is a %s, which has no %s", w_->name().c_str(), widgetKindName(w_->kind()), setting);
    return t;
}

// The settings in this group apply to every kind and use w_ without a test, so the builder must
// hold a widget. The reader's bounds are not applied: a z of 200000 is passed on here, but a file
// with that number would be refused.
LayoutBuilder& LayoutBuilder::position(float x, float y) { w_->setPosition(x, y); return *this; }
LayoutBuilder& LayoutBuilder::anchor(float x, float y) { w_->setAnchorPoint(Point(x, y)); return *this; }
// Takes effect at once. Text and pictures can give a widget its size, so call this after them when
// the explicit size should win, as the reader does.
LayoutBuilder& LayoutBuilder::size(float w, float h) { w_->setContentSize(Size(w, h)); return *this; }
LayoutBuilder& LayoutBuilder::scale(float sx, float sy) { w_->setScale(sx, sy); return *this; }
LayoutBuilder& LayoutBuilder::rotation(float degrees) { w_->setRotation(degrees); return *this; }
LayoutBuilder& LayoutBuilder::visible(bool on) { w_->setVisible(on); return *this; }
LayoutBuilder& LayoutBuilder::opacity(uint8_t o) { w_->setOpacity(o); return *this; }
LayoutBuilder& LayoutBuilder::color(Rgb c) { w_->setColor(c); return *this; }
LayoutBuilder& LayoutBuilder::z(int z) { w_->setZOrder(z); return *this; }
LayoutBuilder& LayoutBuilder::tag(int tag) { w_->setTag(tag); return *this; }
LayoutBuilder& LayoutBuilder::touchEnabled(bool on) { w_->setTouchEnabled(on); return *this; }
LayoutBuilder& LayoutBuilder::enabled(bool on) { w_->setEnabled(on); return *this; }

LayoutBuilder& LayoutBuilder::backgroundColor(Rgba c) {
    // Works for panels, scroll views and list views alike.
    if (auto* p = need<UIPanel>("background colour")) p->setBackgroundColor(c);
    return *this;
}

LayoutBuilder& LayoutBuilder::backgroundImage(const ImageRef& image, bool scale9, const Rect& capInsets) {
    if (auto* p = need<UIPanel>("background image")) p->setBackgroundImage(image, scale9, capInsets);
    return *this;
}

LayoutBuilder& LayoutBuilder::clipping(bool on) {
    if (auto* p = need<UIPanel>("clipping")) p->setClippingEnabled(on);
    return *this;
}

LayoutBuilder& LayoutBuilder::images(const ImageRef& normal, const ImageRef& pressed, const ImageRef& disabled) {
    if (auto* b = need<UIButton>("state images")) b->loadTextures(normal, pressed, disabled);
    return *this;
}

LayoutBuilder& LayoutBuilder::title(const std::string& text, const std::string& font, float size, Rgb color,
                                    bool shadow) {
    // The text is set after font, size, colour and shadow, in the same order as the reader uses.
    if (auto* b = need<UIButton>("title")) {
        b->setTitleFontName(font);
        b->setTitleFontSize(size);
        b->setTitleColor(color);
        b->setTitleShadowEnabled(shadow);
        b->setTitleText(text);
    }
    return *this;
}

LayoutBuilder& LayoutBuilder::pressedLook(Point offset, float scale) {
    if (auto* b = need<UIButton>("pressed look")) {
        b->setPressedOffset(offset);
        b->setPressedScale(scale);
    }
    return *this;
}

LayoutBuilder& LayoutBuilder::scale9(bool on, const Rect& capInsets) {
    // The first test is a plain cast so that it stays silent for image views. Only the second goes
    // through need(), which logs once if the widget is neither.
    if (auto* b = dynamic_cast<UIButton*>(w_.get())) {
        b->setScale9Enabled(on);
        b->setCapInsets(capInsets);
    } else if (auto* iv = need<UIImageView>("nine-slice setting")) {
        iv->setScale9Enabled(on);
        iv->setCapInsets(capInsets);
    }
    return *this;
}

LayoutBuilder& LayoutBuilder::image(const ImageRef& img) {
    // Tries the loading bar silently, then lets need() report any kind that is not an image view.
    // Buttons take their pictures through images() and panels through backgroundImage().
    if (auto* bar = dynamic_cast<UILoadingBar*>(w_.get())) bar->loadTexture(img);
    else if (auto* iv = need<UIImageView>("image")) iv->loadTexture(img);
    return *this;
}

LayoutBuilder& LayoutBuilder::text(const std::string& str) {
    // Covers both label classes. A button's caption is not text in this sense and is set with
    // title(); calling this on a button only logs.
    if (auto* b = dynamic_cast<UIBitmapLabel*>(w_.get())) b->setText(str);
    else if (auto* l = need<UILabel>("text")) l->setText(str);
    return *this;
}

LayoutBuilder& LayoutBuilder::font(const std::string& f, float size) {
    // For a bitmap label `f` goes to setFontFile and the size is ignored.
    if (auto* b = dynamic_cast<UIBitmapLabel*>(w_.get())) {
        b->setFontFile(f);
    } else if (auto* l = need<UILabel>("font")) {
        l->setFontName(f);
        // A size of 0 or less means to keep the label's current font size.
        if (size > 0) l->setFontSize(size);
    }
    return *this;
}

LayoutBuilder& LayoutBuilder::textArea(Size area, TextHAlign h, TextVAlign v) {
    if (auto* l = need<UILabel>("text area")) {
        l->setTextAreaSize(area);
        l->setHorizontalAlignment(h);
        l->setVerticalAlignment(v);
    }
    return *this;
}

LayoutBuilder& LayoutBuilder::percent(float p, LoadingBarDirection d) {
    // Direction comes before percent, as in the reader; the value is not held to 0..100 here.
    if (auto* bar = need<UILoadingBar>("percent")) {
        bar->setDirection(d);
        bar->setPercent(p);
    }
    return *this;
}

LayoutBuilder& LayoutBuilder::scroll(ScrollDirection d, Size innerSize) {
    // List views match too, so a list usually needs both this call and list().
    if (auto* sv = need<UIScrollView>("scrolling")) {
        sv->setDirection(d);
        sv->setInnerContainerSize(innerSize);
    }
    return *this;
}

LayoutBuilder& LayoutBuilder::list(float itemsMargin, ListGravity g) {
    // A plain scroll view does not match and gets the log message instead.
    if (auto* lv = need<UIListView>("list settings")) {
        lv->setItemsMargin(itemsMargin);
        lv->setGravity(g);
    }
    return *this;
}

LayoutBuilder& LayoutBuilder::add(const LayoutBuilder& child) {
    // A child builder without a widget is skipped silently. The pointer handed over is the one the
    // child builder holds, so give the child its settings and its own children before or after
    // this call through that same builder.
    if (child.w_) w_->addLayoutChild(child.w_.get());
    return *this;
}

}  // namespace lune
