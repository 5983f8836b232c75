// The keyed property store every model is built on. Integers and some texts are held only as encoded
// value text (see EncryptUtil) and decoded on each read; plain texts and owned objects sit beside them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaDictionary.h"
#include "engine/core/Object.h"

class ModelProBase : public lune::Object {
public:
    // Keys hashed as their bytes, transparent so a string_view (or a literal) finds without making
    // a temporary key. Battles read a bead's values every frame; a hash lookup costs one hash and
    // one comparison where the ordered tree compared the key at each of its levels. Nothing reads
    // these stores in key order.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    struct TextEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return a == b; }
    };
    using TextMap = std::unordered_map<std::string, std::string, TextHash, TextEqual>;

    static ModelProBase* create();
    ModelProBase();
    ~ModelProBase() override;

    // replace true stores the value; false adds it to the current one (0 when missing).
    void setIntValueDic(std::string_view key, int value, bool replace);
    // A missing key reads as 0.
    int getIntValueDic(std::string_view key) const;

    void setStringValueDic(std::string_view key, const std::string& text);
    std::string getStringValueDic(std::string_view key) const;

    void setStringInfoDic(std::string_view key, const std::string& text);
    std::string getStringInfoDic(std::string_view key) const;

    // With an object: store it (a previous one is released). With none: remove the key.
    void setObjValueDic(const std::string& key, lune::Object* obj);
    lune::Object* getObjValueDic(const std::string& key) const;
    void setArrayValueDic(const std::string& key, LuaArray* array);
    LuaArray* getArrayValueDic(const std::string& key) const;
    void setDicValueDic(const std::string& key, LuaDictionary* dic);
    LuaDictionary* getDicValueDic(const std::string& key) const;

    // The raw maps (encoded texts as stored), for copying a model's data into another.
    const TextMap& intValueMap() const { return intValueMap_; }
    // For writing: the integers remembered as read are forgotten.
    TextMap& intValueMap() {
        forgetInts();
        return intValueMap_;
    }
    const TextMap& stringValueMap() const { return stringValueMap_; }
    TextMap& stringValueMap() { return stringValueMap_; }
    const TextMap& stringInfoMap() const { return stringInfoMap_; }
    TextMap& stringInfoMap() { return stringInfoMap_; }

    // The lazily made dictionaries; none until the first value of their kind is stored.
    LuaDictionary* objValueDic() const { return objValueDic_; }
    LuaDictionary* arrayValueDic() const { return arrayValueDic_; }
    LuaDictionary* dicValueDic() const { return dicValueDic_; }

protected:
    // The stored text under key, or the empty text; never inserts.
    static std::string_view lookup(const TextMap& map, std::string_view key);
    static void store(TextMap& map, std::string_view key, std::string value);

private:
    static LuaDictionary* ensure(LuaDictionary*& dic);
    void forgetInts() const {
        for (IntMemo& m : intMemo_) m.size = kNoKey;
    }

    // The last integers read, by the key's bytes, as decoded: a battle reads a bead's same few
    // values (its colour, kind, size, camp, ...) every frame. Every store of an integer forgets them all.
    static constexpr unsigned char kNoKey = 0xff;
    struct IntMemo {
        char key[23];
        unsigned char size = kNoKey;
        int value = 0;
    };
    static constexpr int kIntMemoSize = 8;
    mutable IntMemo intMemo_[kIntMemoSize];
    mutable unsigned char intMemoNext_ = 0;
    static void drop(LuaDictionary*& dic);

    TextMap intValueMap_;
    TextMap stringValueMap_;
    TextMap stringInfoMap_;
    LuaDictionary* objValueDic_ = nullptr;
    LuaDictionary* arrayValueDic_ = nullptr;
    LuaDictionary* dicValueDic_ = nullptr;
};
