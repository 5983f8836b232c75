#include "engine/render/ShaderProgram.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace lune {

namespace {
float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
}  // namespace

ShaderProgram* ShaderProgram::createPositionTextureColor() {
    return autoreleased(new ShaderProgram(Kind::PositionTextureColor));
}

ShaderProgram* ShaderProgram::createPositionColor() { return autoreleased(new ShaderProgram(Kind::PositionColor)); }

ShaderProgram* ShaderProgram::createFragment(FragmentFunction fn, std::vector<float> params) {
    if (!fn) {
        log("ShaderProgram: a fragment program needs a function");
        return nullptr;
    }
    auto* p = new ShaderProgram(Kind::Fragment);
    p->fn_ = std::move(fn);
    p->params_ = std::move(params);
    return autoreleased(p);
}

void ShaderProgram::lose() {
    linked_ = false;
    fn_ = nullptr;
}

void ShaderProgram::rebuild(FragmentFunction fn, std::vector<float> params) {
    if (kind_ != Kind::Fragment || !fn) {
        log("ShaderProgram: rebuild needs a fragment program and a function");
        return;
    }
    fn_ = std::move(fn);
    params_ = std::move(params);
    linked_ = true;
}

void ShaderProgram::relinkStandard() {
    if (kind_ != Kind::Fragment) linked_ = true;
}

void ShaderProgram::setParameter(std::size_t index, float value) {
    if (index >= params_.size()) params_.resize(index + 1, 0.0f);
    params_[index] = value;
}

ColorF ShaderProgram::shade(const ColorF& texel, const ColorF& color) const {
    if (!fn_) return ColorF(0, 0, 0, 0);
    ColorF c = fn_(texel, color, params_);
    return ColorF(clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a));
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

ShaderProgram* ProgramCache::programForKey(const std::string& name) const {
    auto it = programs_.find(name);
    return it == programs_.end() ? nullptr : it->second;
}

void ProgramCache::addProgram(ShaderProgram* program, const std::string& name) {
    if (!LUNE_CHECK(program != nullptr, "ProgramCache: null program")) return;
    program->retain();
    auto it = programs_.find(name);
    if (it != programs_.end()) {
        it->second->release();
        it->second = program;
    } else {
        programs_.emplace(name, program);
    }
}

void ProgramCache::removeProgram(const std::string& name) {
    auto it = programs_.find(name);
    if (it == programs_.end()) return;
    ShaderProgram* p = it->second;
    programs_.erase(it);
    p->release();
}

std::vector<std::string> ProgramCache::names() const {
    std::vector<std::string> out;
    for (const auto& kv : programs_) out.push_back(kv.first);
    return out;
}

void ProgramCache::loseContext() {
    ++losses_;
    for (auto& kv : programs_) kv.second->lose();
}

void ProgramCache::reloadDefaultPrograms() {
    for (auto& kv : programs_) kv.second->relinkStandard();
}

void ProgramCache::reset() {
    auto old = std::move(programs_);
    programs_.clear();
    for (auto& kv : old) kv.second->release();
    losses_ = 0;
    addDefaults();
}

}  // namespace lune
