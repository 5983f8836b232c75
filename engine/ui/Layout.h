// Layout files (".ExportJson"): widget trees as JSON, read into widgets, written from widgets, and
// a small builder for the tools that make them. The format is described in docs/ui-layouts.md.
//
// Reading never trusts the file: a malformed document (wrong types, unknown kinds or versions,
// numbers out of range, nesting too deep) gives null and one log line naming the file and the
// place of the fault. Writing then reading gives back every property the format holds.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"

namespace lune {

class LayoutFormat {
public:
    static constexpr const char* kFormatName = "lune-layout";
    static constexpr int kVersion = 1;
    // Limits that keep hostile files from hurting: nesting depth and widget count.
    static constexpr int kMaxDepth = 64;
    static constexpr int kMaxWidgets = 100000;
    static constexpr std::size_t kMaxFileBytes = 16u << 20;
};

class LayoutReader {
public:
    // A file found through the file utilities. The tree is autoreleased.
    static UIWidget* readFile(const std::string& file);
    // `source` names the text in log lines.
    static UIWidget* readString(const std::string& text, const std::string& source = "(text)");
};

class LayoutWriter {
public:
    // The whole document, indented.
    static std::string write(const UIWidget* root);
    // False, logged, when the file cannot be written.
    static bool writeFile(const UIWidget* root, const std::string& path);
};

// Builds a widget tree in code, one widget at a time:
//
//   auto dialog = LayoutBuilder::panel("bg").size(400, 300).backgroundColor(Rgba(0, 0, 0, 160));
//   dialog.add(LayoutBuilder::button("Button_yes").position(200, 60)
//                  .images(ImageRef::frame("btn.png"), ImageRef::frame("btn_down.png"), ImageRef())
//                  .title("OK", "font/DFPHaiBaoW12.ttf", 26, Rgb::white(), true));
//   dialog.save("ui/dialog/UI_Dialog_1.ExportJson");
//
// A setting that does not fit the widget's kind is logged and ignored.
class LayoutBuilder {
public:
    static LayoutBuilder widget(const std::string& name);
    static LayoutBuilder panel(const std::string& name);
    static LayoutBuilder button(const std::string& name);
    static LayoutBuilder imageView(const std::string& name);
    static LayoutBuilder label(const std::string& name);
    static LayoutBuilder bitmapLabel(const std::string& name);
    static LayoutBuilder loadingBar(const std::string& name);
    static LayoutBuilder scrollView(const std::string& name);
    static LayoutBuilder listView(const std::string& name);
    // Continues with an existing widget (retained while the builder lives).
    explicit LayoutBuilder(UIWidget* w);

    LayoutBuilder& position(float x, float y);
    LayoutBuilder& anchor(float x, float y);
    LayoutBuilder& size(float w, float h);
    LayoutBuilder& scale(float sx, float sy);
    LayoutBuilder& rotation(float degrees);
    LayoutBuilder& visible(bool on);
    LayoutBuilder& opacity(uint8_t o);
    LayoutBuilder& color(Rgb c);
    LayoutBuilder& z(int z);
    LayoutBuilder& tag(int tag);
    LayoutBuilder& touchEnabled(bool on);
    LayoutBuilder& enabled(bool on);

    // Panels, scroll and list views.
    LayoutBuilder& backgroundColor(Rgba c);
    LayoutBuilder& backgroundImage(const ImageRef& image, bool scale9 = false, const Rect& capInsets = Rect());
    LayoutBuilder& clipping(bool on);
    // Buttons.
    LayoutBuilder& images(const ImageRef& normal, const ImageRef& pressed, const ImageRef& disabled);
    LayoutBuilder& title(const std::string& text, const std::string& font, float size, Rgb color, bool shadow);
    LayoutBuilder& pressedLook(Point offset, float scale);
    // Buttons and image views.
    LayoutBuilder& scale9(bool on, const Rect& capInsets = Rect());
    // Image views and loading bars.
    LayoutBuilder& image(const ImageRef& image);
    // Labels and bitmap labels (for a bitmap label the font is the .fnt file and size is unused).
    LayoutBuilder& text(const std::string& text);
    LayoutBuilder& font(const std::string& font, float size = 0);
    LayoutBuilder& textArea(Size area, TextHAlign h, TextVAlign v);
    // Loading bars.
    LayoutBuilder& percent(float p, LoadingBarDirection d = LoadingBarDirection::LeftToRight);
    // Scroll and list views.
    LayoutBuilder& scroll(ScrollDirection d, Size innerSize = Size());
    // List views.
    LayoutBuilder& list(float itemsMargin, ListGravity g);

    LayoutBuilder& add(const LayoutBuilder& child);

    UIWidget* widget() const { return w_.get(); }
    template <class T>
    T* as() const {
        return dynamic_cast<T*>(w_.get());
    }
    std::string json() const { return LayoutWriter::write(w_.get()); }
    bool save(const std::string& path) const { return LayoutWriter::writeFile(w_.get(), path); }

private:
    template <class T>
    T* need(const char* setting) const;
    Ref<UIWidget> w_;
};

}  // namespace lune
