#include <climits>
#include <limits>

#include "Classes/models/EncryptUtil.h"
#include "Classes/models/ModelProBase.h"
#include "Classes/loader/GameVersion.h"
#include "Classes/app/LayerManage.h"
#include "Classes/script/LuaArray.h"
#include "tests/Classes/script/ScriptHostFixture.h"
#include "engine/loop/Loop.h"
#include "engine/script/Binding.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"

namespace lune::test {
namespace {

class LuaRegisterFuncTest : public ScriptHostFixture {};

TEST_F(LuaRegisterFuncTest, WrongArgumentsFollowThePattern) {
    const struct {
        const char* call;
        const char* line;
    } cases[] = {
        {"initRequire({})", "[LUA ERROR] initRequire - arg0 is must to be string"},
        {"getResNameByName()", "[LUA ERROR] getResNameByName - arg0 is must to be string"},
        {"getOldResNameByName(true)", "[LUA ERROR] getOldResNameByName - arg0 is must to be string"},
        {"EncryptUtil_getEncryptStrInt('x')", "[LUA ERROR] EncryptUtil_getEncryptStrInt - arg0 is must to be int"},
        {"EncryptUtil_getEncryptStrFloat({})", "[LUA ERROR] EncryptUtil_getEncryptStrFloat - arg0 is must to be float"},
        {"EncryptUtil_getEncryptStrString(nil)", "[LUA ERROR] EncryptUtil_getEncryptStrString - arg0 is must to be string"},
        {"EncryptUtil_getIntByString({})", "[LUA ERROR] EncryptUtil_getIntByString - arg0 is must to be string"},
        {"TransformType_getValueByPercent()", "[LUA ERROR] TransformType_getValueByPercent - arg0 is must to be string"},
        {"getModelData('x')", "[LUA ERROR] arg is must to be number"},
        {"addNode(1)", "addNode has wrong number of arguments: 1, was expecting 3 \n"},
    };
    for (const auto& c : cases) {
        log.clear();
        run(std::string("r = ") + c.call);
        EXPECT_TRUE(log.hasLine(c.line)) << c.call;
        EXPECT_EQ(globalString("r"), "<nil>") << c.call;
    }
}

TEST_F(LuaRegisterFuncTest, OneArgumentFunctionsReadTheLastArgument) {
    run("r = getResNameByName(1, 'ui/a.png')");
    EXPECT_EQ(globalString("r"), "ui/a.png");
}

TEST_F(LuaRegisterFuncTest, EncodedValuesMatchTheCodec) {
    run("i = EncryptUtil_getEncryptStrInt(-7.9); f = EncryptUtil_getEncryptStrFloat(0.5); s = EncryptUtil_getEncryptStrString('t')");
    EXPECT_EQ(globalString("i"), EncryptUtil::getEncryptStr(-7).c_str());
    EXPECT_EQ(globalString("f"), EncryptUtil::getEncryptStr(0.5f).c_str());
    EXPECT_EQ(globalString("s"), EncryptUtil::getEncryptStr(std::string("t")).c_str());
    run("a = EncryptUtil_getIntByString(i); b = EncryptUtil_getFloatByString(f); c = EncryptUtil_getStrByString(s)");
    EXPECT_EQ(globalNumber("a"), -7);
    EXPECT_EQ(globalNumber("b"), 0.5);
    EXPECT_EQ(globalString("c"), "t");
    run("z = TransformType_floatFloor(2.25); n = TransformType_floatFloor('x'); p = TransformType_getValueByPercent('0.35')");
    char expected[16];
    std::snprintf(expected, sizeof expected, "%.1lf", 2.25);
    EXPECT_EQ(globalString("z"), expected);
    EXPECT_EQ(globalString("n"), "0.0");
    EXPECT_NEAR(globalNumber("p"), 35, 1e-4);
}

TEST_F(LuaRegisterFuncTest, GridSettings) {
    run("a, b, c, d, e = getBeadLieNum(), getBeadHangNum(), getBeadGridWidth(), getBeadGridHeight(), getBeadOffY()");
    EXPECT_EQ(globalNumber("a"), 3);
    EXPECT_EQ(globalNumber("b"), 4);
    EXPECT_EQ(globalNumber("c"), 123);
    EXPECT_EQ(globalNumber("d"), 146);
    EXPECT_EQ(globalNumber("e"), 175);
    log.clear();
    run("setBeadLieNum('wide'); setBeadHangNum({})");
    EXPECT_EQ(GRID_WIDTH, 3);
    EXPECT_EQ(GRID_HEIGHT, 4);
    EXPECT_TRUE(log.lines().empty());
    run("setBeadLieNum(5); setBeadHangNum(6.7); setBeadGridWidth(100); setBeadGridHeight(90); setBeadOffY(190)");
    EXPECT_EQ(GRID_WIDTH, 5);
    EXPECT_EQ(GRID_HEIGHT, 6);
    EXPECT_EQ(gridWidth, 100);
    EXPECT_EQ(gridHeight, 90);
    EXPECT_EQ(beadOffY, 190);
}

TEST_F(LuaRegisterFuncTest, ConstantsAndFlags) {
    Debug_haveGuide = false;
    run("u = getUSE_SDK(); g = getDebughaveGuide(); f = getNormalFontName()");
    EXPECT_EQ(globalNumber("u"), 1);
    EXPECT_EQ(globalString("g"), "<boolean>");
    EXPECT_EQ(globalString("f"), "font/DFPHaiBaoW12.ttf");
    normalFontName.clear();
    run("f = getNormalFontName()");
    EXPECT_EQ(globalString("f"), "<nil>");
}

TEST_F(LuaRegisterFuncTest, RetainAndRelease) {
    auto* arr = new LuaArray();
    host->engine()->pushObject(arr, "LuaArray");
    lua_setglobal(L, "a");
    run("r = object_retain(a)");
    EXPECT_EQ(arr->refCount(), 2u);
    run("same = rawequal(r, a); back = object_release(a)");
    EXPECT_EQ(arr->refCount(), 1u);
    lua_getglobal(L, "same");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    EXPECT_EQ(globalType("back"), "userdata");
    // The last reference is the creator's, not the script's: refused, and the array stays.
    run("gone = object_release(a)");
    EXPECT_TRUE(log.hasLine("[LUA ERROR] object_release cobj was not retained by the script"));
    EXPECT_EQ(globalString("gone"), "<nil>");
    EXPECT_EQ(arr->refCount(), 1u);
    // A reference the script took and gives back as the last one frees the object.
    run("object_retain(a)");
    arr->release();
    run("gone = object_release(a)");
    EXPECT_TRUE(log.hasLine("[LUA ERROR] object_release cobj is null"));
    EXPECT_EQ(globalString("gone"), "<nil>");
    EXPECT_EQ(host->engine()->knownObjectCount(), 0u);
    run("object_retain(nil)");
    EXPECT_TRUE(log.hasLine("Invalid Native Object"));
}

TEST_F(LuaRegisterFuncTest, ReleasingWhatThePoolStillOwesIsRefused) {
    run("a = LuaArray:create(); r = object_release(a)");
    EXPECT_TRUE(log.hasLine("[LUA ERROR] object_release cobj was not retained by the script"));
    run("n = a:count()");  // still alive until the end of the frame
    endFrame();
    EXPECT_NE(runError("a:count()").find("invalid 'cobj'"), std::string::npos);
}

// What the game holds stays held: a script releasing more than it retained cannot free an array a
// model keeps, and a release after the script's own references are given back is refused too.
TEST_F(LuaRegisterFuncTest, ReleasingWhatTheScriptNeverRetainedIsRefused) {
    auto* model = new ModelProBase();
    auto* kept = LuaArray::create();
    model->setArrayValueDic("list", kept);
    host->engine()->pushObject(kept, "LuaArray");
    lua_setglobal(L, "a");
    endFrame();
    const unsigned held = kept->refCount();
    run("r1 = object_release(a)");
    EXPECT_TRUE(log.hasLine("[LUA ERROR] object_release cobj was not retained by the script"));
    EXPECT_EQ(globalString("r1"), "<nil>");
    EXPECT_EQ(kept->refCount(), held);
    run("object_retain(a); object_retain(a); r2 = object_release(a); r3 = object_release(a)");
    EXPECT_EQ(globalType("r2"), "userdata");
    EXPECT_EQ(globalType("r3"), "userdata");
    log.clear();
    run("r4 = object_release(a); n = a:count()");
    EXPECT_TRUE(log.hasLine("[LUA ERROR] object_release cobj was not retained by the script"));
    EXPECT_EQ(kept->refCount(), held);
    EXPECT_EQ(globalNumber("n"), 0);
    EXPECT_EQ(model->getArrayValueDic("list"), kept);
    model->release();
}

TEST_F(LuaRegisterFuncTest, ModelDataListAndTableToJson) {
    auto* arr = LuaArray::create();
    host->modelDataList->add(arr);
    run("o = getModelData(0); none = getModelData(1); neg = getModelData(-1)");
    lua_getglobal(L, "o");
    EXPECT_EQ(ScriptEngine::toObject(L, -1), arr);
    lua_pop(L, 1);
    EXPECT_EQ(globalString("none"), "<nil>");
    EXPECT_EQ(globalString("neg"), "<nil>");
    run("j = TabletoJson({a = 1, b = {true}})");
    EXPECT_EQ(globalString("j"), "{\n   \"a\" : 1,\n   \"b\" : [ true ]\n}\n");
    run("e = TabletoJson({})");
    EXPECT_EQ(globalString("e"), "null\n");
}

TEST_F(LuaRegisterFuncTest, HandlerRegistrationErrors) {
    std::string err = runError("registerScriptHandler(5, function() end)");
    EXPECT_NE(err.find("error in function 'LuaRegisterFunc - registerScriptHandler'."), std::string::npos) << err;
    err = runError("registerScriptHandler(nil, function() end)");
    EXPECT_NE(err.find("error in function 'LuaRegisterFunc - registerScriptHandler'."), std::string::npos) << err;
    EXPECT_NE(err.find("argument #1 is 'nil'; 'Object' expected."), std::string::npos) << err;
    auto* arr = new LuaArray();
    host->engine()->pushObject(arr, "LuaArray");
    lua_setglobal(L, "a");
    err = runError("registerScriptHandler(a, 5)");
    EXPECT_NE(err.find("error in function 'LuaRegisterFunc - registerScriptHandler'."), std::string::npos) << err;
    err = runError("unregisterScriptHandler()");
    EXPECT_NE(err.find("error in function 'LuaRegisterFunc - unregisterScriptHandler'."), std::string::npos) << err;
    run("registerScriptHandler(a, function() end)");
    EXPECT_TRUE(host->engine()->hasHandler(arr, ScriptHandlerKind::Custom));
    arr->release();
    err = runError("registerScriptHandler(a, function() end)");
    EXPECT_NE(err.find("invalid 'self' in function 'LuaRegisterFunc - registerScriptHandler'\n"), std::string::npos) << err;
}

TEST_F(LuaRegisterFuncTest, LayersForScripts) {
    run("none = getLayerByName('ui_layer')");
    EXPECT_EQ(globalString("none"), "<nil>");
    auto* scene = Scene::create();
    LayerManage* layers = LayerManage::getInstance(true);
    layers->initLayer(scene);
    run("ui = getLayerByName('ui_layer'); t = tolua.type(ui); bad = getLayerByName('PLAY_layer'); num = getLayerByName(5)");
    lua_getglobal(L, "ui");
    EXPECT_EQ(ScriptEngine::toObject(L, -1), layers->uiLayer);
    lua_pop(L, 1);
    EXPECT_EQ(globalString("t"), "Layer");
    EXPECT_EQ(globalString("bad"), "<nil>");
    EXPECT_EQ(globalString("num"), "<nil>");

    run("n1 = Node:create(); n2 = Node:create(); n3 = Node:create(); addNode(ui, n1); addNode(ui, n2, 5); addNode(ui, n3, -1, 77)");
    ASSERT_EQ(layers->uiLayer->childCount(), 3u);
    EXPECT_EQ(layers->uiLayer->children().front()->tag(), 77);
    EXPECT_EQ(layers->uiLayer->children().back()->zOrder(), 5);
    run("addNode(ui, nil)");
    EXPECT_TRUE(log.hasLine("Invalid Native Object"));
    run("addNode(ui, n1, 1, 2, 3)");
    EXPECT_TRUE(log.hasLine("addNode has wrong number of arguments: 5, was expecting 3 \n"));

    Stage::instance().runScene(scene);
    Node* play = layers->playLayer;
    auto* deep = Node::create();
    play->addChild(deep);
    int deepTicks = 0, playTicks = 0, containerTicks = 0;
    deep->schedule([&](float) { ++deepTicks; }, "tick");
    play->schedule([&](float) { ++playTicks; }, "tick");
    layers->fristLayer->schedule([&](float) { ++containerTicks; }, "tick");
    run("LayerManage_pause(true)");
    Loop::instance().step(0.1f);
    // Every node below the battle container holds; the container itself runs on.
    EXPECT_EQ(deepTicks, 0);
    EXPECT_EQ(playTicks, 0);
    EXPECT_EQ(containerTicks, 1);
    run("LayerManage_pause(1)");  // anything but true resumes
    Loop::instance().step(0.1f);
    EXPECT_EQ(deepTicks, 1);
    EXPECT_EQ(playTicks, 1);
    Stage::instance().reset();
    layers->deleteMe();
}

}  // namespace
}  // namespace lune::test

TEST(ScriptNumberToIntTest, OutOfRangeAndNaNAreHeldInsideTheRange) {
    struct Case {
        double in;
        int out;
    };
    const Case cases[] = {
        {0.0, 0},         {-0.9, 0},         {2.9, 2},
        {-2.9, -2},       {1e300, INT_MAX},  {-1e300, INT_MIN},
        {2147483648.0, INT_MAX}, {-2147483649.0, INT_MIN},
        {std::numeric_limits<double>::infinity(), INT_MAX},
        {-std::numeric_limits<double>::infinity(), INT_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(lune::script::numberTo<int>(c.in), c.out) << c.in;
}
