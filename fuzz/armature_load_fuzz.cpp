// Feeds arbitrary bytes to the armature loader as an armature file beside a real sprite sheet
// ("hero.plist", "hero.png"), loaded directly or on the loading worker (the first byte picks), and
// plays what it loads: every armature made, every movement played over several frames and drawn.
// Anything broken is refused ("false, logged"); nothing may throw, crash or read out of bounds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"

namespace {

const char kSheet[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n<key>frames</key><dict>\n"
    "<key>hero/body.png</key><dict><key>frame</key><string>{{0,0},{10,10}}</string><key>offset</key>"
    "<string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{10,10}</string></dict>\n"
    "<key>hero/arm.png</key><dict><key>frame</key><string>{{10,0},{4,4}}</string><key>offset</key>"
    "<string>{1,-1}</string><key>rotated</key><true/><key>sourceSize</key><string>{6,6}</string></dict>\n"
    "</dict>\n<key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key>"
    "<string>hero.png</string></dict>\n</dict></plist>\n";

std::string makeDirectory() {
    const std::string d = fuzz::temporaryDirectory("lune-armature-load-fuzz");
    if (!lune::Image(14, 10, 0xff2040ffu).savePng(d + "hero.png")) std::abort();
    std::ofstream(d + "hero.plist") << kSheet;
    lune::FileUtils::instance().setSearchPaths({d});
    return d;
}

void play(lune::Renderer& renderer) {
    lune::ArmatureDataManager& manager = lune::ArmatureDataManager::instance();
    for (const std::string& name : manager.armatureNames()) {
        lune::Armature* armature = lune::Armature::create(name);
        if (!armature) continue;
        lune::ArmatureAnimation* animation = armature->animation();
        for (const std::string& movement : animation->movementNames()) {
            animation->play(movement);
            for (int frame = 0; frame < 6; ++frame) {
                armature->update(1.0f / 30 * float(frame + 1));
                armature->visit(&renderer, lune::Affine::identity());
            }
            animation->gotoAndStop(animation->rawDuration() + 3);
            armature->visit(&renderer, lune::Affine::identity());
        }
        (void)armature->displayBounds();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    static const std::string dir = makeDirectory();
    static lune::Renderer renderer(48, 48);
    {
        std::ofstream out(dir + "fuzz.ExportJson", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    lune::ArmatureDataManager& manager = lune::ArmatureDataManager::instance();
    const bool onWorker = size > 0 && (data[0] & 1);
    if (onWorker) {
        int completions = 0;
        manager.addArmatureFilesAsync({"fuzz.ExportJson"}, [&](float percent) {
            if (percent >= 1) ++completions;
        });
        manager.waitForWorker();
        manager.deliverAsyncResults();
        if (completions != 1) std::abort();  // a batch completes exactly once
    } else {
        manager.addArmatureFile("fuzz.ExportJson");
    }
    play(renderer);
    manager.removeAllArmatureFiles();
    lune::AutoreleasePool::current().drain();
    lune::SpriteFrameCache::instance().removeUnusedSpriteFrames();
    lune::TextureCache::instance().removeUnusedTextures();
    return 0;
}
