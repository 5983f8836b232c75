// The player's bag: one list per bag type (heroes in list 0; an item in the list its id's type
// names, see PlayerControl::getBagTypeByTypeStr). The lists are engine arrays holding one reference
// per entry.
#pragma once

#include <string>

#include "engine/core/Array.h"

class ModelBase;
class PropModel;
class RoleModel;

class BagModel : public lune::Object {
public:
    // Bag type of currencies, which the player holds under the kemu id itself.
    static constexpr int kCurrencyType = 8;

    static BagModel* create();
    // BAGTYPE_NUM empty lists, as many as that setting says now.
    BagModel();
    ~BagModel() override;

    // The list of that index. With no lists logs " list is empty!", for an index outside them
    // " list is not index !!!!!!!!!!!!"; none either way. While BAGTYPE_NUM is below the number of
    // lists, the tag BAGTYPE_NUM gives the array of all lists.
    lune::Array* getListByTag(int tag) const;
    // Entries in that list (0 for the tag BAGTYPE_NUM); logs " num is empty !!!!!!!!!!!!" at 0.
    int getPoolCount(int tag) const;
    void removeListByTag(int tag);
    void useTagAddItem(int tag, lune::Object* item);

    RoleModel* getHufaByID(const std::string& id) const;
    void deleteHufaByID(const std::string& id);
    PropModel* getPropByID(const std::string& id) const;
    void deletePropByID(const std::string& id);
    // "myNums" of the entry with that id, 0 when there is none.
    int getDaojuCountByID(const std::string& id) const;
    // How many of that kind the player owns: for currencies the player's number under the kemu id,
    // else the sum of "myNums" over the entries of that kemu id.
    int getProCountByKemuID(const std::string& kemuId) const;

    int getPickyType() const { return pickyType; }
    void setPickyType(int value) { pickyType = value; }
    int getEntranceTag() const { return entranceTag; }
    void setEntranceTag(int value) { entranceTag = value; }

    int listCount() const { return static_cast<int>(bagLists->count()); }

    // The bag type of an id or kemu id: its part before the first "_".
    static int typeOfId(const std::string& id);

protected:
    lune::Array* bagLists;
    int pickyType = -1;
    int entranceTag = -1;

private:
    // The list of an index without logging; none outside.
    lune::Array* listAt(int index) const;
    // The first entry with that "myID" and its position, or none.
    ModelBase* findByID(lune::Array* list, const std::string& id, std::size_t* at) const;
};
