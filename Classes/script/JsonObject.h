// One JSON value as a reference-counted object: the payload of events with data and of dialog
// descriptions.
#pragma once

#include <string>

#include <json/value.h>

#include "engine/core/Object.h"

class JsonObject : public lune::Object {
public:
    static JsonObject* create();
    JsonObject();
    ~JsonObject() override;

    Json::Value value;
    std::string info;
};
