#include <gtest/gtest.h>

#include "Classes/loader/MyXmlParser.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/String.h"
#include "engine/resources/FileUtils.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace lune::test {
namespace {

class MyXmlParserTest : public ::testing::Test {
protected:
    void TearDown() override {
        AutoreleasePool::current().drain();
        FileUtils::instance().reset();
    }
    LogCapture log;
};

TEST_F(MyXmlParserTest, FirstOccurrenceOfAKeyWins) {
    auto* p = MyXmlParser::createWithData("<root><a>one</a><b>two</b><a>three</a></root>");
    EXPECT_EQ(p->textFor("a"), "one");
    EXPECT_EQ(p->textFor("b"), "two");
    EXPECT_EQ(p->textFor("missing"), "");
}

TEST_F(MyXmlParserTest, AttributesAndNestingAreIgnored) {
    auto* p = MyXmlParser::createWithData("<r><outer x=\"1\"><inner y=\"2\">deep</inner></outer></r>");
    EXPECT_EQ(p->textFor("inner"), "deep");
    // The outer element has no text of its own before the inner one starts.
    EXPECT_EQ(p->getData()->objectForKey(std::string("outer")), nullptr);
}

TEST_F(MyXmlParserTest, AnEmptyElementTakesTheNextTextWhileCurrent) {
    auto* p = MyXmlParser::createWithData("<r><e/>tail<f>x</f></r>");
    EXPECT_EQ(p->textFor("e"), "tail");
    EXPECT_EQ(p->textFor("f"), "x");
}

TEST_F(MyXmlParserTest, ARunOfTextIsOneValue) {
    auto* p = MyXmlParser::createWithData("<r><t>line 1\nline 2 &amp; more</t><u>\xE4\xBD\xA0\xE5\xA5\xBD</u></r>");
    EXPECT_EQ(p->textFor("t"), "line 1\nline 2 & more");
    EXPECT_EQ(p->textFor("u"), "\xE4\xBD\xA0\xE5\xA5\xBD");
}

TEST_F(MyXmlParserTest, BrokenXmlKeepsWhatWasReadAndLogs) {
    auto* p = MyXmlParser::createWithData("<r><a>ok</a><b>");
    EXPECT_EQ(p->textFor("a"), "ok");
    EXPECT_TRUE(log.contains("XML parse error"));
}

TEST_F(MyXmlParserTest, FilesFromTheWritableDirectoryFirst) {
    TempDir dir;
    FileUtils& fu = FileUtils::instance();
    fu.setWritablePath(dir.path() + "/w/");
    fu.createDirectory(dir.path() + "/res/config");
    fu.createDirectory(dir.path() + "/w/config");
    fu.setSearchPaths({dir.path() + "/res/"});
    fu.writeFile(dir.path() + "/res/config/x.xml", "<r><k>packaged</k></r>");
    EXPECT_EQ(MyXmlParser::create("config/x.xml")->textFor("k"), "packaged");
    fu.writeFile(dir.path() + "/w/config/x.xml", "<r><k>downloaded</k></r>");
    EXPECT_EQ(MyXmlParser::create("config/x.xml")->textFor("k"), "downloaded");
    EXPECT_EQ(MyXmlParser::create("config/none.xml")->getData()->count(), 0u);
}

}  // namespace
}  // namespace lune::test
