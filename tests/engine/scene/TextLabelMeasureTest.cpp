// Measuring a text without drawing it gives the size the label itself takes.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/AutoreleasePool.h"
#include "engine/resources/Font.h"
#include "engine/scene/TextLabel.h"
#include "tests/support/LogCapture.h"

namespace lune::test {
namespace {

// Each case is measured first and then built as a real label, and the two sizes must be equal
// exactly, without a tolerance.
TEST(TextLabelMeasure, GivesTheSizeTheLabelTakes) {
    LogCapture log;
    struct Case {
        std::string text, font;
        float size;
    };
    // 300 wide letters at size 200 exceed the largest picture side, so measuring has to clip as
    // the label does.
    const std::string wide(300, 'W');
    const Case cases[] = {
        {"", "DejaVuSans", 20},         {"Hello", "DejaVuSans", 20},   {"two\nlines", "DejaVuSans", 14},
        {"\xe5\x8b\x87\xe8\x80\x85 a", "Helvetica", 24}, {"x", "DejaVuSans", 0}, {"tall", "DejaVuSans", 3030},
        {wide, "DejaVuSans", 200},  // wider than a text picture: clipped
        {"\n\n\n", "DejaVuSans", 10},
    };
    for (const Case& c : cases) {
        // Shortened so that the long text does not flood a failure message.
        SCOPED_TRACE(c.text.substr(0, 20) + " " + std::to_string(c.size));
        const Size measured = TextLabel::measure(c.text, c.font, c.size);
        EXPECT_EQ(measured, TextLabel::create(c.text, c.font, c.size)->contentSize());
        EXPECT_LE(measured.width, float(kMaxTextPictureSide));
    }
    // Releases the labels created in the loop.
    AutoreleasePool::current().drain();
}

}  // namespace
}  // namespace lune::test
