// The game server's operations by name. Each builder writes its query text ("mod", "ctl", "act",
// then the action's parameters) and hands it to HttpParsing::send, which advances the link id with
// every request. The answers reach the scripts' "messageCenter"; Server reads none of them.
#pragma once

#include <string>
#include <vector>

#include "Classes/app/InstanceBasic.h"

class Server : public InstanceBasic {
public:
    static Server* getInstance();
    static Server* current();

    // The version of the resource record, set by the start-up loader before the check.
    static void setResVersion(const std::string& version);
    static const std::string& resVersion();

    void checkResVersion();
    void sendInfo(const std::string& query, bool showLoading);
    void Jingli_restore();
    void Energy_restore();
    void friend_Show_Friend_List();
    void friend_Agreed_Or_Refused_List();
    void friend_UseID_Add(const std::string& id);
    void friend_Agreed(const std::string& id);
    void friend_Refused(const std::string& id);
    void friend_Delete(const std::string& id);
    void friendBoss_fightOver(const std::string& userId, int amount);
    void Bag_useDaoju(const std::string& gridId, int amount);
    void hechengItem(const std::string& ruleId);
    // "hufa" bag when the player's bag has picky type 0, "item" otherwise; an empty list sends nothing.
    void sell(const std::vector<std::string>& gridIds);

    void deleteMe(lune::Object* sender = nullptr) override;
    ~Server() override;

private:
    Server() = default;
    static void post(const std::string& query, bool showLoading);
    static Server* s_instance;
};
