// The keyed property store every model is built on. Integers and some texts are held only as encoded
// value text (see EncryptUtil) and decoded on each read; plain texts and owned objects sit beside them.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaDictionary.h"
#include "engine/core/Object.h"

class ModelProBase : public lune::Object {
public:
    // Byte-wise order, the same as std::less<std::string>, but inline: the keys are short and
    // usually differ early, where a library compare call costs more than the comparison. Transparent,
    // so a string_view finds without making a temporary key.
    struct TextLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const {
            const std::size_t n = a.size() < b.size() ? a.size() : b.size();
            for (std::size_t i = 0; i < n; ++i) {
                if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
            }
            return a.size() < b.size();
        }
    };
    using TextMap = std::map<std::string, std::string, TextLess>;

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
    TextMap& intValueMap() { return intValueMap_; }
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
    static void drop(LuaDictionary*& dic);

    TextMap intValueMap_;
    TextMap stringValueMap_;
    TextMap stringInfoMap_;
    LuaDictionary* objValueDic_ = nullptr;
    LuaDictionary* arrayValueDic_ = nullptr;
    LuaDictionary* dicValueDic_ = nullptr;
};
