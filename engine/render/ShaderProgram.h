// Shader programs of the software renderer. The standard position-texture-colour program (texel
// times vertex colour) and the plain position-colour program are drawn by the renderer's integer
// paths; any other program is a CPU fragment function with a parameter block, called per pixel,
// optionally with a span form that shades a whole row at once and gives the same bytes.
//
// Colours reaching a fragment function are premultiplied and in [0, 1]: `texel` is the texture
// sample, `color` the vertex colour (node colour and opacity, premultiplied). The result is taken
// as a premultiplied source colour, clamped to [0, 1], and then blended.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Object.h"

namespace lune {

using FragmentFunction = std::function<ColorF(const ColorF& texel, const ColorF& color, const std::vector<float>& params)>;

// The span form of a fragment program. `prepare` turns the parameters into `state` (at most
// kSpanStateBytes, 32-byte aligned) once, and again whenever they change; `run` shades n
// premultiplied texels under one premultiplied vertex colour into out (out may be texels). Its bytes
// are those of the per-pixel function (clamped and rounded as shadePixels does) or, for a form that
// computes in fixed point, within one step of them in every channel.
constexpr std::size_t kSpanStateBytes = 20 * 1024;
using SpanPrepare = void (*)(const std::vector<float>& params, void* state);
using SpanRun = void (*)(const void* state, const uint32_t* texels, uint32_t color, uint32_t* out, int n);
// Optional: true when opaque texels under this vertex colour come out opaque (the renderer then
// shades them straight into the target, with no blending pass).
using SpanKeepsOpaque = bool (*)(const void* state, uint32_t color);
struct SpanProgram {
    SpanPrepare prepare = nullptr;
    SpanRun run = nullptr;
    SpanKeepsOpaque keepsOpaque = nullptr;
    explicit operator bool() const { return prepare && run; }
};

class ShaderProgram : public Object {
public:
    enum class Kind { PositionTextureColor, PositionColor, Fragment };

    static ShaderProgram* createPositionTextureColor();
    static ShaderProgram* createPositionColor();
    static ShaderProgram* createFragment(FragmentFunction fn, std::vector<float> params = {}, SpanProgram span = {});

    Kind kind() const { return kind_; }
    bool isStandard() const { return kind_ != Kind::Fragment; }

    // False after the graphics context was lost, until the program is built again. Drawing with a
    // program that is not linked draws nothing.
    bool isLinked() const { return linked_; }
    void lose();
    // Builds the program again in place (the same object stays in the cache and on the nodes).
    void rebuild(FragmentFunction fn, std::vector<float> params, SpanProgram span = {});
    void relinkStandard();

    const std::vector<float>& parameters() const { return params_; }
    void setParameters(std::vector<float> params) {
        params_ = std::move(params);
        prepared_ = false;
    }
    void setParameter(std::size_t index, float value);

    // Runs the fragment function (fragment programs only); the result is clamped.
    ColorF shade(const ColorF& texel, const ColorF& color) const;
    // Shades n texels under one vertex colour (both premultiplied bytes) into out, pixel by pixel
    // through the fragment function: the reference the span form must match.
    void shadePixels(const uint32_t* texels, uint32_t color, uint32_t* out, int n) const;
    // The same through the span form when the program has one (else shadePixels).
    void shadeSpan(const uint32_t* texels, uint32_t color, uint32_t* out, int n) const;
    bool hasSpanForm() const { return bool(span_); }
    // Whether opaque texels under `color` are shaded opaque by the span form (false when unknown).
    bool keepsOpaque(uint32_t color) const;

private:
    explicit ShaderProgram(Kind k) : kind_(k) {}
    Kind kind_;
    bool linked_ = true;
    FragmentFunction fn_;
    std::vector<float> params_;
    SpanProgram span_;
    struct alignas(32) SpanState {
        unsigned char bytes[kSpanStateBytes];
    };
    // Prepared lazily on the first span after the parameters changed (drawing is single-threaded).
    mutable std::unique_ptr<SpanState> spanState_;
    mutable bool prepared_ = false;
};

// Programs by name (process singleton). Holds a reference to every program added.
class ProgramCache {
public:
    static constexpr const char* kPositionTextureColor = "lune.position_texture_color";
    static constexpr const char* kPositionColor = "lune.position_color";

    static ProgramCache& instance();

    ShaderProgram* programForKey(const std::string& name) const;
    bool hasProgram(const std::string& name) const { return programForKey(name) != nullptr; }
    // Replaces a program already cached under the name.
    void addProgram(ShaderProgram* program, const std::string& name);
    void removeProgram(const std::string& name);
    std::vector<std::string> names() const;

    // The standard programs, kept at hand: every draw asks for one.
    ShaderProgram* positionTextureColor() const { return positionTextureColor_; }
    ShaderProgram* positionColor() const { return positionColor_; }

    // Simulates losing the graphics context (the app went to the background): every cached
    // program stops being linked. Counts the losses.
    void loseContext();
    // Links the standard programs again; fragment programs are rebuilt by whoever made them.
    void reloadDefaultPrograms();
    unsigned contextLosses() const { return losses_; }

    // Drops every program and puts the standard ones back (tests).
    void reset();

private:
    ProgramCache();
    void addDefaults();
    void refreshStandard();
    std::map<std::string, ShaderProgram*> programs_;
    ShaderProgram* positionTextureColor_ = nullptr;
    ShaderProgram* positionColor_ = nullptr;
    unsigned losses_ = 0;
};

}  // namespace lune
