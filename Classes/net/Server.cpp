#include "Classes/net/Server.h"

#include "Classes/models/BagModel.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/net/HttpParsing.h"

Server* Server::s_instance = nullptr;

namespace {
std::string g_resVersion;
}

Server* Server::getInstance() {
    if (!s_instance) s_instance = new Server();
    return s_instance;
}

Server* Server::current() { return s_instance; }

void Server::deleteMe(lune::Object* sender) {
    if (s_instance == this) s_instance = nullptr;
    InstanceBasic::deleteMe(sender);
}

Server::~Server() {
    if (s_instance == this) s_instance = nullptr;
}

void Server::setResVersion(const std::string& version) { g_resVersion = version; }
const std::string& Server::resVersion() { return g_resVersion; }

void Server::post(const std::string& query, bool showLoading) { HttpParsing::getInstance()->send(query, showLoading, true); }

void Server::checkResVersion() { post("mod=Version&ctl=Check&act=static_info&version=" + g_resVersion, false); }
void Server::sendInfo(const std::string& query, bool showLoading) { post(query, showLoading); }
void Server::Jingli_restore() { post("ctl=Role&act=energy_request_hour", false); }
void Server::Energy_restore() { post("ctl=Role&act=tili_request_hour", false); }
void Server::friend_Show_Friend_List() { post("mod=Friend&ctl=Index&act=my_friends", true); }
void Server::friend_Agreed_Or_Refused_List() { post("mod=Friend&ctl=Index&act=other_requests", true); }
void Server::friend_UseID_Add(const std::string& id) { post("mod=Friend&ctl=Index&act=request&id=" + id, true); }
void Server::friend_Agreed(const std::string& id) { post("mod=Friend&ctl=Index&act=accept&id=" + id, true); }
void Server::friend_Refused(const std::string& id) { post("mod=Friend&ctl=Index&act=refuse&id=" + id, true); }
void Server::friend_Delete(const std::string& id) { post("mod=Friend&ctl=Index&act=remove&id=" + id, true); }

void Server::friendBoss_fightOver(const std::string& userId, int amount) {
    post("mod=friendBoss&ctl=index&act=over&user_id=" + userId + "&howmuch=" + std::to_string(amount), true);
}

void Server::Bag_useDaoju(const std::string& gridId, int amount) {
    post("mod=Item&ctl=Index&act=use_daoju&bag_num=daoju&grid_num=" + gridId + "&howmuch=" + std::to_string(amount),
         true);
}

void Server::hechengItem(const std::string& ruleId) { post("mod=Item&ctl=Index&act=hecheng&rule_id=" + ruleId, true); }

void Server::sell(const std::vector<std::string>& gridIds) {
    if (gridIds.empty()) return;
    BagModel* bag = PlayerControl::getInstance()->getBagModel();
    const std::string kind = (bag ? bag->getPickyType() : 0) == 0 ? "hufa" : "item";
    std::string joined;
    for (std::size_t i = 0; i < gridIds.size(); ++i) joined += (i ? "," : "") + gridIds[i];
    post("mod=Item&ctl=Index&act=sell&bag_num=" + kind + "&grid_num=" + joined, true);
}
