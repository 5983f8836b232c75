-- Sounds and music through the engine's sound engine, honouring the player's settings.
local base = require("luaScript/core/base")
local audio = { music = true, effects = true, current = nil }

function audio.load()
    audio.music = Store_getString("setting_music", "1") ~= "0"
    audio.effects = Store_getString("setting_effects", "1") ~= "0"
end

function audio.setMusic(on)
    audio.music = on
    Store_setString("setting_music", on and "1" or "0")
    if on then
        if audio.current then Sound_playMusic(audio.current.file, audio.current.loop) end
    else
        Sound_stopMusic()
    end
end

function audio.setEffects(on)
    audio.effects = on
    Store_setString("setting_effects", on and "1" or "0")
end

base.export("AudioEngine_playEffect", function(file)
    if audio.effects and type(file) == "string" and file ~= "" then Sound_playEffect(file) end
end)

base.export("AudioEngine_playMusic", function(file, loop)
    if type(file) ~= "string" or file == "" then return end
    if loop == nil then loop = true end
    if audio.current and audio.current.file == file then return end
    audio.current = { file = file, loop = loop }
    if audio.music then Sound_playMusic(file, loop) end
end)

function audio.click()
    AudioEngine_playEffect("sound/effect/S_click_1.mp3")
end

return audio
