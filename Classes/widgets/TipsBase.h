// A floating information tip (a bead's details in battle): nodes stacked downward under names, on an
// optional framed background that grows with them, faded in and out as a whole.
#pragma once

#include <map>
#include <string>

#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"

class TipsBase : public lune::Sprite {
public:
    // Tag of the fades started by beginShow and outShow (so they can be stopped without touching
    // other actions of the shown nodes).
    static constexpr int kFadeTag = 0x7195;
    static constexpr float kShowSeconds = 0.2f;
    static constexpr float kHideSeconds = 0.3f;
    static constexpr uint8_t kDecorationOpacity = 229;
    // Tags of the background and the decoration among the tip's children.
    static constexpr int kBackTag = -100;
    static constexpr int kDecorationTag = -101;

    // Autoreleased. With `framed`, a nine-slice of the frame "UI_frame_back.png" is kept behind the
    // nodes with `marginX` / `marginY` on each side; `gap` is added under each node.
    static TipsBase* create(bool framed = false, float marginX = 10, float marginY = 10, float gap = 0);

    // Appends `node` under `name` below the nodes already shown, shifted by (offsetX, -offsetY);
    // returns its tag (1, 2, ...), or 0 for a null node.
    int addShowObject(lune::Node* node, const std::string& name, int offsetX = 0, int offsetY = 0);
    // Removes the node shown under `name` (the others stay where they are).
    void removeShowObject(const std::string& name);
    lune::Node* getObjByTagName(const std::string& name) const;

    void beginShow();
    // Fades out and then removes the tip.
    void outShow();
    // Removes the tip from its parent.
    void deleteShow();
    // Stops the fades, drops every shown node and removes the tip at once.
    void deleteMe();
    // Places the tip (its lower-left corner) at `point`, e.g. under a finger.
    void moveEvent(lune::Point point);
    // Recomputes the content rectangle and fits the background and decoration to it.
    void changeMyRect();

    // A second decoration drawn over the background (e.g. a title bar); scaled to the background's
    // width less 8 and faded to 229 rather than 255.
    void setDecoration(lune::Node* node);

    const lune::Rect& myRect() const { return m_myRect; }
    int showCount() const { return m_count; }
    bool isFadingOut() const { return m_fadingOut; }
    bool hasBack() const { return m_hasBack; }
    lune::NineSliceSprite* back() const { return m_back; }
    lune::Node* decoration() const { return m_decoration; }
    const std::map<std::string, int>& nameTags() const { return m_nameTags; }

private:
    TipsBase() = default;
    void fadeAll(float seconds, uint8_t opacity, bool thenRemove);

    lune::Rect m_myRect;
    std::map<std::string, int> m_nameTags;
    int m_count = 0;
    bool m_fadingOut = false;
    bool m_hasBack = false;
    lune::NineSliceSprite* m_back = nullptr;  // children of the tip, not retained here
    lune::Node* m_decoration = nullptr;
    float m_marginX = 0, m_marginY = 0;
    float m_gap = 0;
};
