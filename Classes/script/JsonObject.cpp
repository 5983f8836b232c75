/*
 * Instances from create() are autoreleased, so whoever keeps one must retain it.
 */
#include "Classes/script/JsonObject.h"

JsonObject* JsonObject::create() { return lune::autoreleased(new JsonObject()); }

JsonObject::JsonObject() = default;

JsonObject::~JsonObject() { value.clear(); }
