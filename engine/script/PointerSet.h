// A set of pointers with open addressing (linear probing, backward-shift removal): membership tests
// cost a multiply and a few compares, with no division and no allocation after growth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lune::script {

class PointerSet {
public:
    PointerSet() : slots_(16, nullptr) {}

    bool contains(const void* p) const {
        if (!p) return false;
        for (std::size_t i = slot(p);; i = (i + 1) & mask()) {
            if (slots_[i] == p) return true;
            if (!slots_[i]) return false;
        }
    }

    void insert(const void* p) {
        if (!p || contains(p)) return;
        if ((size_ + 1) * 4 > slots_.size() * 3) grow();
        place(p);
        ++size_;
    }

    void erase(const void* p) {
        if (!p) return;
        std::size_t i = slot(p);
        while (slots_[i] != p) {
            if (!slots_[i]) return;
            i = (i + 1) & mask();
        }
        // Shift the following run back so that no probe sequence is broken.
        std::size_t hole = i;
        for (std::size_t j = (i + 1) & mask(); slots_[j]; j = (j + 1) & mask()) {
            const std::size_t home = slot(slots_[j]);
            const bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
            if (movable) {
                slots_[hole] = slots_[j];
                hole = j;
            }
        }
        slots_[hole] = nullptr;
        --size_;
    }

    std::size_t size() const { return size_; }
    void clear() {
        slots_.assign(16, nullptr);
        size_ = 0;
    }

private:
    std::size_t mask() const { return slots_.size() - 1; }
    std::size_t slot(const void* p) const {
        const uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> 32) & mask();
    }
    void place(const void* p) {
        std::size_t i = slot(p);
        while (slots_[i]) i = (i + 1) & mask();
        slots_[i] = p;
    }
    void grow() {
        std::vector<const void*> old;
        old.swap(slots_);
        slots_.assign(old.size() * 2, nullptr);
        for (const void* p : old) {
            if (p) place(p);
        }
    }

    std::vector<const void*> slots_;
    std::size_t size_ = 0;
};

}  // namespace lune::script
