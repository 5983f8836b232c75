/*
 * Copies a fixed list of sound files out of the Wesnoth tree into the output under the game's
 * resource names. soundTable holds the pairs and makeSounds walks them in order, giving each
 * target the extension of its source, so replacing an OGG by a WAV needs a change to the source
 * path alone.
 */
#include "tools/artgen/Sounds.h"

namespace artgen {

// A row is the target name, then the source path from the root of the Wesnoth tree, which is why
// both sounds/ and data/core/sounds/ occur. Names must stay unique, since two rows with the same
// name and extension would be copied to the same target.
const std::vector<std::pair<std::string, std::string>>& soundTable() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid for callers.
    static const std::vector<std::pair<std::string, std::string>> table = {
        // Interface.
        {"sound/effect/S_click_1", "sounds/button.wav"},
        {"sound/effect/S_cancel", "sounds/contract.wav"},
        {"sound/effect/S_win", "data/core/sounds/fanfare-short.wav"},
        {"sound/effect/S_lose", "data/core/sounds/groan.wav"},
        {"sound/effect/S_warning", "data/core/sounds/horn-signals/horn-3.ogg"},
        {"sound/effect/S_lockon", "sounds/select-unit.wav"},
        // The chain grows: rising notes by length.
        {"sound/effect/S_link1", "sounds/select.wav"},
        {"sound/effect/S_link2", "sounds/checkbox.wav"},
        {"sound/effect/S_link3", "sounds/slider.wav"},
        {"sound/effect/S_link4", "sounds/expand.wav"},
        {"sound/effect/S_link5", "sounds/bell.wav"},
        {"sound/effect/S_link6", "sounds/arrive.wav"},
        {"sound/effect/S_link", "sounds/join.wav"},
        // Hits by the attacker's job, and hits without one.
        {"sound/effect/S_zhan", "data/core/sounds/sword-1.ogg"},
        {"sound/effect/S_tu", "data/core/sounds/spear.ogg"},
        {"sound/effect/S_da", "data/core/sounds/mace.ogg"},
        {"sound/effect/S_she", "data/core/sounds/bow.ogg"},
        {"sound/effect/S_mo", "data/core/sounds/magic-missile-1.ogg"},
        {"sound/effect/S_behit_1", "data/core/sounds/fist.ogg"},
        {"sound/effect/S_behit_2", "data/core/sounds/club.ogg"},
        {"sound/effect/S_rolebehit_1", "data/core/sounds/human-hit-1.ogg"},
        {"sound/effect/S_b_she", "data/core/sounds/bow-puny.ogg"},
        {"sound/effect/S_b_mo", "data/core/sounds/magicmissile.wav"},
        {"sound/effect/S_miss", "data/core/sounds/miss-1.ogg"},
        {"sound/effect/S_recover", "data/core/sounds/heal.wav"},
        {"sound/effect/S_broken", "data/core/sounds/explosion.ogg"},
        {"sound/effect/S_defense", "data/core/sounds/club-miss.ogg"},
        {"sound/effect/S_drop_case", "data/core/sounds/open-chest.wav"},
        {"sound/effect/S_drop_money", "data/core/sounds/gold.ogg"},
        // Voices by "sextype".
        {"sound/effect/S_sp_1", "data/core/sounds/human-hit-2.ogg"},
        {"sound/effect/S_sp_2", "data/core/sounds/human-female-hit-1.ogg"},
        {"sound/effect/S_sp_3", "data/core/sounds/wolf-growl-1.ogg"},
        {"sound/effect/S_sp_4", "data/core/sounds/wail-sml.wav"},
        {"sound/effect/S_sp_5", "data/core/sounds/ogre-hit-1.ogg"},
        // Music: Wesnoth's ambient loops.
        {"sound/music/M_bg_1", "data/core/sounds/ambient/morning.ogg"},
        {"sound/music/M_title", "data/core/sounds/ambient/birds1.ogg"},
        {"sound/music/M_fight_1", "data/core/sounds/ambient/campfire.ogg"},
        {"sound/music/M_boss", "data/core/sounds/ambient/wardrums.ogg"},
        // Talk dialogs.
        {"sound/sound/talk_1", "sounds/receive.wav"},
        {"sound/sound/talk_2", "sounds/chat-1.ogg"},
    };
    return table;
}

void makeSounds(Output& out) {
    for (const auto& [name, source] : soundTable()) {
        // The last dot starts the extension and substr keeps it: sounds/bell.wav gives .wav, so
        // the target is sound/effect/S_link5.wav. A row whose source has no dot would make substr
        // throw std::out_of_range.
        const auto dot = source.find_last_of('.');
        out.copyFile(out.wesnoth(source), name + source.substr(dot));
    }
}

}  // namespace artgen
