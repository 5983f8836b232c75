// Shared pieces of the animation and effect tests: a script host with a role resource table, a
// colour table and an event recorder written in Lua; a running scene stepped at 30 frames a
// second; small sprite sheets written with the engine's PNG writer and property-list text; a
// recorder of role action callbacks; and golden-picture comparison.
//
// Golden pictures live in tests/golden/<name>.png; TAMBERLUNE_UPDATE_GOLDEN=1 writes them anew
// (look at them before committing). Every compared picture is also written to
// /tmp/lune-render/<name>.png.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/Classes/script/ScriptHostFixture.h"
#include "engine/core/Color.h"
#include "engine/render/Image.h"
#include "engine/scene/Scene.h"

namespace lune::test {

// One reported call of a role action callback.
struct Report {
    std::string label;
    int frame, total;
    uint64_t step;  // the loop frame in which it came
    bool operator==(const Report& o) const {
        return label == o.label && frame == o.frame && total == o.total && step == o.step;
    }
};
std::ostream& operator<<(std::ostream& os, const Report& r);

// Records frame and complete callbacks, with the loop frame of each.
class ActionRecorder : public Object {
public:
    static ActionRecorder* create();
    void onFrame(const std::string& label, int frame, int total);
    void onComplete(const std::string& label, int frame, int total);
    // The frame reports as (label, frame, total) only.
    std::vector<std::tuple<std::string, int, int>> frameTriples() const;
    std::vector<std::tuple<std::string, int, int>> completeTriples() const;
    // Both kinds in order, "f" or "c" followed by the frame number ("f1 f1 f2 c5 ...").
    std::string journal;
    std::vector<Report> frames, completes;
};

struct SheetFrame {
    std::string name;
    Rgba color;  // straight
};

class EffectsFixture : public ScriptHostFixture {
protected:
    static constexpr float kFrame = 1.0f / 30.0f;

    void SetUp() override;
    void TearDown() override;

    // Writes "<base>.png" and "<base>.plist" under the resource directory: the frames side by side,
    // each w x h of one colour with a one-pixel darker border.
    void writeSheet(const std::string& base, const std::vector<SheetFrame>& frames, int w = 8, int h = 8);
    // Frames "<seq>/0000" ... of distinct colours.
    static std::vector<SheetFrame> swfSequence(const std::string& seq, int count);
    // A role resource record value (role, key) -> text, read by the scripts' lookup function.
    void setRoleRecord(const std::string& role, const std::string& key, const std::string& value);
    void setEffColor(const std::string& name, const std::string& matrix);
    // Events the scripts received through "respondEvent", joined by spaces.
    std::string respondedEvents();

    // One frame of 1/30 s.
    void stepFrames(int n);
    uint64_t frameNumber() const;

    Scene* scene = nullptr;
};

// Draws a node tree onto a w x h picture (design space y up, one unit a pixel) over a clear colour.
Image drawNode(Node* root, int w, int h, Rgba clear);
::testing::AssertionResult matchesGolden(const std::string& name, const Image& actual);

}  // namespace lune::test
