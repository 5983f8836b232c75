// Every property of a widget tree as text, read through the widgets' own accessors (not through
// the layout writer), so two trees can be compared property by property.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/scene/TextLabel.h"
#include "engine/ui/Layout.h"

namespace lune::test {

// Turns a widget tree into a list of strings, one line for each widget, so that two trees can be
// compared with plain vector equality. describe() starts the walk with an empty path;
// describeInto() writes a widget's line and then recurses into its layout children, extending the
// path with their index. The small formatting helpers decide how finely values are told apart.
// Nothing is modified and no state is kept between calls.
inline std::string num(float f) {
    char buf[32];
    // Nine significant digits tell any two different floats apart, so a value that changed
    // slightly in a round trip shows up. For example 0.1f is written as 0.100000001. The longest
    // such text fits easily in 32 characters.
    std::snprintf(buf, sizeof buf, "%.9g", double(f));
    return buf;
}
inline std::string pt(Point p) { return "(" + num(p.x) + "," + num(p.y) + ")"; }
inline std::string sz(Size s) { return "(" + num(s.width) + "x" + num(s.height) + ")"; }
inline std::string rc(const Rect& r) { return "[" + pt(r.origin) + sz(r.size) + "]"; }
// Channels are written in decimal despite the leading #: Rgb(255, 220, 120) becomes
// "#255,220,120".
inline std::string rgb(Rgb c) { return "#" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }
// The prefix keeps a file and a frame of the same name apart, as in "file:ui/bar.png". With source
// None the name is left out, so two empty references match whatever name they hold.
inline std::string img(const ImageRef& i) {
    return i.source == ImageSource::None ? "none" : (i.source == ImageSource::File ? "file:" : "frame:") + i.name;
}

// Appends the line for w and then those of its descendants, parents before children. The root has
// an empty path, its first child is "/0" and that child's third child "/0/2". w must not be null;
// describe() checks this for the root.
inline void describeInto(const UIWidget* w, const std::string& path, std::vector<std::string>& out) {
    std::string s = path + " " + widgetKindName(w->kind()) + " '" + w->name() + "' tag=" + std::to_string(w->tag()) +
                    " pos=" + pt(w->position()) + " anchor=" + pt(w->anchorPoint()) + " size=" + sz(w->contentSize()) +
                    " scale=" + pt(Point(w->scaleX(), w->scaleY())) + " rot=" + num(w->rotation()) +
                    " visible=" + std::to_string(w->isVisible()) + " opacity=" + std::to_string(w->opacity()) +
                    " color=" + rgb(w->color()) + " z=" + std::to_string(w->zOrder()) +
                    " touch=" + std::to_string(w->isTouchEnabled()) + " enabled=" + std::to_string(w->isEnabled());
    // These are separate ifs, not an else chain, so a widget whose class derives from another one
    // tested here gets the properties of both.
    if (auto* p = dynamic_cast<const UIPanel*>(w)) {
        // A panel without a background colour reads "none", which keeps it distinct from one whose
        // colour has alpha 0.
        s += " bg=" + (p->hasBackgroundColor() ? rgb(p->backgroundColor().rgb()) + "/" + std::to_string(p->backgroundColor().a)
                                               : std::string("none"));
        s += " bgImage=" + img(p->backgroundImage()) + " bg9=" + std::to_string(p->isBackgroundScale9()) +
             " bgCaps=" + rc(p->backgroundCapInsets()) + " clip=" + std::to_string(p->isClippingEnabled());
    }
    if (auto* b = dynamic_cast<const UIButton*>(w)) {
        // A touch handler cannot be compared as text, so only its presence is recorded.
        s += " normal=" + img(b->normalImage()) + " pressed=" + img(b->pressedImage()) +
             " disabled=" + img(b->disabledImage()) + " scale9=" + std::to_string(b->isScale9Enabled()) +
             " caps=" + rc(b->capInsets()) + " title='" + b->titleText() + "' font='" + b->titleFontName() +
             "' fontSize=" + num(b->titleFontSize()) + " titleColor=" + rgb(b->titleColor()) +
             " shadow=" + std::to_string(b->isTitleShadowEnabled()) + " pressedOffset=" + pt(b->pressedOffset()) +
             " pressedScale=" + num(b->pressedScale()) + " handler=" + std::to_string(b->hasTouchHandler());
        // The title label may be null. When it exists, its own string and shadow are added beside
        // the button's title properties, so a label that was not updated shows as a difference.
        if (b->titleLabel())
            s += " label='" + b->titleLabel()->string() + "' labelShadow=" + std::to_string(b->titleLabel()->hasShadow());
    }
    if (auto* iv = dynamic_cast<const UIImageView*>(w))
        s += " image=" + img(iv->image()) + " scale9=" + std::to_string(iv->isScale9Enabled()) +
             " caps=" + rc(iv->capInsets()) + " picture=" + std::to_string(iv->picture() != nullptr);
    if (auto* l = dynamic_cast<const UILabel*>(w))
        s += " text='" + l->text() + "' font='" + l->fontName() + "' fontSize=" + num(l->fontSize()) +
             " area=" + sz(l->textAreaSize()) + " h=" + std::to_string(int(l->horizontalAlignment())) +
             " v=" + std::to_string(int(l->verticalAlignment()));
    if (auto* l = dynamic_cast<const UIBitmapLabel*>(w))
        s += " text='" + l->text() + "' fnt='" + l->fontFile() + "' drawn=" + std::to_string(l->bitmapLabel() != nullptr);
    if (auto* bar = dynamic_cast<const UILoadingBar*>(w))
        s += " image=" + img(bar->image()) + " percent=" + num(bar->percent()) +
             " dir=" + std::to_string(int(bar->direction()));
    if (auto* sv = dynamic_cast<const UIScrollView*>(w))
        s += " dir=" + std::to_string(int(sv->direction())) + " inner=" + sz(sv->innerContainerSize()) +
             " offset=" + pt(sv->contentOffset());
    if (auto* lv = dynamic_cast<const UIListView*>(w))
        s += " margin=" + num(lv->itemsMargin()) + " gravity=" + std::to_string(int(lv->gravity())) +
             " items=" + std::to_string(lv->itemCount());
    out.push_back(s);
    std::vector<UIWidget*> kids;
    // The index in this list becomes part of the path, so the same children in another order give
    // a different description.
    w->layoutChildren(kids);
    for (std::size_t i = 0; i < kids.size(); ++i) describeInto(kids[i], path + "/" + std::to_string(i), out);
}

inline std::vector<std::string> describe(const UIWidget* root) {
    std::vector<std::string> out;
    // A null root gives an empty list.
    if (root) describeInto(root, "", out);
    return out;
}

}  // namespace lune::test
