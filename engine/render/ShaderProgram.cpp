#include "engine/render/ShaderProgram.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace lune {

namespace {
// NaN fails both comparisons and passes through unchanged; toByte is where it becomes 0.
float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

float toUnit(uint32_t byte) { return float(byte & 0xffu) / 255.f; }

// A channel in [0, 1] to a byte, rounded half away from zero; NaN (a matrix with infinities) is 0.
uint32_t toByte(float v) {
    if (!(v >= 0)) return 0;
    // 0.5 gives 127.5 and so 128; the min keeps the result within one byte, so channels can be
    // packed by shifting.
    return uint32_t(std::lround(std::min(v, 1.f) * 255.f));
}
}  // namespace

ShaderProgram* ShaderProgram::createPositionTextureColor() {
    return autoreleased(new ShaderProgram(Kind::PositionTextureColor));
}

ShaderProgram* ShaderProgram::createPositionColor() { return autoreleased(new ShaderProgram(Kind::PositionColor)); }

ShaderProgram* ShaderProgram::createFragment(FragmentFunction fn, std::vector<float> params, SpanProgram span) {
    if (!fn) {
        log("ShaderProgram: a fragment program needs a function");
        return nullptr;
    }
    auto* p = new ShaderProgram(Kind::Fragment);
    p->fn_ = std::move(fn);
    p->params_ = std::move(params);
    p->span_ = span;
    return autoreleased(p);
}

// Drops the functions but keeps the parameters and the span buffer. A standard program needs only
// relinkStandard afterwards, a fragment program a full rebuild.
void ShaderProgram::lose() {
    linked_ = false;
    fn_ = nullptr;
    span_ = {};
    prepared_ = false;
}

void ShaderProgram::rebuild(FragmentFunction fn, std::vector<float> params, SpanProgram span) {
    if (kind_ != Kind::Fragment || !fn) {
        log("ShaderProgram: rebuild needs a fragment program and a function");
        return;
    }
    fn_ = std::move(fn);
    params_ = std::move(params);
    span_ = span;
    prepared_ = false;
    linked_ = true;
}

void ShaderProgram::relinkStandard() {
    if (kind_ != Kind::Fragment) linked_ = true;
}

void ShaderProgram::setParameter(std::size_t index, float value) {
    // Writing past the end grows the block with zeros: index 3 on two parameters leaves four, with
    // index 2 at 0.
    if (index >= params_.size()) params_.resize(index + 1, 0.0f);
    params_[index] = value;
    prepared_ = false;
}

ColorF ShaderProgram::shade(const ColorF& texel, const ColorF& color) const {
    // Standard programs and lost ones have no function; calling an empty std::function would
    // throw, so they shade to transparent black.
    if (!fn_) return ColorF(0, 0, 0, 0);
    ColorF c = fn_(texel, color, params_);
    return ColorF(clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a));
}

void ShaderProgram::shadePixels(const uint32_t* texels, uint32_t color, uint32_t* out, int n) const {
    // The vertex colour is the same for the whole span, so it is unpacked once; red sits in the
    // lowest byte and alpha in the highest.
    const ColorF v(toUnit(color), toUnit(color >> 8), toUnit(color >> 16), toUnit(color >> 24));
    for (int i = 0; i < n; ++i) {
        const uint32_t t = texels[i];
        const ColorF c = shade(ColorF(toUnit(t), toUnit(t >> 8), toUnit(t >> 16), toUnit(t >> 24)), v);
        out[i] = toByte(c.r) | (toByte(c.g) << 8) | (toByte(c.b) << 16) | (toByte(c.a) << 24);
    }
}

void ShaderProgram::shadeSpan(const uint32_t* texels, uint32_t color, uint32_t* out, int n) const {
    // After lose() both are empty, and shadePixels then fills the span with zeros.
    if (!span_ || !fn_) {
        shadePixels(texels, color, out, n);
        return;
    }
    // The buffer is allocated once, on the first span, and reused by later preparations.
    if (!spanState_) spanState_ = std::make_unique<SpanState>();
    if (!prepared_) {
        span_.prepare(params_, spanState_->bytes);
        prepared_ = true;
    }
    span_.run(spanState_->bytes, texels, color, out, n);
}

bool ShaderProgram::keepsOpaque(uint32_t color) const {
    if (!span_ || !fn_ || !span_.keepsOpaque) return false;
    if (!spanState_) spanState_ = std::make_unique<SpanState>();
    if (!prepared_) {
        span_.prepare(params_, spanState_->bytes);
        prepared_ = true;
    }
    return span_.keepsOpaque(spanState_->bytes, color);
}

ProgramCache& ProgramCache::instance() {
    static ProgramCache* cache = new ProgramCache();
    return *cache;
}

ProgramCache::ProgramCache() { addDefaults(); }

void ProgramCache::addDefaults() {
    addProgram(ShaderProgram::createPositionTextureColor(), kPositionTextureColor);
    addProgram(ShaderProgram::createPositionColor(), kPositionColor);
}

void ProgramCache::refreshStandard() {
    positionTextureColor_ = programForKey(kPositionTextureColor);
    positionColor_ = programForKey(kPositionColor);
}

ShaderProgram* ProgramCache::programForKey(const std::string& name) const {
    auto it = programs_.find(name);
    return it == programs_.end() ? nullptr : it->second;
}

void ProgramCache::addProgram(ShaderProgram* program, const std::string& name) {
    if (!LUNE_CHECK(program != nullptr, "ProgramCache: null program")) return;
    // Retained before the old entry is released, so adding the same object again under its own
    // name cannot destroy it.
    program->retain();
    auto it = programs_.find(name);
    if (it != programs_.end()) {
        it->second->release();
        it->second = program;
    } else {
        programs_.emplace(name, program);
    }
    refreshStandard();
}

void ProgramCache::removeProgram(const std::string& name) {
    auto it = programs_.find(name);
    if (it == programs_.end()) return;
    ShaderProgram* p = it->second;
    programs_.erase(it);
    // The borrowed pointers are refreshed before the release, so they never point at a destroyed
    // program.
    refreshStandard();
    p->release();
}

std::vector<std::string> ProgramCache::names() const {
    std::vector<std::string> out;
    for (const auto& kv : programs_) out.push_back(kv.first);
    return out;
}

void ProgramCache::loseContext() {
    // The programs stay in the map, so pointers to them remain valid and only their linked state
    // changes.
    ++losses_;
    for (auto& kv : programs_) kv.second->lose();
}

void ProgramCache::reloadDefaultPrograms() {
    for (auto& kv : programs_) kv.second->relinkStandard();
}

void ProgramCache::reset() {
    // The entries are moved aside so that the map and the borrowed pointers are already empty
    // while the old programs are released.
    auto old = std::move(programs_);
    programs_.clear();
    refreshStandard();
    for (auto& kv : old) kv.second->release();
    losses_ = 0;
    addDefaults();
}

}  // namespace lune
