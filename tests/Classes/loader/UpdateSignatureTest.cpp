// The update's signatures on their own: a signed list or start-up XML passes under its public key
// and fails under another key, with any change of what it says, without its signature, or with a
// signature of the other kind; the list's canonical form survives the trip through the scripts.
#include <gtest/gtest.h>

#include <json/reader.h>

#include <functional>
#include <string>
#include <vector>

#include "Classes/loader/UpdateSignature.h"

namespace {

Json::Value parse(const std::string& text) {
    Json::Value v;
    Json::Reader().parse(text, v);
    return v;
}

// A list as the reference server sends it.
Json::Value serverList() {
    return parse(R"({"version":"2c1d","download_dir":"http://127.0.0.1:5000/download/","indx":3,
        "short_version":"1.3","exception":0,"size":1048577,"sizeX":"1.0MB",
        "content":{"modify":{"luaScript/controller.lua":"0123456789abcdef0123456789abcdef",
                             "config/a b\"c.mData":"fedcba9876543210fedcba9876543210"},
                   "delete":{}}})");
}

struct Keys {
    std::string priv = UpdateSignature::newPrivateKey();
    std::string pub = UpdateSignature::publicKeyFor(priv);
};

TEST(UpdateSignature, KeysAreHexadecimalAndFresh) {
    const Keys a, b;
    EXPECT_TRUE(UpdateSignature::validKeyText(a.priv));
    EXPECT_TRUE(UpdateSignature::validKeyText(a.pub));
    EXPECT_NE(a.priv, b.priv);
    EXPECT_NE(a.pub, a.priv);
    // The public key of a seed is fixed (RFC 8032's first test vector).
    EXPECT_EQ(UpdateSignature::publicKeyFor("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60"),
              "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    for (const std::string& bad : std::vector<std::string>{"", "00", std::string(63, 'a'), std::string(65, 'a'), std::string(63, 'a') + "g"})
        EXPECT_FALSE(UpdateSignature::validKeyText(bad)) << bad;
    EXPECT_EQ(UpdateSignature::publicKeyFor("zz"), "");
}

TEST(UpdateSignature, SignedListPassesOnlyUnchangedUnderItsKey) {
    const Keys keys, other;
    Json::Value list = serverList();
    ASSERT_TRUE(UpdateSignature::signList(list, keys.priv));
    ASSERT_TRUE(list["sign"].isString());
    EXPECT_EQ(list["sign"].asString().size(), 128u);
    std::string why;
    EXPECT_TRUE(UpdateSignature::verifyList(list, keys.pub, why)) << why;
    EXPECT_FALSE(UpdateSignature::verifyList(list, other.pub, why));
    EXPECT_EQ(why, "the signature does not match");

    const std::vector<std::pair<const char*, std::function<void(Json::Value&)>>> changes = {
        {"a digest", [](Json::Value& l) { l["content"]["modify"]["luaScript/controller.lua"] = "00000000000000000000000000000000"; }},
        {"another script", [](Json::Value& l) { l["content"]["modify"]["luaScript/evil.lua"] = "0123456789abcdef0123456789abcdef"; }},
        {"a file left out", [](Json::Value& l) { l["content"]["modify"].removeMember("config/a b\"c.mData"); }},
        {"the download address", [](Json::Value& l) { l["download_dir"] = "http://elsewhere/download/"; }},
        {"exception", [](Json::Value& l) { l["exception"] = 1; }},
        {"a retired file", [](Json::Value& l) { l["content"]["delete"]["luaScript/controller.lua"] = "1"; }},
        {"the size", [](Json::Value& l) { l["size"] = 10; }},
        {"a member added", [](Json::Value& l) { l["extra"] = true; }},
    };
    for (const auto& [what, change] : changes) {
        Json::Value tampered = list;
        change(tampered);
        EXPECT_FALSE(UpdateSignature::verifyList(tampered, keys.pub, why)) << what;
        EXPECT_EQ(why, "the signature does not match") << what;
    }
    Json::Value unsigned_ = list;
    unsigned_.removeMember("sign");
    EXPECT_FALSE(UpdateSignature::verifyList(unsigned_, keys.pub, why));
    EXPECT_EQ(why, "no signature");
    Json::Value cut = list;
    cut["sign"] = list["sign"].asString().substr(2);
    EXPECT_FALSE(UpdateSignature::verifyList(cut, keys.pub, why));
    EXPECT_EQ(why, "a malformed signature");
    EXPECT_FALSE(UpdateSignature::verifyList(Json::Value(5), keys.pub, why));
}

// Through the scripts a list's whole numbers come back as reals and an empty object may come back
// as an empty array; member order never mattered.
TEST(UpdateSignature, CanonicalFormSurvivesTheScripts) {
    const Keys keys;
    Json::Value list = serverList();
    ASSERT_TRUE(UpdateSignature::signList(list, keys.priv));
    Json::Value viaScripts = list;
    viaScripts["indx"] = 3.0;
    viaScripts["size"] = 1048577.0;
    viaScripts["exception"] = 0.0;
    viaScripts["content"]["delete"] = Json::Value(Json::arrayValue);
    std::string why;
    EXPECT_TRUE(UpdateSignature::verifyList(viaScripts, keys.pub, why)) << why;
    viaScripts["indx"] = 3.5;
    EXPECT_FALSE(UpdateSignature::verifyList(viaScripts, keys.pub, why));

    const std::vector<std::pair<std::string, std::string>> forms = {
        {R"({"b":1,"a":[true,null,"x"],"c":{}})", R"({"a":[true,null,"x"],"b":1,"c":{}})"},
        {R"({"n":null,"e":[]})", R"({"e":{}})"},
        {R"({"s":"q\"b\\c\nd\u0001é"})", "{\"s\":\"q\\\"b\\\\c\\u000ad\\u0001\xc3\xa9\"}"},
        {R"([-0.0, 2.5, 1e300, -7, 18446744073709551615])", "[0,2.5,1.0000000000000001e+300,-7,18446744073709551615]"},
    };
    for (const auto& [in, out] : forms) EXPECT_EQ(UpdateSignature::canonicalJson(parse(in)), out) << in;
}

TEST(UpdateSignature, SignedXmlPassesOnlyUnchangedUnderItsKey) {
    const Keys keys, other;
    const std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n  <app_ver>1</app_ver>\n"
        "  <domain>[http://127.0.0.1:5000/]</domain>\n</config>\n";
    const std::string signedDoc = UpdateSignature::signXml(doc, keys.priv);
    ASSERT_NE(signedDoc.find("<sign>"), std::string::npos);
    EXPECT_LT(signedDoc.find("</sign>"), signedDoc.find("</config>"));
    std::string why;
    EXPECT_TRUE(UpdateSignature::verifyXml(signedDoc, keys.pub, why)) << why;
    // Signing again replaces the signature.
    EXPECT_EQ(UpdateSignature::signXml(signedDoc, keys.priv), signedDoc);
    EXPECT_FALSE(UpdateSignature::verifyXml(signedDoc, other.pub, why));
    EXPECT_EQ(why, "the signature does not match");

    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string d = signedDoc;
        d.replace(d.find(from), from.size(), to);
        return d;
    };
    const std::vector<std::pair<std::string, std::string>> bad = {
        {replaced("127.0.0.1:5000", "10.0.0.9:5000"), "the signature does not match"},
        {replaced("<app_ver>1", "<app_ver>2"), "the signature does not match"},
        {replaced("<config>\n", "<config>"), "the signature does not match"},
        {doc, "no signature"},
        {replaced("</config>", "<sign>00</sign></config>"), "more than one signature"},
        {replaced("</sign>", ""), "a malformed signature"},
    };
    for (const auto& [d, reason] : bad) {
        EXPECT_FALSE(UpdateSignature::verifyXml(d, keys.pub, why)) << d;
        EXPECT_EQ(why, reason) << d;
    }
    EXPECT_EQ(UpdateSignature::signXml(doc, "not a key"), "");
}

// A signature of one kind never passes for the other, even over the same bytes.
TEST(UpdateSignature, KindsDoNotMix) {
    const Keys keys;
    Json::Value list = serverList();
    ASSERT_TRUE(UpdateSignature::signList(list, keys.priv));
    Json::Value rest = list;
    rest.removeMember("sign");
    const std::string asXml = UpdateSignature::canonicalJson(rest) + "<sign>" + list["sign"].asString() + "</sign>";
    std::string why;
    EXPECT_FALSE(UpdateSignature::verifyXml(asXml, keys.pub, why));
    EXPECT_EQ(why, "the signature does not match");
}

}  // namespace
