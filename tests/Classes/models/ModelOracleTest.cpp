// The fast read paths of the encoded store and of the pro numbers (empty-table shortcuts, keys read
// only when a table can use them, the eight-symbol decoder, the quick "%f" reader) checked against
// a plain transcription of the rules: printf/scanf texts, a bit-accumulator decoder, maps whose
// reads insert empty entries, and the formulas step by step in single precision.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Classes/models/BuffModel.h"
#include "Classes/models/EncryptUtil.h"
#include "Classes/models/ModelBase.h"

namespace {

// Passed both to the encoder and to the plain decoder. The mode picks the alphabet, so the two
// must agree or no number reads back.
constexpr int kPrivate = 25;

// Bit accumulator over every byte; a byte of 0x80 or above hands back the input up to its first NUL.
std::string plainDecode(const std::string& in, int mode) {
    // A separate pass before any decoding, so that even a high byte at the very end discards the
    // whole decoding and hands back the input.
    for (unsigned char c : in) {
        if (c >= 0x80) return std::string(in.c_str());
    }
    const char* alphabet = EncryptUtil::alphabet(mode);
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (unsigned char c : in) {
        // NUL needs its own test because strchr would find the alphabet's terminator and give 32
        // instead of 0. A byte outside the alphabet counts as 0 but still takes up five bits.
        const char* at = c ? std::strchr(alphabet, c) : nullptr;
        acc = (acc << 5) + (at ? static_cast<unsigned>(at - alphabet) : 0u);
        bits += 5;
        // Symbols of value 8 and 5 make acc 8 * 32 + 5 = 261 with 10 bits: 261 >> 2 gives the byte
        // 65, and the mask keeps the remaining 1 for the next symbol. Fewer than eight bits left
        // at the end are dropped.
        while (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>(acc >> bits));
            acc &= (1u << bits) - 1u;
        }
    }
    return out;
}

std::string encodeInt(int v) {
    // The longest int text, -2147483648, takes 12 bytes with its NUL.
    char text[16];
    std::snprintf(text, sizeof text, "%d", v);
    return base32_encode(text, kPrivate);
}

std::string encodeReal(float v) {
    // The largest float prints 39 digits before the point, so 64 bytes are enough. "%f" keeps six
    // decimals, and that rounding is part of what later reads see.
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(v));
    return base32_encode(text, kPrivate);
}

// An absent entry, a text without a number and the stored value 1588007116 all come out as 0, so a
// caller cannot tell them apart.
int readInt(const std::string& encoded) {
    if (encoded.empty()) return 0;
    int v = 0;
    if (std::sscanf(plainDecode(encoded, kPrivate).c_str(), "%d", &v) != 1) v = 0;
    return v == 1588007116 ? 0 : v;
}

// Stays in double because the decoder test compares the unrounded result; the pro number formulas
// narrow it to float themselves.
double readReal(const std::string& encoded) {
    if (encoded.empty()) return 0.0;
    double v = 0.0;
    if (std::sscanf(plainDecode(encoded, kPrivate).c_str(), "%lf", &v) != 1) v = 0.0;
    return v;
}

using Table = std::map<std::string, std::string>;

// The three global tables, as maps whose reads insert.
struct Globals {
    // A read through operator[] leaves an empty text behind. P takes empty as 100 and V takes it
    // as 0, so an inserted entry never changes a result.
    Table percent, value;

    static std::string key(int t, int c, int j, int a, int camp, int p) {
        char text[80];
        std::snprintf(text, sizeof text, "%d_%d_%d_%d_%d_%d", t, c, j, a, camp, p);
        return text;
    }
    float P(int t, int c, int j, int a, int camp, int p) {
        const std::string& e = percent[key(t, c, j, a, camp, p)];
        return e.empty() ? 100.0f : static_cast<float>(readReal(e));
    }
    int V(int t, int c, int j, int a, int camp, int p) { return readInt(value[key(t, c, j, a, camp, p)]); }
    // A 0 job, colour or area adds nothing beyond the type-wide entry.
    float combinedPercent(int t, int c, int j, int a, int camp, int p) {
        // Four entries summed; a 0 part names the type-wide entry again and adds it again.
        float sum = 100.0f + (P(t, 0, 0, 0, camp, p) - 100.0f);
        sum += P(t, 0, j, 0, camp, p) - 100.0f;
        sum += P(t, c, 0, 0, camp, p) - 100.0f;
        sum += P(t, 0, 0, a, camp, p) - 100.0f;
        return sum;
    }
    int combinedValue(int t, int c, int j, int a, int camp, int p) {
        return V(t, 0, 0, 0, camp, p) + V(t, 0, j, 0, camp, p) + V(t, c, 0, 0, camp, p) + V(t, 0, 0, a, camp, p);
    }
};

// A model written straight from the rules.
struct PlainModel {
    // Held by reference, so global writes made after construction show up in the next read; the
    // Globals must outlive the model.
    Globals& g;
    // The part tables are keyed by plain text such as "oracle_ring_2", while base, value and
    // percent are keyed by the encoded index.
    Table ints, base, addValue, addPercent, value, percent;
    std::string health;

    explicit PlainModel(Globals& globals) : g(globals) {
        ints["myNums"] = encodeInt(0);
        ints["level"] = encodeInt(1);
        base[encodeInt(30)] = encodeInt(100);
        base[encodeInt(31)] = encodeInt(100);
    }
    // A selector that was never written reads as 0, which for the extra jobs differs from -1: 0
    // still takes part in the sums.
    int key(const char* k) { return readInt(ints[k]); }
    static std::string partKey(const std::string& part, int k) { return part + "_" + std::to_string(k); }

    int proNumValue(int k) {
        int v = readInt(value[encodeInt(k)]);
        const int t = key("beadType"), c = key("proColor"), j = key("zhiye"), a = key("areaID"), camp = key("camp");
        v += g.combinedValue(t, c, j, a, camp, k);
        for (const char* extra : {"addZhiye_1", "addZhiye_2", "addZhiye_3"}) {
            const int e = key(extra);
            // A negative extra job is skipped, but job 0 reads the type-wide entry once more. With
            // a type-wide value of 5 and no extra job set, the model gets 5 + 3 * 5 = 20.
            if (e >= 0) v += g.V(t, 0, e, 0, camp, k);
        }
        return v;
    }
    float proNum(int k) {
        const std::string& stored = percent[encodeInt(k)];
        float p = stored.empty() ? 100.0f : static_cast<float>(readReal(stored));
        const int t = key("beadType"), c = key("proColor"), j = key("zhiye"), a = key("areaID"), camp = key("camp");
        // The neutral 100 is taken out so that it counts once: an own percent of 102.5 and a
        // combined 115 give 117.5.
        p = p + (g.combinedPercent(t, c, j, a, camp, k) - 100.0f);
        for (const char* extra : {"addZhiye_1", "addZhiye_2", "addZhiye_3"}) {
            const int e = key(extra);
            if (e >= 0) p += g.P(t, 0, e, 0, camp, k) - 100.0f;
        }
        return p;
    }
    // Worked through with base 100, part percent 10, part value 5, P 120 and V 7: 100 + 10 = 110,
    // plus 5 is 115, times 120 / 100 is 138, plus 7 is 145.
    int effective(int k) {
        const int b = readInt(base[encodeInt(k)]);
        int sumV = 0;
        float sumP = 0.0f;
        // Walks the list just as ModelBase returns it, so a part counts as often as it is listed
        // there and an unlisted part adds nothing. Here an absent percent is 0, not 100, because
        // part percents are additions to the base.
        for (const std::string& part : ModelBase::proPartList()) {
            sumV += readInt(addValue[partKey(part, k)]);
            sumP += static_cast<float>(readReal(addPercent[partKey(part, k)]));
        }
        const float P = proNum(k);
        const int V = proNumValue(k);
        float t = static_cast<float>(b) + (static_cast<float>(b) * sumP) / 100.0f;
        // The fraction is cut before the global percent is applied; cutting only at the end could
        // give a different whole number.
        t = static_cast<float>(static_cast<int>(t + static_cast<float>(sumV)));
        return static_cast<int>(t * P / 100.0f + static_cast<float>(V));
    }
};

struct ModelOracleTest : ::testing::Test {
    // The tables are static and shared with other tests in the process, so they are emptied both
    // before and after each test.
    ModelOracleTest() { BuffModel::resetGlobalTables(); }
    ~ModelOracleTest() override { BuffModel::resetGlobalTables(); }
};

}  // namespace

// Random sequences of every kind of write, with the effective values, percents, bonuses, health
// and global reads compared after each write.
TEST_F(ModelOracleTest, ProNumbersFollowThePlainRules) {
    // Parts of our own; one listed twice. Parts other tests added have no entries here and add 0.
    const std::vector<std::string> parts = {"oracle_weapon", "oracle_ring", "oracle_unlisted"};
    ModelBase::addProPart(parts[0]);
    ModelBase::addProPart(parts[1]);
    ModelBase::addProPart(parts[0]);

    // The fixed seed repeats the same sequence from run to run, so the round and step in a failure
    // message can be reached again.
    std::mt19937 rng(2202);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const char* selectorKeys[] = {"beadType", "proColor", "zhiye", "areaID", "camp", "addZhiye_1", "addZhiye_2", "addZhiye_3"};
    // The table key a global write goes to: the type in general, or one colour, job or area, as
    // buffs write them; now and then a mixed key that no bead reads.
    auto globalKey = [&](int (&key)[5]) {
        key[0] = pick(0, 1);
        key[1] = key[2] = key[3] = 0;
        const int group = pick(0, 4);
        if (group == 4) {
            for (int i = 1; i <= 3; ++i) key[i] = pick(0, 3);
        } else if (group > 0) {
            // The group number is also the position in the key: 1 sets the colour, 2 the job and 3
            // the area.
            key[group] = pick(1, 3);
        }
        key[4] = pick(1, 2);
    };

    for (int round = 0; round < 40; ++round) {
        // The real tables outlive a round while the plain ones start empty; without the reset the
        // two sides would disagree from the second round on.
        BuffModel::resetGlobalTables();
        Globals g;
        PlainModel plain(g);
        ModelBase* model = new ModelBase();
        // A bead the tables can reach; an extra job is left out (reads as job 0) now and then.
        const int start[] = {pick(0, 1), pick(1, 3), pick(1, 3), pick(1, 3), pick(1, 2), pick(-1, 3), pick(-1, 3), pick(-1, 3)};
        for (int i = 0; i < 8; ++i) {
            if (i >= 5 && pick(0, 2) == 0) continue;
            model->setIntValueDic(selectorKeys[i], start[i], true);
            plain.ints[selectorKeys[i]] = encodeInt(start[i]);
        }
        for (int step = 0; step < 30; ++step) {
            const int k = pick(1, 4);
            const bool replace = pick(0, 1) == 1;
            const int kind = pick(0, 9);
            switch (kind) {
                case 0: {
                    const char* key = selectorKeys[pick(0, 7)];
                    const int v = pick(-1, 3);  // 0 and -1 also for type and camp: beads no table reaches
                    model->setIntValueDic(key, v, true);
                    plain.ints[key] = encodeInt(v);
                    break;
                }
                case 1: {
                    const int v = pick(-50, 300);
                    // Adding starts from the effective value, not the stored base: with base 100
                    // and effective value 145, adding 10 stores 155. It has to be read before the
                    // base entry is overwritten.
                    const int start = replace ? 0 : plain.effective(k);
                    model->setBaseProNumValue(k, v, replace);
                    plain.base[encodeInt(k)] = encodeInt(v + start);
                    break;
                }
                case 2: {
                    const int v = pick(-20, 20);
                    // Unlike the base, this adds to the stored number alone; global bonuses are
                    // not folded into it.
                    const int start = replace ? 0 : readInt(plain.value[encodeInt(k)]);
                    model->setProNumValue(k, v, replace);
                    plain.value[encodeInt(k)] = encodeInt(v + start);
                    break;
                }
                case 3: {
                    float v = static_cast<float>(pick(-40, 40)) * 0.25f;
                    model->setProNum(k, v, replace);
                    // Adding to an absent percent starts from 100, so -2.5 stores 97.5. Steps of a
                    // quarter survive both float and "%f" exactly.
                    if (!replace) {
                        const std::string& stored = plain.percent[encodeInt(k)];
                        v += stored.empty() ? 100.0f : static_cast<float>(readReal(stored));
                    }
                    plain.percent[encodeInt(k)] = encodeReal(v);
                    break;
                }
                case 4: {
                    const std::string& part = parts[pick(0, 2)];
                    const int v = pick(-10, 10);
                    const std::string key = PlainModel::partKey(part, k);
                    const int start = replace ? 0 : readInt(plain.addValue[key]);
                    model->setAddProNumValue(part, k, v, replace);
                    plain.addValue[key] = encodeInt(v + start);
                    break;
                }
                case 5: {
                    const std::string& part = parts[pick(0, 2)];
                    float v = static_cast<float>(pick(-40, 40)) * 0.25f;
                    const std::string key = PlainModel::partKey(part, k);
                    model->setAddProNum(part, k, v, replace);
                    // The old part percent loses its fraction before the addition: 2.75 stored and
                    // 1.5 added give 3.5, not 4.25.
                    if (!replace) v += std::trunc(static_cast<float>(readReal(plain.addPercent[key])));
                    plain.addPercent[key] = encodeReal(v);
                    break;
                }
                case 6: {
                    float v = static_cast<float>(pick(-40, 40)) * 0.5f + 100.0f;
                    int key[5];
                    globalKey(key);
                    const int t = key[0], c = key[1], j = key[2], a = key[3], camp = key[4];
                    BuffModel::setGlobalProNum(t, c, j, a, camp, k, v, replace);
                    // An absent entry counts as 100 here as well, so adding 110 to nothing stores
                    // 210.
                    if (!replace) v += g.P(t, c, j, a, camp, k);
                    g.percent[Globals::key(t, c, j, a, camp, k)] = encodeReal(v);
                    break;
                }
                case 7: {
                    const int v = pick(-10, 10);
                    int key[5];
                    globalKey(key);
                    const int t = key[0], c = key[1], j = key[2], a = key[3], camp = key[4];
                    const int start = replace ? 0 : g.V(t, c, j, a, camp, k);
                    BuffModel::setGlobalProNumValue(t, c, j, a, camp, k, v, replace);
                    g.value[Globals::key(t, c, j, a, camp, k)] = encodeInt(v + start);
                    break;
                }
                case 8: {
                    const int v = pick(-100, 400);
                    // Only adding stops at 0: health 40 with -100 added gives 0, while replacing
                    // with -100 keeps -100. The cap at the effective value of index 3 then applies
                    // to both.
                    int h = replace ? v : std::max(0, readInt(plain.health) + v);
                    h = std::min(h, plain.effective(3));
                    model->setHealth(v, replace);
                    plain.health = encodeInt(h);
                    break;
                }
                default: {
                    const int v = pick(-50, 300);
                    const int start = replace ? 0 : plain.effective(3);
                    model->setMaxHealth(v, replace);
                    plain.base[encodeInt(3)] = encodeInt(v + start);
                    // Runs after the new base is stored, so it sees the new maximum. Health is
                    // only lowered to it, never raised, and other writes that lower the maximum
                    // leave health alone.
                    if (readInt(plain.health) > plain.effective(3)) plain.health = encodeInt(plain.effective(3));
                    break;
                }
            }
            const std::string where = "round " + std::to_string(round) + " step " + std::to_string(step) +
                                      " after write kind " + std::to_string(kind);
            // One write can reach several indices, as a changed selector does, so all four are
            // compared and not just k. The asserts stop at the first difference, since later steps
            // build on the stored state.
            for (int q = 1; q <= 4; ++q) {
                ASSERT_EQ(model->getBaseProNumValue(q), plain.effective(q)) << where << " index " << q;
                ASSERT_EQ(model->getProNum(q), plain.proNum(q)) << where << " index " << q;
                ASSERT_EQ(model->getProNumValue(q), plain.proNumValue(q)) << where << " index " << q;
            }
            ASSERT_EQ(model->getHealth(), readInt(plain.health)) << where;
            // Colour 0 covers the case where the colour entry is left out of the sum.
            for (int c = 0; c <= 3; ++c) {
                ASSERT_EQ(BuffModel::getGlobalProNum(1, c, 2, 3, 1, k), g.combinedPercent(1, c, 2, 3, 1, k)) << where;
                ASSERT_EQ(BuffModel::getGlobalProNumValue(0, c, 3, 1, 2, k), g.combinedValue(0, c, 3, 1, 2, k)) << where;
            }
        }
        model->release();
    }
}

// Texts of every length mixing symbols, NUL, other plain bytes and now and then a high byte: the
// decoder and the three encoded reads give what the accumulator and scanf give.
TEST(EncodedReadOracle, DecodingAndReadsFollowThePlainRules) {
    std::mt19937 rng(4649);
    for (int mode : {kBase32ModeRfc, kBase32ModePrivate}) {
        const char* alphabet = EncryptUtil::alphabet(mode);
        for (int i = 0; i < 20000; ++i) {
            // Lengths run from 0 to 40, so the texts end at every possible number of leftover
            // symbols in a group of eight.
            std::string text(rng() % 41, '\0');
            for (char& c : text) {
                const unsigned r = rng() % 100;
                c = r < 80 ? alphabet[rng() % 32] : r < 90 ? '\0' : r < 99 ? static_cast<char>(rng() % 128)
                                                                         : static_cast<char>(0x80 + rng() % 128);
            }
            const std::string plain = plainDecode(text, mode);
            ASSERT_EQ(base32_decode(text, mode), plain) << "mode " << mode << " case " << i;
            // The encoded reads use the private alphabet, so the other mode is compared at the
            // decoder only.
            if (mode != kBase32ModePrivate || text.empty()) continue;
            long long wide = 0;
            // Read wide first because "%d" has no defined result for a number beyond int; such
            // texts, and those without a number, are left out of the integer comparison.
            if (std::sscanf(plain.c_str(), "%lld", &wide) == 1 && wide >= INT32_MIN && wide <= INT32_MAX) {
                ASSERT_EQ(EncryptUtil::getIntByString(text), readInt(text)) << "case " << i;
            }
            const double real = EncryptUtil::getFloatByString(text);
            const double expected = readReal(text);
            // Decoded text may happen to spell a NaN, which is not equal even to itself.
            ASSERT_TRUE(real == expected || (std::isnan(real) && std::isnan(expected))) << "case " << i;
            // The decoder keeps bytes after a NUL, while the string read ends at the first one.
            ASSERT_EQ(EncryptUtil::getStrByString(text), std::string(plain.c_str())) << "case " << i;
        }
    }
    // Encoded numbers themselves, including the sentinel's neighbours.
    for (int v : {0, 7, -7, 1588007115, 1588007116, 1588007117, INT32_MAX, INT32_MIN}) {
        EXPECT_EQ(EncryptUtil::getIntByString(EncryptUtil::getEncryptStr(v)), readInt(encodeInt(v))) << v;
    }
    // The expected value goes through the text as well: a third comes back as 0.333333 and would
    // not equal the original float.
    for (float v : {0.0f, -0.0f, 2.5f, -1.0f / 3.0f, 1e20f, 123456.789f}) {
        EXPECT_EQ(EncryptUtil::getFloatByString(EncryptUtil::getEncryptStr(v)), readReal(encodeReal(v))) << v;
    }
}
