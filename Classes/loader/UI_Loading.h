// The loading screen of the start-up road: the start picture with its figure and effects, the
// logo, a progress strip along which a small figure runs, a row of clouds that grows with the
// progress, the percentage and one status line. It counts download progress in bytes and takes
// every touch while it is on screen. Made at launch into "UI_layer", removed once the update is
// complete; later progress reports find no instance and do nothing.
#pragma once

#include <string>

#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

namespace lune {
class BitmapLabel;
class Sprite;
class TextLabel;
}  // namespace lune
class SpriteBase;

class UI_Loading : public lune::ColorLayer {
public:
    static UI_Loading* getInstance(bool create);
    static UI_Loading* create();
    // Off screen, and the instance forgotten.
    void deleteMe();

    void setTotalToDownload(double bytes);
    // absolute: the count becomes bytes; otherwise bytes are added. Never beyond the total.
    void setNowDownloaded(double bytes, bool absolute);
    // Progress of the file in transfer: absolute starts a file at bytes; otherwise bytes is what
    // the file has received so far and only the growth is counted.
    void setNowDownloadOne(double bytes, bool absolute);
    static void setNowDownloadOneStatic(double bytes, bool absolute);
    void setShowText(const std::string& text);

    double total() const { return m_total; }
    double downloaded() const { return m_downloaded; }
    const std::string& percentText() const;
    const std::string& statusText() const;
    lune::Node* clouds() const { return m_clouds; }
    lune::Node* runner() const;
    lune::Node* strip() const;
    float runnerY() const { return m_runnerY; }

    ~UI_Loading() override;

private:
    UI_Loading();
    void build();

    lune::Sprite* m_strip = nullptr;
    lune::Sprite* m_clouds = nullptr;
    SpriteBase* m_runner = nullptr;
    lune::TextLabel* m_text = nullptr;
    lune::BitmapLabel* m_percent = nullptr;
    float m_runnerY = 0;
    double m_total = 0;
    double m_downloaded = 0;
    double m_currentFile = 0;

    static UI_Loading* s_instance;
};
