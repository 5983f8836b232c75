// Broken layout documents give null and one log line naming the place of the fault.
#include <gtest/gtest.h>

#include "engine/core/AutoreleasePool.h"
#include "tests/engine/ui/UiFixture.h"

namespace lune {
namespace {

// A document around one root widget.
std::string doc(const std::string& root, const std::string& version = "1") {
    // Both arguments are pasted in as raw JSON, not quoted or escaped. That lets a case pass 1.5
    // or a quoted "1" as the version, or the bare number 42 as the root.
    return "{\"format\": \"lune-layout\", \"version\": " + version + ", \"root\": " + root + "}";
}

// A panel with extra members.
std::string panel(const std::string& members) {
    // The separating comma is added only when there are members, since a trailing comma would make
    // the text invalid JSON and hide the fault a case is after. The empty children array comes
    // before the members because some cases search for the first "[]" and replace those two
    // characters with children of their own.
    return "{\"kind\": \"Panel\", \"children\": []" + (members.empty() ? "" : ", " + members) + "}";
}

// One row: a document with a single fault, and the fragment its log line has to contain. The text
// is a std::string because most rows are assembled from the helpers above.
struct Broken {
    const char* what;
    std::string text;
    const char* logged;  // part of the log line
};

// The captured log that these tests clear, count and search is inherited from the fixture.
class LayoutMalformedTest : public test::UiFixture {};

// A refused document must do two things at once: return null, and log exactly one line that
// carries the document's name and the path to the fault.
TEST_F(LayoutMalformedTest, BrokenDocumentsGiveNullAndALogLine) {
    std::string deep = "{\"kind\": \"Widget\", \"children\": []}";
    // Seventy wraps around one leaf give 71 nested widgets. Brackets stay balanced and each level
    // is a valid widget, so depth is the only thing left to refuse.
    for (int i = 0; i < 70; ++i) deep = "{\"kind\": \"Widget\", \"children\": [" + deep + "]}";
    // Opening brackets that are never closed. Unlike the deep widget tree, this one has to be
    // refused as JSON, before any widget rule applies.
    std::string jsonBomb(5000, '[');
    // Paths start at root and count children from 0, so a bad opacity in the second child is
    // root.children[1].opacity. Near neighbours separate the checks: 1e300 fits a double and
    // reaches the range check, while 1e999 does not fit and is refused as JSON; tag 1.5 is not
    // whole, while 1e20 is whole but out of range. The UTF-8 rows cover a lead byte with no
    // continuation, an overlong form and a byte that cannot occur in UTF-8. Repeated keys count as
    // invalid JSON here.
    const Broken cases[] = {
        {"empty text", "", "is not valid JSON"},
        {"not JSON", "<layout/>", "is not valid JSON"},
        {"trailing garbage", doc(panel("")) + " x", "is not valid JSON"},
        {"array document", "[1, 2]", "the document is not an object"},
        {"no format", "{\"version\": 1, \"root\": " + panel("") + "}", "format must be \"lune-layout\""},
        {"wrong format", "{\"format\": \"other\", \"version\": 1, \"root\": " + panel("") + "}", "format must be"},
        {"version text", doc(panel(""), "\"1\""), "version must be a whole number"},
        {"future version", doc(panel(""), "2"), "version 2 is not supported (this reader knows version 1)"},
        {"fractional version", doc(panel(""), "1.5"), "version must be a whole number"},
        {"no root", "{\"format\": \"lune-layout\", \"version\": 1}", "root is missing"},
        {"root not object", doc("42"), "root must be an object"},
        {"unknown kind", doc("{\"kind\": \"Slider\", \"children\": []}"), "root.kind \"Slider\" is not a widget kind"},
        {"kind not text", doc("{\"kind\": 3, \"children\": []}"), "root.kind must be a string"},
        {"missing children", doc("{\"kind\": \"Panel\"}"), "root.children must be an array"},
        {"children not array", doc("{\"kind\": \"Panel\", \"children\": {}}"), "root.children must be an array"},
        {"bad child", doc(panel("").replace(panel("").find("[]"), 2, "[7]")), "root.children[0] must be an object"},
        {"name not UTF-8", doc(panel("\"name\": \"a\xCE\"")), "root.name is not UTF-8 text"},
        {"overlong UTF-8", doc(panel("\"name\": \"\xC0\xAF\"")), "root.name is not UTF-8 text"},
        {"picture name not UTF-8", doc(panel("\"options\": {\"backgroundImage\": {\"frame\": \"\xFF.png\"}}")),
         "root.options.backgroundImage is not UTF-8 text"},
        {"name not text", doc(panel("\"name\": 5")), "root.name must be a string"},
        {"position short", doc(panel("\"position\": [1]")), "root.position must be an array of 2 numbers"},
        {"position text", doc(panel("\"position\": [\"a\", 2]")), "root.position must be an array of 2 numbers"},
        {"huge position", doc(panel("\"position\": [1e300, 0]")), "root.position is out of range"},
        {"infinite size", doc(panel("\"size\": [1e999, 5]")), "is not valid JSON"},
        {"negative size", doc(panel("\"size\": [-5, 5]")), "root.size is out of range"},
        {"huge z", doc(panel("\"z\": 99999999999")), "root.z is out of range"},
        {"fractional tag", doc(panel("\"tag\": 1.5")), "root.tag must be a whole number"},
        {"huge tag", doc(panel("\"tag\": 1e20")), "root.tag is out of range"},
        {"opacity 300", doc(panel("\"opacity\": 300")), "root.opacity is out of range"},
        {"visible as number", doc(panel("\"visible\": 1")), "root.visible must be true or false"},
        {"colour too short", doc(panel("\"color\": [1, 2]")), "root.color must be [r, g, b]"},
        {"colour 256", doc(panel("\"color\": [1, 2, 256]")), "root.color must be [r, g, b]"},
        {"options not object", doc(panel("\"options\": []")), "root.options must be an object"},
        {"background colour rgb", doc(panel("\"options\": {\"backgroundColor\": [1, 2, 3]}")),
         "root.options.backgroundColor must be [r, g, b, a]"},
        {"image as text", doc(panel("\"options\": {\"backgroundImage\": \"a.png\"}")),
         "root.options.backgroundImage must be null"},
        {"image two sources", doc(panel("\"options\": {\"backgroundImage\": {\"file\": \"a\", \"frame\": \"b\"}}")),
         "root.options.backgroundImage must be null"},
        {"image empty name", doc(panel("\"options\": {\"backgroundImage\": {\"file\": \"\"}}")),
         "root.options.backgroundImage must be null"},
        {"negative caps", doc(panel("\"options\": {\"backgroundCapInsets\": [0, 0, -1, 2]}")),
         "root.options.backgroundCapInsets has a negative size"},
        {"button font size 0", doc("{\"kind\": \"Button\", \"children\": [], \"options\": {\"titleFontSize\": 0}}"),
         "root.options.titleFontSize must be above 0"},
        {"label font size huge", doc("{\"kind\": \"Label\", \"children\": [], \"options\": {\"fontSize\": 300}}"),
         "root.options.fontSize is out of range"},
        {"label text area huge", doc("{\"kind\": \"Label\", \"children\": [], \"options\": {\"textAreaSize\": [5000, 10]}}"),
         "root.options.textAreaSize is out of range"},
        {"label text too long", doc("{\"kind\": \"Label\", \"children\": [], \"options\": {\"text\": \"" + std::string(1025, 'x') + "\"}}"),
         "root.options.text is too long"},
        {"title too long", doc("{\"kind\": \"Button\", \"children\": [], \"options\": {\"titleText\": \"" + std::string(2000, 'x') + "\"}}"),
         "root.options.titleText is too long"},
        {"label alignment", doc("{\"kind\": \"Label\", \"children\": [], \"options\": {\"hAlign\": \"middle\"}}"),
         "root.options.hAlign must be one of \"left\", \"center\", \"right\""},
        {"bar percent 101", doc("{\"kind\": \"LoadingBar\", \"children\": [], \"options\": {\"percent\": 101}}"),
         "root.options.percent is out of range"},
        {"bar direction", doc("{\"kind\": \"LoadingBar\", \"children\": [], \"options\": {\"direction\": 1}}"),
         "root.options.direction must be one of"},
        {"scroll direction", doc("{\"kind\": \"ScrollView\", \"children\": [], \"options\": {\"direction\": \"up\"}}"),
         "root.options.direction must be one of"},
        {"list gravity", doc("{\"kind\": \"ListView\", \"children\": [], \"options\": {\"gravity\": true}}"),
         "root.options.gravity must be one of"},
        {"list margin negative", doc("{\"kind\": \"ListView\", \"children\": [], \"options\": {\"itemsMargin\": -3}}"),
         "root.options.itemsMargin is out of range"},
        {"scroll offset text", doc("{\"kind\": \"ScrollView\", \"children\": [], \"options\": {\"contentOffset\": \"top\"}}"),
         "root.options.contentOffset must be an array of 2 numbers"},
        {"fault deep inside",
         doc(panel("").replace(panel("").find("[]"), 2, "[" + panel("") + ", " + panel("\"opacity\": -1") + "]")),
         "root.children[1].opacity is out of range"},
        {"too deep", doc(deep), "is nested too deeply"},
        {"bracket bomb", jsonBomb, "is not valid JSON"},
        {"duplicate keys", doc("{\"kind\": \"Panel\", \"kind\": \"Button\", \"children\": []}"), "is not valid JSON"},
    };
    for (const Broken& c : cases) {
        // Emptied for each case, so that the count of one below belongs to this document alone.
        log.clear();
        EXPECT_EQ(LayoutReader::readString(c.text, "broken.ExportJson"), nullptr) << c.what;
        // Stops the test on failure, because the message of the next check reads the last log line
        // and needs the log to have one.
        ASSERT_EQ(log.countContaining("UI layout \"broken.ExportJson\": "), 1u) << c.what;
        EXPECT_TRUE(log.contains(c.logged)) << c.what << ": " << log.lines().back();
        // Objects autoreleased while this document was read are let go here instead of piling up
        // until the whole table is done.
        AutoreleasePool::current().drain();
    }
}

// Defaults depend on the kind: with nothing but kind and children given, a button takes touches
// and is anchored at its centre, while a panel ignores touches and is anchored at its corner.
TEST_F(LayoutMalformedTest, MinimalDocumentTakesTheDefaults) {
    UIWidget* w = LayoutReader::readString(doc("{\"kind\": \"Button\", \"children\": [" + panel("\"name\": \"p\"") + "]}"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->kind(), WidgetKind::Button);
    EXPECT_TRUE(w->isTouchEnabled());
    EXPECT_EQ(w->anchorPoint(), Point(0.5f, 0.5f));
    UIWidget* p = w->findWidgetByName("p");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->anchorPoint(), Point(0, 0));
    EXPECT_FALSE(p->isTouchEnabled());
    EXPECT_EQ(p->opacity(), 255);
    // Leaving out optional members is not a fault, so nothing may be logged.
    EXPECT_TRUE(log.lines().empty());
}

// The source text is not what the output is compared with, since the writer may spell out members
// the source left out. What must hold is that writing, reading and writing again gives the same
// text, so a layout stops changing after its first save.
TEST_F(LayoutMalformedTest, PartialDocumentsWriteBackStably) {
    // The size checks further down pick documents by index, so new ones belong at the end. Most of
    // these give a size that disagrees with their content. Scroll containers are kept at least as
    // large as their view, so the 10 by 10 container inside a 50 by 50 view cannot stay as given.
    const std::string docs[] = {
        doc("{\"kind\": \"Label\", \"size\": [5, 5], \"children\": []}"),
        doc("{\"kind\": \"ListView\", \"size\": [100, 150], \"children\": [{\"kind\": \"Label\", \"children\": []},"
            " {\"kind\": \"ImageView\", \"children\": [], \"options\": {\"image\": {\"file\": \"ui/icon.png\"}}}]}"),
        doc("{\"kind\": \"ImageView\", \"size\": [7, 7], \"children\": [], \"options\": {\"image\": {\"file\": \"ui/icon.png\"}}}"),
        doc("{\"kind\": \"BitmapLabel\", \"size\": [1, 1], \"children\": [], \"options\": {\"font\": \"font/digits.fnt\", \"text\": \"42\"}}"),
        doc("{\"kind\": \"ScrollView\", \"size\": [50, 50], \"children\": [], \"options\": {\"innerSize\": [10, 10], \"contentOffset\": [-5, 5]}}"),
    };
    for (const std::string& text : docs) {
        UIWidget* first = LayoutReader::readString(text);
        ASSERT_NE(first, nullptr) << text;
        const std::string written = LayoutWriter::write(first);
        UIWidget* second = LayoutReader::readString(written);
        ASSERT_NE(second, nullptr) << written;
        // A difference here means that some value is changed by reading or by writing, and would
        // drift each time a layout is saved.
        EXPECT_EQ(LayoutWriter::write(second), written) << text;
    }
    // A size in the file wins; without one the content decides.
    EXPECT_EQ(LayoutReader::readString(docs[2])->contentSize(), Size(7, 7));
    // On its own the text "42" measures 12 by 10, as checked below, yet the explicit 1 by 1 holds.
    EXPECT_EQ(LayoutReader::readString(docs[3])->contentSize(), Size(1, 1));
    EXPECT_EQ(LayoutReader::readString(docs[0])->contentSize(), Size(5, 5));
    // The result is used without a null check, so only documents that the reader accepts can be
    // passed in.
    auto sizeOf = [](const std::string& widget) { return LayoutReader::readString(doc(widget))->contentSize(); };
    // With no size member the widget takes the size of its picture, 20 by 20.
    EXPECT_EQ(sizeOf("{\"kind\": \"ImageView\", \"children\": [], \"options\": {\"image\": {\"file\": \"ui/icon.png\"}}}"),
              Size(20, 20));
    // Two digits, each 6 wide and 10 high, give 12 by 10.
    EXPECT_EQ(sizeOf("{\"kind\": \"BitmapLabel\", \"children\": [], \"options\": {\"font\": \"font/digits.fnt\", \"text\": \"42\"}}"),
              Size(12, 10));
    // Even with no text, the label reserves some height. The exact figure is left open, as it
    // comes from the font.
    EXPECT_GT(sizeOf("{\"kind\": \"Label\", \"children\": []}").height, 0);
}

// A picture that cannot be found is treated differently from a malformed document: the fault is
// logged, but the widget is still built.
TEST_F(LayoutMalformedTest, MissingPicturesAreLoggedButTheLayoutStands) {
    UIWidget* w = LayoutReader::readString(
        doc("{\"kind\": \"ImageView\", \"size\": [33, 44], \"children\": [], \"options\": {\"image\": {\"frame\": "
            "\"gone.png\"}}}"));
    ASSERT_NE(w, nullptr);
    auto* iv = dynamic_cast<UIImageView*>(w);
    ASSERT_NE(iv, nullptr);
    EXPECT_EQ(iv->picture(), nullptr);
    // The reference is kept although there is no picture behind it, so the name is not lost from
    // the widget.
    EXPECT_EQ(iv->image(), ImageRef::frame("gone.png"));
    // The size comes from the document, since there is no picture to take it from.
    EXPECT_EQ(iv->contentSize(), Size(33, 44));
    EXPECT_TRUE(log.contains("gone.png"));
}

}  // namespace
}  // namespace lune
