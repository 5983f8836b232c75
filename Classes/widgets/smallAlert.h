// A short message that slides up near the top of the screen, fades, and removes itself after 2.2 s.
#pragma once

#include <string>

#include "engine/scene/Sprite.h"
#include "engine/scene/TextLabel.h"

class smallAlert : public lune::Sprite {
public:
    static constexpr float kWidth = 420;
    static constexpr float kMinHeight = 50;
    static constexpr float kFontSize = 25;
    static constexpr float kLife = 2.2f;  // in, stay, out

    // A new alert on "UITOP_layer", already moving. Without the layer stack it is returned
    // unattached (logged). The background picture may be missing: the text then shows alone.
    static smallAlert* CreatMe(const std::string& text);

    // The background (a nine-slice, or a plain node when the picture is missing) and the label.
    lune::Node* background() const { return m_back; }
    lune::TextLabel* label() const { return m_label; }

private:
    smallAlert() = default;
    lune::Node* m_back = nullptr;  // children, not retained here
    lune::TextLabel* m_label = nullptr;
};
