// Layouts built in code, written, read back, searched by name, cloned and touched.
#include <gtest/gtest.h>

#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/ui/UiDescribe.h"
#include "tests/engine/ui/UiFixture.h"

namespace lune {
namespace {

using test::describe;

// One sample layout is shared by the whole suite. Widget names, the total of 21 widgets, picture
// sizes and the pressed look are all relied on in the tests below, so a change to the sample has
// to be carried into them.
class LayoutRoundTripTest : public test::UiFixture {
protected:
    // One of every kind, each with settings away from the defaults.
    static LayoutBuilder sampleLayout() {
        using B = LayoutBuilder;
        // The opacity of 250 and the off-white colour sit close to full values but differ from
        // them, so a property dropped on the way shows up in the comparison.
        B root = B::panel("root")
                     .size(640, 960)
                     .tag(7)
                     .opacity(250)
                     .color(Rgb(250, 240, 230))
                     .backgroundColor(Rgba(10, 20, 30, 200))
                     .backgroundImage(ImageRef::file("ui/bg9.png"), true, Rect(10, 10, 10, 10))
                     .clipping(true);
        // This button serves the touch test: its pressed picture, the offset (0, -2) and the scale
        // 0.95 are checked there. The last argument of title gives the label its shadow.
        root.add(B::button("btn_menu")
                     .position(100.25f, 200.5f)
                     .z(3)
                     .tag(11)
                     .images(ImageRef::file("ui/btn_normal.png"), ImageRef::file("ui/btn_pressed.png"),
                             ImageRef::file("ui/btn_disabled.png"))
                     .title("Menu", "font/missing.ttf", 26, Rgb(1, 2, 3), true)
                     .pressedLook(Point(0, -2), 0.95f));
        // Disabled and hidden, yet a search by name must still find it. The empty third reference
        // leaves the button without a disabled picture.
        root.add(B::button("btn_frames")
                     .position(300, 40)
                     .scale9(true, Rect(5, 5, 10, 10))
                     .images(ImageRef::frame("frame_btn.png"), ImageRef::frame("frame_btn_down.png"), ImageRef())
                     .size(120, 40)
                     .enabled(false)
                     .visible(false));
        // Larger than its picture, without nine-slicing: the picture stays centred at its size.
        root.add(B::button("btn_wide").position(400, 40).images(ImageRef::file("ui/btn_normal.png"), ImageRef(),
                                                                ImageRef()).size(100, 50));
        root.add(B::imageView("icon").position(20, 900).image(ImageRef::file("ui/icon.png")).anchor(0, 1));
        // Scale is unequal on the two axes and negative on one, so swapping the axes or losing the
        // sign would be noticed.
        root.add(B::imageView("icon_frame")
                     .position(500, 500)
                     .scale9(true, Rect(4, 4, 8, 8))
                     .image(ImageRef::frame("frame_icon.png"))
                     .size(40, 30)
                     .rotation(12.5f)
                     .scale(1.5f, -2)
                     .touchEnabled(true));
        // The text mixes ASCII with two-byte and three-byte UTF-8 sequences, which must come back
        // byte for byte.
        root.add(B::label("Label_info")
                     .position(320, 480)
                     .font("", 18)
                     .textArea(Size(200, 50), TextHAlign::Center, TextVAlign::Bottom)
                     .text("H\xC3\xA9llo \xE4\xB8\x96\xE7\x95\x8C")
                     .color(Rgb(0, 128, 255)));
        root.add(B::bitmapLabel("label_wave").position(600, 930).font("font/digits.fnt").text("1/3"));
        root.add(B::loadingBar("bar_score")
                     .position(320, 100)
                     .image(ImageRef::file("ui/bar.png"))
                     .percent(62.5f, LoadingBarDirection::RightToLeft));
        B scroll = B::scrollView("scroll").position(10, 600).size(200, 100).scroll(ScrollDirection::Horizontal,
                                                                                   Size(500, 100));
        // The tiles stand at x = 50, 200 and 350, spread over the 500 wide container, so some lie
        // outside the 200 wide view.
        for (int i = 0; i < 3; ++i)
            scroll.add(B::imageView("tile_" + std::to_string(i)).position(50 + 150 * i, 50).image(ImageRef::file("ui/icon.png")));
        // A 500 wide container in a 200 wide view allows offsets from -300 to 0, so -120 is kept
        // and not clamped.
        scroll.as<UIScrollView>()->setContentOffset(Point(-120, 0));
        root.add(scroll);
        B list = B::listView("list").position(400, 600).size(100, 150).list(4, ListGravity::End);
        for (int i = 0; i < 4; ++i)
            list.add(B::button("item_" + std::to_string(i)).images(ImageRef::frame("frame_btn.png"), ImageRef(), ImageRef()));
        // Set after the items are in: an empty list's container is only as large as the view,
        // which leaves no room to scroll.
        list.as<UIListView>()->setContentOffset(Point(0, -10));
        root.add(list);
        // A label inside a panel inside a plain widget, to give the search by name something three
        // levels below the root.
        B holder = B::widget("aurin_back").position(50, 50).size(10, 10);
        holder.add(B::panel("nested").add(B::label("deep_label").text("deep")));
        root.add(holder);
        return root;
    }
};

// Two comparisons cover each other. Equal text alone would miss a property that the writer leaves
// out both times; comparing the described trees catches that, because one of them was never
// written.
TEST_F(LayoutRoundTripTest, WriteReadKeepsEveryProperty) {
    LayoutBuilder built = sampleLayout();
    const std::string first = built.json();
    UIWidget* read = LayoutReader::readString(first, "sample");
    // The last log line explains a refusal. The check for an empty log is needed because back() on
    // an empty vector is undefined.
    ASSERT_NE(read, nullptr) << (log.lines().empty() ? "" : log.lines().back());
    EXPECT_EQ(describe(read), describe(built.widget()));
    EXPECT_EQ(LayoutWriter::write(read), first);
    // The root, its 11 direct children, 3 tiles, 4 list items, and the panel and label under
    // "aurin_back" make 21. This also guards against two empty descriptions comparing equal.
    EXPECT_EQ(describe(read).size(), 21u);
}

// The layout is saved under the fixture's directory by full path but read by a relative name, so
// reading succeeds only if the search path leads to that directory.
TEST_F(LayoutRoundTripTest, FilesRoundTripThroughTheSearchPath) {
    LayoutBuilder built = sampleLayout();
    ASSERT_TRUE(built.save(dir.path() + "/ui/sample.ExportJson"));
    UIWidget* read = LayoutReader::readFile("ui/sample.ExportJson");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(describe(read), describe(built.widget()));
    EXPECT_EQ(LayoutReader::readFile("ui/absent.ExportJson"), nullptr);
    EXPECT_TRUE(log.contains("UI layout \"ui/absent.ExportJson\": cannot read the file"));
}

// Looks at behaviour that results from reading, such as pictures, sizes and lookups, on a tree
// that exists only through its JSON text.
TEST_F(LayoutRoundTripTest, ReadTreeHasWorkingWidgets) {
    UIWidget* root = LayoutReader::readString(sampleLayout().json());
    ASSERT_NE(root, nullptr);

    auto* menu = dynamic_cast<UIButton*>(root->findWidgetByName("btn_menu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->contentSize(), Size(60, 30));  // from its normal picture
    EXPECT_EQ(menu->titleLabel()->string(), "Menu");
    EXPECT_TRUE(menu->titleLabel()->hasShadow());
    EXPECT_EQ(menu->zOrder(), 3);

    auto* frames = dynamic_cast<UIButton*>(findWidget(root, "btn_frames"));
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(frames->contentSize(), Size(120, 40));  // nine-slice keeps the given size
    EXPECT_EQ(frames->shownPicture()->contentSize(), Size(120, 40));

    auto* wide = dynamic_cast<UIButton*>(root->findWidgetByName("btn_wide"));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->contentSize(), Size(100, 50));
    EXPECT_EQ(wide->shownPicture()->contentSize(), Size(60, 30));
    // The 60 by 30 picture is centred in the 100 by 50 button: (100 - 60) / 2 = 20 and (50 - 30) /
    // 2 = 10.
    EXPECT_EQ(wide->shownPicture()->boundingBox(), Rect(20, 10, 60, 30));

    auto* wave = dynamic_cast<UIBitmapLabel*>(root->findWidgetByName("label_wave"));
    ASSERT_NE(wave, nullptr);
    ASSERT_NE(wave->bitmapLabel(), nullptr);
    EXPECT_EQ(wave->contentSize().width, 18);  // three 6-wide glyphs

    // Found at any depth, through plain widgets, panels and scroll containers.
    EXPECT_NE(root->findWidgetByName("deep_label"), nullptr);
    EXPECT_NE(root->findWidgetByName("tile_2"), nullptr);
    // Items count from 0, so "item_3" is the fourth. Search by name and lookup by index must lead
    // to the same object.
    EXPECT_EQ(root->findWidgetByName("item_3"), dynamic_cast<UIListView*>(root->findWidgetByName("list"))->itemAt(3));
    // The search includes the widget it starts from.
    EXPECT_EQ(root->findWidgetByName("root"), root);
    EXPECT_EQ(root->findWidgetByName("no_such_widget"), nullptr);
    // The free function accepts a null root and finds nothing.
    EXPECT_EQ(findWidget(nullptr, "root"), nullptr);
}

// Touch handlers stay with the original, and so do children that are plain nodes and not widgets.
TEST_F(LayoutRoundTripTest, CloneCopiesEverythingButHandlers) {
    UIWidget* original = LayoutReader::readString(sampleLayout().json());
    ASSERT_NE(original, nullptr);
    auto* button = dynamic_cast<UIButton*>(original->findWidgetByName("btn_menu"));
    // The handler does nothing; it only has to be set, so that its absence on the copy means
    // something.
    button->setTouchHandler([](UIWidget*, TouchEventKind) {});
    Node* extra = Node::create();
    extra->setName("plain_node");
    original->findWidgetByName("aurin_back")->addChild(extra);

    UIWidget* copy = original->clone();
    std::vector<std::string> expected = describe(original);
    // The button's line must contain "handler=1": if it did not, find would return npos and
    // replace would throw.
    for (std::string& line : expected)  // handlers are not copied
        if (line.find("'btn_menu'") != std::string::npos) line.replace(line.find("handler=1"), 9, "handler=0");
    EXPECT_EQ(describe(copy), expected);
    EXPECT_EQ(LayoutWriter::write(copy), LayoutWriter::write(original));

    auto* copied = dynamic_cast<UIButton*>(copy->findWidgetByName("btn_menu"));
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, button);
    EXPECT_FALSE(copied->hasTouchHandler());
    EXPECT_NE(copied->shownPicture(), nullptr);
    // The copy needs a picture node of its own, since a node can hang under only one parent.
    EXPECT_NE(copied->shownPicture(), button->shownPicture());
    EXPECT_EQ(copy->findWidgetByName("aurin_back")->getChildByName("plain_node"), nullptr);
    EXPECT_EQ(copy->parent(), nullptr);
}

TEST_F(LayoutRoundTripTest, ButtonTakesTouchesThroughTheDispatcher) {
    UIWidget* root = LayoutReader::readString(sampleLayout().json());
    ASSERT_NE(root, nullptr);
    // The button has to be on screen before its centre is taken and before the dispatcher can
    // deliver touches to it.
    showInLayer(root);
    auto* button = dynamic_cast<UIButton*>(root->findWidgetByName("btn_menu"));
    ASSERT_NE(button, nullptr);

    std::vector<std::string> events;
    button->setTouchHandler([&](UIWidget* sender, TouchEventKind kind) {
        events.push_back(sender->name() + " " + touchEventKindName(kind));
    });
    std::vector<Object*> pressed;
    Object observer;
    NotificationCenter::instance().addObserver(&observer, "pressBtn", nullptr,
                                               [&](Object* payload) { pressed.push_back(payload); });

    TouchDispatcher& touches = TouchDispatcher::instance();
    const Point centre = test::UiFixture::centreOf(button);
    // Read before the press, because the pressed look shifts the face.
    const Point restingFace = button->face()->position();
    touches.touchBegan(centre);
    EXPECT_TRUE(button->isHighlighted());
    // The notification is posted at the start of the press, before any release, with the button as
    // its payload.
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0], button);
    EXPECT_EQ(button->face()->position(), restingFace + Point(0, -2));
    EXPECT_FLOAT_EQ(button->face()->scaleX(), 0.95f);
    EXPECT_TRUE(button->shownPicture() != nullptr);
    EXPECT_EQ(dynamic_cast<Sprite*>(button->shownPicture())->pictureName(), "ui/btn_pressed.png");

    // The button is 60 wide, so 200 to the side is well outside. It loses the highlight and the
    // pressed look but keeps the touch: this move is still reported, and coming back restores the
    // highlight.
    touches.touchMoved(centre + Point(200, 0));
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(button->face()->position(), restingFace);
    touches.touchMoved(centre + Point(5, 5));
    EXPECT_TRUE(button->isHighlighted());
    touches.touchEnded(centre + Point(5, 5));
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(events, (std::vector<std::string>{"btn_menu began", "btn_menu moved", "btn_menu moved",
                                                "btn_menu ended"}));

    // Released away from the button: cancelled, not ended. Each press posts once.
    events.clear();
    touches.touchBegan(centre);
    // The button is 30 high, so a release 300 above its centre is outside.
    touches.touchEnded(centre + Point(0, 300));
    EXPECT_EQ(events, (std::vector<std::string>{"btn_menu began", "btn_menu cancelled"}));
    EXPECT_EQ(pressed.size(), 2u);
    // The observer and the vector its callback fills are locals of this test, so the registration
    // must not outlive them.
    NotificationCenter::instance().removeAllObservers(&observer);
}

}  // namespace
}  // namespace lune
