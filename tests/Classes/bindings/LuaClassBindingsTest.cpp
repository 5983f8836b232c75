#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaDictionary.h"
#include "Classes/models/ModelBase.h"
#include "tests/Classes/script/ScriptHostFixture.h"
#include "engine/core/String.h"

namespace lune::test {
namespace {

class LuaClassBindingsTest : public ScriptHostFixture {
protected:
    void push(const char* global, Object* obj, const char* type) {
        host->engine()->pushObject(obj, type);
        lua_setglobal(L, global);
    }
};

TEST_F(LuaClassBindingsTest, ScriptsCreateAndFillModels) {
    run("m = ModelBase:new(); m:setAttack(10, true); m:setAttack(5); m:setIntValueDic('k', 3, true); "
        "m:setRoleName('hero'); attack = m:getAttack(); k = m:getIntValueDic('k'); name = m:getRoleName()");
    EXPECT_EQ(globalNumber("attack"), 15);
    EXPECT_EQ(globalNumber("k"), 3);
    EXPECT_EQ(globalString("name"), "hero");
}

TEST_F(LuaClassBindingsTest, TrailingFlagDefaultsToAdding) {
    auto* m = ModelBase::create();
    push("m", m, "ModelBase");
    run("m:setAttack(10)");
    EXPECT_EQ(m->getAttack(), 10);
    run("m:setAttack(10)");
    EXPECT_EQ(m->getAttack(), 20);
    run("m:setAttack(10, true)");
    EXPECT_EQ(m->getAttack(), 10);
    run("m:setMyExp(4); m:setMyExp(4)");
    EXPECT_EQ(m->getMyExp(), 8);
}

TEST_F(LuaClassBindingsTest, WrongCountsAreLoggedAndChangeNothing) {
    auto* m = ModelBase::create();
    m->setIntValueDic("k", 1, true);
    push("m", m, "ModelBase");
    run("r = m:setIntValueDic('k', 5)");
    EXPECT_TRUE(log.hasLine("setIntValueDic has wrong number of arguments: 2, was expecting 3 \n"));
    EXPECT_EQ(m->getIntValueDic("k"), 1);
    EXPECT_EQ(globalString("r"), "<nil>");
    run("m:setAttack()");
    EXPECT_TRUE(log.hasLine("setAttack has wrong number of arguments: 0, was expecting 1 \n"));
    run("m:setAttack(1, true, 3)");
    EXPECT_TRUE(log.hasLine("setAttack has wrong number of arguments: 3, was expecting 1 \n"));
    run("x = LuaArray:create(1)");
    EXPECT_TRUE(log.hasLine("create has wrong number of arguments: 1, was expecting 0\n "));
    run("x = ModelBase:new(1)");
    EXPECT_TRUE(log.hasLine("ModelBase has wrong number of arguments: 1, was expecting 0 \n"));
    EXPECT_EQ(globalString("x"), "<nil>");
}

TEST_F(LuaClassBindingsTest, WrongSelfTypeNamesTheBinding) {
    auto* arr = LuaArray::create();
    push("a", arr, "LuaArray");
    const std::string err = runError("ModelBase.getAttack(a)");
    EXPECT_NE(err.find("error in function 'ModelBase_getAttack'."), std::string::npos) << err;
    EXPECT_NE(err.find("'ModelBase' expected"), std::string::npos) << err;
    const std::string err2 = runError("LuaArray.count(5)");
    EXPECT_NE(err2.find("error in function 'LuaArray_count'."), std::string::npos) << err2;
    const std::string nilSelf = runError("ModelBase.getAttack(nil)");
    EXPECT_NE(nilSelf.find("error in function 'ModelBase_getAttack'."), std::string::npos) << nilSelf;
    EXPECT_NE(nilSelf.find("argument #1 is 'nil'; 'ModelBase' expected."), std::string::npos) << nilSelf;
    const std::string noSelf = runError("ModelBase.getAttack()");
    EXPECT_NE(noSelf.find("error in function 'ModelBase_getAttack'."), std::string::npos) << noSelf;
    const std::string err3 = runError("LuaArray.create(a)");
    EXPECT_NE(err3.find("error in function 'LuaArray_create'."), std::string::npos) << err3;
}

TEST_F(LuaClassBindingsTest, DerivedTypesAnswerTheBaseMethods) {
    auto* m = ModelBase::create();
    push("m", m, "ModelBase");
    run("m:setStringValueDic('s', 'v'); s = m:getStringValueDic('s')");
    EXPECT_EQ(globalString("s"), "v");
    auto* p = ModelProBase::create();
    push("p", p, "ModelProBase");
    const std::string err = runError("p:getAttack()");
    EXPECT_NE(err.find("attempt to call method 'getAttack'"), std::string::npos) << err;
}

TEST_F(LuaClassBindingsTest, DestroyedObjectGivesTheMissingObjectError) {
    auto* arr = new LuaArray();
    push("a", arr, "LuaArray");
    EXPECT_EQ(host->engine()->knownObjectCount(), 1u);
    arr->release();
    EXPECT_EQ(host->engine()->knownObjectCount(), 0u);
    const std::string err = runError("a:count()");
    EXPECT_NE(err.find("invalid 'cobj' in function 'LuaArray_count'"), std::string::npos) << err;
}

TEST_F(LuaClassBindingsTest, AutoreleasedArrayIsGoneInTheNextFrame) {
    run("a = LuaArray:create(); n = a:count(); kept = LuaArray:create(); object_retain(kept)");
    EXPECT_EQ(globalNumber("n"), 0);
    endFrame();
    const std::string err = runError("a:count()");
    EXPECT_NE(err.find("invalid 'cobj' in function 'LuaArray_count'"), std::string::npos) << err;
    run("n2 = kept:count(); object_release(kept)");
    EXPECT_TRUE(log.hasLine("[LUA ERROR] object_release cobj is null"));
    EXPECT_NE(runError("kept:count()").find("invalid 'cobj'"), std::string::npos);
}

TEST_F(LuaClassBindingsTest, ObjectResultsUseTheDeclaredType) {
    auto* arr = LuaArray::create();
    auto* inner = LuaArray::create();
    arr->addObject(inner);
    push("a", arr, "LuaArray");
    run("o = a:getObjectAtIndex(0); t = tolua.type(o); same = rawequal(o, a:getObjectAtIndex(0))");
    EXPECT_EQ(globalString("t"), "Object");
    lua_getglobal(L, "same");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    run("missing = a:getObjectAtIndex(5)");
    EXPECT_EQ(globalString("missing"), "<nil>");
    EXPECT_TRUE(log.hasLine("Assert failed: index out of range in getObjectAtIndex()"));
    // Numbers convert from numeric texts.
    run("o2 = a:getObjectAtIndex('0')");
    EXPECT_EQ(globalType("o2"), "userdata");
}

TEST_F(LuaClassBindingsTest, NilObjectArgumentIsInvalidNativeObject) {
    auto* arr = LuaArray::create();
    push("a", arr, "LuaArray");
    run("a:addObject(nil)");
    EXPECT_TRUE(log.hasLine("Invalid Native Object"));
    EXPECT_EQ(arr->count(), 0);
    log.clear();
    run("a:addObject('text')");
    EXPECT_TRUE(log.contains("LuaArray_addObject: argument #2 is 'string'"));
    EXPECT_EQ(arr->count(), 0);
}

TEST_F(LuaClassBindingsTest, DictionaryKeysFromScripts) {
    auto* dic = LuaDictionary::create();
    auto* value = String::create("v");
    push("d", dic, "LuaDictionary");
    push("v", value, "Object");
    run("d:setObject(v, '12')");
    EXPECT_EQ(dic->objectForKey(12), value);
    run("d:removeObjectForKey('12.7')");
    EXPECT_EQ(dic->count(), 0);

    auto* text = LuaDictionary::create();
    push("t", text, "LuaDictionary");
    run("t:setObject(v, 'ss_12'); a = t:objectForKey(12); b = t:objectForKey('12')");
    EXPECT_EQ(text->objectForKey(std::string("12")), value);
    lua_getglobal(L, "a");
    EXPECT_EQ(ScriptEngine::toObject(L, -1), value);
    lua_getglobal(L, "b");
    EXPECT_EQ(ScriptEngine::toObject(L, -1), value);
    lua_pop(L, 2);
    run("n = t:count(); first = t:objectBtIndex(0)");
    EXPECT_EQ(globalNumber("n"), 1);
    EXPECT_EQ(globalType("first"), "userdata");
    run("t:setObject(v)");
    EXPECT_TRUE(log.hasLine("setObject has wrong number of arguments: 1, was expecting 2 \n"));
}

TEST_F(LuaClassBindingsTest, ClassFunctionOfModelBase) {
    const std::size_t before = ModelBase::proPartList().size();
    run("ModelBase:addProPart('scriptPart')");
    ASSERT_EQ(ModelBase::proPartList().size(), before + 1);
    EXPECT_EQ(ModelBase::proPartList().back(), "scriptPart");
}

}  // namespace
}  // namespace lune::test
