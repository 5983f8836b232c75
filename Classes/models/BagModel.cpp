/*
 * Keeps the player's items in one array per bag type, with the type as the index into bagLists.
 * For most lookups the part of an id before the underscore is turned into a type by PlayerControl,
 * and that type's list is then searched from the front. Currency amounts are the exception and are
 * read from the player model.
 */
#include "Classes/models/BagModel.h"

#include "Classes/app/GameConfig.h"
#include "Classes/models/ModelBase.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/models/PlayerModel.h"
#include "Classes/models/PropModel.h"
#include "Classes/models/RoleModel.h"
#include "Classes/models/TransformType.h"
#include "engine/core/Log.h"

BagModel* BagModel::create() { return lune::autoreleased(new BagModel()); }

BagModel::BagModel() : bagLists(new lune::Array()) {
    for (int i = 0; i < BAGTYPE_NUM; ++i) bagLists->add(lune::Array::create());
}

BagModel::~BagModel() {
    // Emptied first so the items are let go even if someone else still holds one of the inner
    // arrays.
    for (lune::Object* list : bagLists->items()) static_cast<lune::Array*>(list)->removeAll();
    lune::releaseAndClear(bagLists);
}

lune::Array* BagModel::listAt(int index) const {
    // The negative test comes before the cast, which would turn -1 into a huge index. Callers get
    // null and no log line.
    if (index < 0 || static_cast<std::size_t>(index) >= bagLists->count()) return nullptr;
    return static_cast<lune::Array*>(bagLists->objectAt(static_cast<std::size_t>(index)));
}

lune::Array* BagModel::getListByTag(int tag) const {
    if (bagLists->empty()) {
        lune::log(" list is empty!");
        return nullptr;
    }
    // This tag can return the outer array, whose elements are lists and not items. useTagAddItem
    // and findByID compare against bagLists for that reason.
    if (tag == BAGTYPE_NUM && BAGTYPE_NUM < listCount()) return bagLists;
    lune::Array* list = listAt(tag);
    if (!list) lune::log(" list is not index !!!!!!!!!!!!");
    return list;
}

int BagModel::getPoolCount(int tag) const {
    if (tag == BAGTYPE_NUM) return 0;
    lune::Array* list = getListByTag(tag);
    if (!list) return 0;
    if (list->empty()) lune::log(" num is empty !!!!!!!!!!!!");
    return static_cast<int>(list->count());
}

void BagModel::removeListByTag(int tag) {
    if (lune::Array* list = listAt(tag)) list->removeAll();
}

void BagModel::useTagAddItem(int tag, lune::Object* item) {
    if (!item) return;
    if (lune::Array* list = getListByTag(tag)) {
        // An item added to the outer array would later be treated as a list, for instance by the
        // cast in the destructor.
        if (list != bagLists) list->add(item);
    }
}

int BagModel::typeOfId(const std::string& id) {
    // "yingxiong_20001" is looked up as "yingxiong". Without an underscore find gives npos, and
    // substr then takes the whole id.
    return PlayerControl::getInstance()->getBagTypeByTypeStr(id.substr(0, id.find('_')));
}

// Returns the first match and skips entries that are not a ModelBase. The position is written only
// on a hit, so callers must check the result before using it.
ModelBase* BagModel::findByID(lune::Array* list, const std::string& id, std::size_t* at) const {
    if (!list || list == bagLists) return nullptr;
    for (std::size_t i = 0; i < list->count(); ++i) {
        auto* model = dynamic_cast<ModelBase*>(list->objectAt(i));
        if (model && model->getMyID() == id) {
            if (at) *at = i;
            return model;
        }
    }
    return nullptr;
}

RoleModel* BagModel::getHufaByID(const std::string& id) const {
    return dynamic_cast<RoleModel*>(findByID(listAt(0), id, nullptr));
}

void BagModel::deleteHufaByID(const std::string& id) {
    std::size_t at = 0;
    if (findByID(listAt(0), id, &at)) listAt(0)->removeAt(at);
}

PropModel* BagModel::getPropByID(const std::string& id) const {
    return dynamic_cast<PropModel*>(findByID(listAt(typeOfId(id)), id, nullptr));
}

void BagModel::deletePropByID(const std::string& id) {
    lune::Array* list = listAt(typeOfId(id));
    std::size_t at = 0;
    if (findByID(list, id, &at)) list->removeAt(at);
}

int BagModel::getDaojuCountByID(const std::string& id) const {
    // Reads the first entry with this id only; getProCountByKemuID is the one that adds up several
    // entries.
    const ModelBase* entry = findByID(listAt(typeOfId(id)), id, nullptr);
    return entry ? entry->getMyNums() : 0;
}

int BagModel::getProCountByKemuID(const std::string& kemuId) const {
    const int type = typeOfId(kemuId);
    if (type == kCurrencyType) {
        const PlayerModel* player = PlayerControl::getInstance()->getPlayer();
        return player ? player->getIntValueDic(kemuId) : 0;
    }
    // Summed in a wider type because stacks can exceed an int together: two of 2000000000 make
    // 4000000000, which SaturateToInt then converts for the return.
    long long sum = 0;
    if (lune::Array* list = listAt(type)) {
        for (lune::Object* obj : list->items()) {
            const auto* model = dynamic_cast<const ModelBase*>(obj);
            if (model && model->getMyKemuId() == kemuId) sum += model->getMyNums();
        }
    }
    return TransformType::SaturateToInt(sum);
}
