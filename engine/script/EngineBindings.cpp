/*
 * Publishes the engine's scene classes to scripts as tables of named functions, which
 * registerEngineTypes hands to registerClass. An entry either binds a member function directly or,
 * where the argument count selects the overload, points to a handwritten function that reads the
 * Lua stack itself. Those functions log a wrong count or a failed conversion and return no value
 * instead of calling the engine. Classes are chained by base name, so Layer, Scene and Sprite
 * build on Node's entries without repeating them.
 */
#include "engine/script/EngineBindings.h"

#include "engine/script/UiBindings.h"

namespace lune::script {

namespace {

// addChild(child[, z[, tag]]): the child's own z order when z is left out.
int nodeAddChild(lua_State* L) {
    Node* self = checkSelf<Node>(L);
    // Slot 1 holds self, so it is not counted: parent:addChild(child, 5) has a top of 3 and given
    // is 2.
    const int given = lua_gettop(L) - 1;
    if (given < 1 || given > 3) {
        logWrongCount("addChild", given, 1, false);
        return 0;
    }
    Node* child = nullptr;
    int z = 0;
    int tag = Node::kNoTag;
    if (!Value<Node*>::check(L, 2, child)) {
        logConversion(L, 2, "Node");
        return 0;
    }
    if (given >= 2 && !Value<int>::check(L, 3, z)) {
        logConversion(L, 3, "number");
        return 0;
    }
    if (given >= 3 && !Value<int>::check(L, 4, tag)) {
        logConversion(L, 4, "number");
        return 0;
    }
    // A child that is still null here ends the call without a log line; a bad z or tag has already
    // been reported.
    if (!child) return 0;
    // The count picks the overload, so the initial z of 0 is not passed on when the script gave no
    // z.
    if (given == 1) self->addChild(child);
    else if (given == 2) self->addChild(child, z);
    else self->addChild(child, z, tag);
    return 0;
}

// The casts on setPosition and setScale fix which signature is bound: two floats for the position,
// a single float for the scale.
const Binding kNode[] = {
    LUNE_NEW(Node),
    LUNE_CLASS_FN(Node, create),
    Binding{"addChild", &nodeAddChild},
    LUNE_BIND("removeChild", &Node::removeChild, true),
    LUNE_BIND("removeFromParent", &Node::removeFromParent, true),
    LUNE_BIND("removeAllChildren", &Node::removeAllChildren, true),
    LUNE_BIND("getChildByTag", &Node::getChildByTag),
    LUNE_BIND("getChildByName", &Node::getChildByName),
    LUNE_BIND("getChildrenCount", &Node::childCount),
    LUNE_BIND("getParent", &Node::parent),
    LUNE_BIND("getTag", &Node::tag),
    LUNE_BIND("setTag", &Node::setTag),
    LUNE_BIND("getName", &Node::name),
    LUNE_BIND("setName", &Node::setName),
    LUNE_BIND("getZOrder", &Node::zOrder),
    LUNE_BIND("setZOrder", &Node::setZOrder),
    LUNE_BIND("getPosition", &Node::position),
    LUNE_BIND("setPosition", static_cast<void (Node::*)(float, float)>(&Node::setPosition)),
    LUNE_BIND("getAnchorPoint", &Node::anchorPoint),
    LUNE_BIND("setAnchorPoint", &Node::setAnchorPoint),
    LUNE_BIND("getContentSize", &Node::contentSize),
    LUNE_BIND("setContentSize", &Node::setContentSize),
    LUNE_BIND("getScale", &Node::scale),
    LUNE_BIND("setScale", static_cast<void (Node::*)(float)>(&Node::setScale)),
    LUNE_BIND("getRotation", &Node::rotation),
    LUNE_BIND("setRotation", &Node::setRotation),
    LUNE_BIND("isVisible", &Node::isVisible),
    LUNE_BIND("setVisible", &Node::setVisible),
    LUNE_BIND("getOpacity", &Node::opacity),
    LUNE_BIND("setOpacity", &Node::setOpacity),
    LUNE_BIND("getColor", &Node::color),
    LUNE_BIND("setColor", &Node::setColor),
    LUNE_BIND("isRunning", &Node::isRunning),
    LUNE_BIND("pause", &Node::pause),
    LUNE_BIND("resume", &Node::resume),
    LUNE_BIND("stopAllActions", &Node::stopAllActions),
    LUNE_BIND("setFlipX", &Node::setFlipX),
    LUNE_BIND("setFlipY", &Node::setFlipY),
    LUNE_BIND("isFlipX", &Node::flipX),
    LUNE_BIND("isFlipY", &Node::flipY),
};

const Binding kLayer[] = {
    LUNE_NEW(Layer),
    LUNE_CLASS_FN(Layer, create),
};

// Sprite:create() gives an empty sprite, Sprite:create(file) one showing the file.
int spriteCreate(lua_State* L) {
    // The colon call puts the type table in slot 1. Sprite.create("a.png") would put the string
    // there instead.
    if (!isTypeTable(L, 1, "Sprite")) raiseWrongType(L, 1, "Sprite", true);
    const int given = lua_gettop(L) - 1;
    if (given > 1) {
        logWrongCount("create", given, 0, true);
        return 0;
    }
    std::string file;
    if (given == 1 && !Value<std::string>::check(L, 2, file)) {
        logConversion(L, 2, "string");
        return 0;
    }
    // Only this path returns a value; after a logged error the script reads nil from the call.
    Value<Sprite*>::push(L, given == 0 ? Sprite::create() : Sprite::create(file));
    return 1;
}

const Binding kSprite[] = {
    Binding{"create", &spriteCreate},
    LUNE_CLASS_FN(Sprite, createWithSpriteFrameName),
    LUNE_BIND("setSpriteFrame", static_cast<bool (Sprite::*)(const std::string&)>(&Sprite::setSpriteFrame)),
    LUNE_BIND("getPictureName", &Sprite::pictureName),
};

const Binding kScene[] = {
    LUNE_CLASS_FN(Scene, create),
};

}  // namespace

// Bases come before the types derived from them, so Layer precedes ColorLayer; "Object" itself is
// registered earlier, by the ScriptEngine constructor. ColorLayer adds no functions of its own.
void registerEngineTypes(lua_State* L) {
    registerClass(L, "Node", "Object", kNode);
    registerClass(L, "Layer", "Node", kLayer);
    registerClass(L, "Scene", "Node", kScene);
    registerClass(L, "ColorLayer", "Layer", nullptr, 0);
    registerClass(L, "Sprite", "Node", kSprite);
    registerUiTypes(L);
}

}  // namespace lune::script
