// Model helpers without state: roles and items from the scripts' data tables, clearing a part's
// additions, and the icon names of jobs, areas and colours.
#pragma once

#include <string>

#include <json/value.h>

class ModelBase;
class PropModel;
class RoleModel;

class ModelControl {
public:
    // A new role from the scripts' hero table ("HeroDataModel_creatRoleModelByID"); none, with a
    // log line, when the table has no role of that id.
    static RoleModel* creatRoleModelByID(const std::string& id);
    // Hands the value as JSON text to "HeroDataModel_setRoleDataByJson" with the role and n.
    static void setRoleDataByJson(RoleModel* role, const Json::Value& value, int n);
    // The item's three text maps become copies of the source item's of that id
    // ("PropDataModel_getSourcePropModelByID"); without one the item is left as it is.
    static void initPropByID(ModelBase* item, const std::string& id);
    // Every part addition (value and percent) whose key contains the part text becomes 0.
    static void clearProByPart(ModelBase* role, const std::string& part);

    static std::string getZhiyeIconByType(int job);
    static std::string getAreaIconByType(int area);
    static std::string getColorIconByColor(int colour);

    static void deleteGame() {}
};
