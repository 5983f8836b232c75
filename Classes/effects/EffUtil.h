// Shader effects on nodes: grey, named colour transforms, colour matrices given as text and tints by
// colour. Each effect is one cached fragment program per distinct name (or text), recorded in a
// rebuild list so that every program can be built again after the graphics context was lost; the
// effect a node carries is recorded in its user object (a JsonObject) so that a sprite can put it
// back after a frame change.
//
// Colours reaching the programs are premultiplied, as the renderer keeps them; the arithmetic works
// on them directly (s the texel, v the vertex colour):
//   grey:      g = 0.299 s.r + 0.587 s.g + 0.114 s.b, output (g, g, g, s.a)
//   transform: s * multiplier + offset
//   matrix:    c = dot(s.rgba, row c[0..3]) + row c[4] / 255, then times v
#pragma once

#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/render/ShaderProgram.h"

namespace lune {
class Node;
class RenderTexture;
class Sprite;
}  // namespace lune

class JsonObject;

class EffUtil {
public:
    static constexpr const char* kGrayName = "gary_sprite";

    // Grey on or off for the node alone (text labels are never grey).
    static void garyViewOne(lune::Node* node, bool on);
    // The node and its whole subtree, each joining (on) or leaving (off) the grey-node registry.
    static void garyView(lune::Node* node, bool on);

    // A named colour transform ("white", "little_white", "red", "little_red"); the empty name is off.
    static void setColorTransformViewOne(lune::Node* node, const std::string& name, bool on);
    static void setColorTransformView(lune::Node* node, const std::string& name, bool on);
    // Gives the node the transform program cached under name, building it from the numbers
    // (multiplier r, g, b, a, then offset r, g, b, a; missing ones from (1, 1, 1, 1, 0, 0, 0, 0)).
    static void setColorTransform(lune::Node* node, const std::string& name, const std::vector<float>& numbers);

    // A colour matrix given as twenty numbers separated by ","; the empty name is off.
    static void setColorMatrixFilterViewOne(lune::Node* node, const std::string& name, const std::string& matrixText,
                                            bool on);
    static void setColorMatrixFilterView(lune::Node* node, const std::string& name, const std::string& matrixText,
                                         bool on);
    // Gives the node the matrix program cached under cacheName, building it from the numbers; kind 1
    // lists it with the text matrices, any other kind with the tints.
    static void setColorMatrixFilter(lune::Node* node, const std::string& cacheName, const std::vector<float>& numbers,
                                     int kind);

    // A tint by colour: the tint base matrix with r/255, g/255, b/255 in the first column.
    static void setColorMatrixColorViewOne(lune::Node* node, lune::Rgb color, bool on);
    static void setColorMatrixColorView(lune::Node* node, lune::Rgb color, bool on);

    // After the graphics context came back: builds every listed program again in place (names no
    // longer cached are skipped) and greys the registry's nodes again.
    static void reloadGraySprite();

    // The sprite drawn only where the mask is opaque, into a render texture of width x height
    // (-1: the sprite's content width or height).
    static lune::RenderTexture* getMaskNode(lune::Sprite* sprite, lune::Sprite* mask, int width, int height);

    // A pulsing ripple of three copies of a picture: type 1 a picture file, 2 a sprite-frame name,
    // 3 an effect view; any other type does nothing.
    static void setDiffuseEff(lune::Node* node, const std::string& name, int type);

    // The numbers of a matrix text (read as doubles, kept as floats); fewer than twenty are completed
    // with zeros, more are ignored.
    static std::vector<float> parseMatrixText(const std::string& text);
    // The multiplier and offset table of a transform name.
    static std::vector<float> colorTransformTable(const std::string& name);
    // The tint base matrix with the colour in place.
    static std::vector<float> tintMatrix(lune::Rgb color);
    static std::string tintKey(lune::Rgb color);

    // The recorded effects of a node (its user object), or null when it has none.
    static JsonObject* recordedEffects(const lune::Node* node);

    // Programs built by these effects, as their names (read-only views of the rebuild lists).
    static const std::vector<std::string>& diyShaderNames();
    static const std::vector<std::string>& colorShaderNames();
    static const std::vector<std::string>& matrixShaderNames();
    static const std::vector<std::string>& colorMatrixShaderNames();
    // Nodes currently grey (each held by a reference).
    static const std::vector<lune::Ref<lune::Node>>& grayNodes();
    // The span forms use 256-bit vectors where the processor has them; off, 128-bit ones (tests
    // compare both with the per-pixel functions). Returns the previous setting.
    static bool setWideSpansEnabled(bool on);
    // Empties the lists and the registry (tests; programs stay in the cache).
    static void resetForTests();

private:
    static void giveProgram(lune::Node* node, lune::ShaderProgram* program);
    static void giveStandard(lune::Node* node);
    static JsonObject* effectsFor(lune::Node* node);
    static void record(lune::Node* node, const char* key, const std::string& value);
};
