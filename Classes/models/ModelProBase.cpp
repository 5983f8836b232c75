#include "Classes/models/ModelProBase.h"

#include <climits>
#include <cstring>

#include "Classes/models/EncryptUtil.h"
#include "Classes/models/TransformType.h"

ModelProBase* ModelProBase::create() { return lune::autoreleased(new ModelProBase()); }

ModelProBase::ModelProBase() = default;

ModelProBase::~ModelProBase() {
    drop(objValueDic_);
    drop(arrayValueDic_);
    drop(dicValueDic_);
}

// The view points into the map's own string, so it must be used or copied before that entry is
// changed or erased. A missing key and a stored empty text look the same to the caller.
std::string_view ModelProBase::lookup(const TextMap& map, std::string_view key) {
    const auto it = map.find(key);
    return it == map.end() ? std::string_view() : std::string_view(it->second);
}

// Searching by view first means that a std::string key is built just for a new entry.
void ModelProBase::store(TextMap& map, std::string_view key, std::string value) {
    const auto it = map.find(key);
    if (it != map.end()) {
        it->second = std::move(value);
    } else {
        map.emplace(std::string(key), std::move(value));
    }
}

// Takes the pointer by reference so that the member itself is filled in.
LuaDictionary* ModelProBase::ensure(LuaDictionary*& dic) {
    if (!dic) dic = new LuaDictionary();  // the store's own reference
    return dic;
}

void ModelProBase::drop(LuaDictionary*& dic) {
    if (!dic) return;
    // Emptied first, so anyone else still holding the dictionary no longer keeps our objects alive.
    dic->removeAllObjects();
    lune::releaseAndClear(dic);
}

void ModelProBase::setIntValueDic(std::string_view key, int value, bool replace) {
    if (!replace) value = TransformType::AddSaturated(value, getIntValueDic(key));
    forgetInts();
    store(intValueMap_, key, EncryptUtil::getEncryptStr(value));
}

int ModelProBase::getIntValueDic(std::string_view key) const {
    // Only keys that fit are remembered (an empty slot's size fits no key); the first byte rules
    // out most entries of the same length before the full comparison.
    if (key.size() <= sizeof(IntMemo::key)) {
        for (const IntMemo& m : intMemo_) {
            if (m.size != key.size()) continue;
            if (m.size == 0 || (m.key[0] == key[0] && std::memcmp(m.key, key.data(), m.size) == 0)) return m.value;
        }
    }
    const int value = EncryptUtil::getIntByString(lookup(intValueMap_, key));
    if (key.size() <= sizeof(IntMemo::key)) {
        IntMemo& m = intMemo_[intMemoNext_];
        intMemoNext_ = static_cast<unsigned char>((intMemoNext_ + 1) % kIntMemoSize);
        if (!key.empty()) std::memcpy(m.key, key.data(), key.size());
        m.size = static_cast<unsigned char>(key.size());
        m.value = value;
    }
    return value;
}

void ModelProBase::setStringValueDic(std::string_view key, const std::string& text) {
    store(stringValueMap_, key, EncryptUtil::getEncryptStr(text));
}

std::string ModelProBase::getStringValueDic(std::string_view key) const {
    return EncryptUtil::getStrByString(lookup(stringValueMap_, key));
}

void ModelProBase::setStringInfoDic(std::string_view key, const std::string& text) {
    store(stringInfoMap_, key, text);
}

std::string ModelProBase::getStringInfoDic(std::string_view key) const {
    return std::string(lookup(stringInfoMap_, key));
}

void ModelProBase::setObjValueDic(const std::string& key, lune::Object* obj) {
    // Even a removal makes the dictionary, so a non-null objValueDic() does not prove that
    // something is stored.
    LuaDictionary* dic = ensure(objValueDic_);
    if (obj) {
        dic->setObject(obj, key);
    } else {
        dic->removeObjectForKey(key);
    }
}

lune::Object* ModelProBase::getObjValueDic(const std::string& key) const {
    return objValueDic_ ? objValueDic_->objectForKey(key) : nullptr;
}

void ModelProBase::setArrayValueDic(const std::string& key, LuaArray* array) {
    // The dictionary refuses none with its own log line.
    ensure(arrayValueDic_)->setObject(array, key);
}

LuaArray* ModelProBase::getArrayValueDic(const std::string& key) const {
    // An object of another type under the key reads as null, just like a missing one.
    return arrayValueDic_ ? dynamic_cast<LuaArray*>(arrayValueDic_->objectForKey(key)) : nullptr;
}

void ModelProBase::setDicValueDic(const std::string& key, LuaDictionary* dic) {
    ensure(dicValueDic_)->setObject(dic, key);
}

LuaDictionary* ModelProBase::getDicValueDic(const std::string& key) const {
    return dicValueDic_ ? dynamic_cast<LuaDictionary*>(dicValueDic_->objectForKey(key)) : nullptr;
}
