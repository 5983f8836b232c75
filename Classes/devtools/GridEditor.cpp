#include "Classes/devtools/GridEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include "Classes/app/GameConfig.h"
#include "Classes/app/LayerBase.h"
#include "Classes/app/LayerManage.h"
#include "Classes/battle/BattleBoard.h"
#include "Classes/battle/FightPlayerData.h"
#include "Classes/combat/Bead.h"
#include "engine/core/Log.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"
#include "engine/resources/FileUtils.h"
#include "engine/scene/TextLabel.h"

namespace {

GridEditor* s_editor = nullptr;  // retained while it exists
GridEditor::Values s_script;     // the scripts' values of the battle on screen
bool s_haveScript = false;
int s_key = 0;

const char* const kFont = "font/angsa.ttf";
const lune::Rect kPanel(16, 690, 608, 250);

// Each value with the range a grid can sensibly take.
struct Field {
    const char* key;
    int GridEditor::Values::*member;
    int lo, hi;
};
const Field kFields[] = {
    {"gridWidth", &GridEditor::Values::gridWidth, 20, 300},   {"gridHeight", &GridEditor::Values::gridHeight, 20, 300},
    {"bead_xSpace", &GridEditor::Values::xSpace, -50, 100},   {"bead_ySpace", &GridEditor::Values::ySpace, -50, 100},
    {"beadOffY", &GridEditor::Values::offY, -400, 900},        {"bead_offerX", &GridEditor::Values::offerX, -640, 640},
    {"bead_offerY", &GridEditor::Values::offerY, -960, 960},
};

GridEditor::Values clamped(GridEditor::Values v) {
    for (const Field& f : kFields) v.*f.member = std::clamp(v.*f.member, f.lo, f.hi);
    return v;
}

// The panel's buttons: a caption, where it is (design units), what it does.
struct Button {
    const char* caption;
    lune::Rect rect;
    int key;  // the key that does the same
};
const std::vector<Button>& buttons() {
    static const std::vector<Button> b = {
        {"W -", {30, 770, 60, 40}, 'a'},  {"W +", {96, 770, 60, 40}, 'd'},  {"H -", {170, 770, 60, 40}, 's'},
        {"H +", {236, 770, 60, 40}, 'w'}, {"X -", {310, 770, 60, 40}, 'z'}, {"X +", {376, 770, 60, 40}, 'x'},
        {"Y -", {450, 770, 60, 40}, 'c'}, {"Y +", {516, 770, 60, 40}, 'v'}, {"Save", {30, 710, 120, 44}, lune::key::kEnter},
        {"Reset", {166, 710, 120, 44}, lune::key::kBackspace}, {"Close", {470, 710, 120, 44}, lune::key::kF1 + 1},
    };
    return b;
}

}  // namespace

bool GridEditor::Values::operator==(const Values& o) const {
    for (const Field& f : kFields)
        if (this->*f.member != o.*f.member) return false;
    return true;
}

GridEditor::Values GridEditor::current() {
    return Values{gridWidth, gridHeight, bead_xSpace, bead_ySpace, beadOffY, bead_offerX, bead_offerY};
}

void GridEditor::apply(const Values& raw) {
    const Values v = clamped(raw);
    gridWidth = v.gridWidth;
    gridHeight = v.gridHeight;
    bead_xSpace = v.xSpace;
    bead_ySpace = v.ySpace;
    beadOffY = v.offY;
    bead_offerX = v.offerX;
    bead_offerY = v.offerY;
    // Every bead in a cell of a grid goes to its cell (a wave's monsters stand in their column).
    if (BattleBoard* board = BattleBoard::current()) {
        for (int camp : {1, 2}) {
            FightPlayerData* side = board->getFightPlayerData(camp);
            if (!side) continue;
            for (int row = 0; row < GRID_HEIGHT; ++row)
                for (int col = 0; col < GRID_WIDTH; ++col)
                    if (Bead* bead = side->getBeadAt(row, col); bead && !bead->isMarkedMoving()) bead->toPos(0, row, col);
        }
    }
    if (s_editor) s_editor->refresh();
}

GridEditor* GridEditor::getInstance() { return s_editor; }

GridEditor* GridEditor::show() {
    if (!BattleBoard::current()) {
        lune::log("grid editor: no battle on screen");
        return nullptr;
    }
    LayerManage* layers = LayerManage::getInstance(false);
    lune::Node* top = layers ? layers->getLayerByName("UITOP_layer") : nullptr;
    if (!top) {
        lune::log("grid editor: no \"UITOP_layer\" to show in");
        return nullptr;
    }
    if (!s_editor) {
        auto* e = new GridEditor();
        if (!e->init()) {
            delete e;
            return nullptr;
        }
        s_editor = e;  // the creating reference is the singleton's
    }
    if (s_editor->parent() != top) {
        s_editor->removeFromParent();
        top->addChild(s_editor, 100000);
    }
    s_editor->setVisible(true);
    s_editor->refresh();
    return s_editor;
}

void GridEditor::toggle() {
    if (s_editor && s_editor->parent() && s_editor->isVisible()) {
        s_editor->removeFromParent();
        return;
    }
    show();
}

void GridEditor::purge() {
    if (!s_editor) return;
    GridEditor* e = s_editor;
    s_editor = nullptr;
    e->removeFromParent();
    e->release();
    s_haveScript = false;
}

void GridEditor::installKey() {
    // Once per launch: a new launch may have dropped every key listener.
    lune::KeyDispatcher::instance().removeKeyListener(s_key);
    s_key = lune::KeyDispatcher::instance().addKeyListener([](int key) {
        if (key == lune::key::kF1 + 1) toggle();
        else if (s_editor && s_editor->parent()) s_editor->handleKey(key);
    });
    gridSetHook = &GridEditor::applySaved;
}

std::string GridEditor::settingsPath() { return lune::FileUtils::instance().writablePath() + "grid_editor.json"; }

GridEditor::Values GridEditor::scriptValues() { return s_haveScript ? s_script : current(); }

void GridEditor::applySaved() {
    s_script = current();
    s_haveScript = true;
    std::ifstream in(settingsPath(), std::ios::binary);
    if (!in) return;
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string errors;
    if (!Json::parseFromStream(b, in, &v, &errors) || !v.isObject()) {
        lune::log("grid editor: %s is not a JSON object; the scripts' grid stays", settingsPath().c_str());
        return;
    }
    Values saved = s_script;
    for (const Field& f : kFields) {
        const Json::Value& x = v[f.key];
        if (x.isNull()) continue;
        if (!x.isInt()) {
            lune::log("grid editor: \"%s\" in %s is not a whole number; the scripts' grid stays", f.key, settingsPath().c_str());
            return;
        }
        saved.*f.member = x.asInt();
    }
    apply(saved);
}

bool GridEditor::save() {
    Json::Value v(Json::objectValue);
    const Values now = current();
    for (const Field& f : kFields) v[f.key] = now.*f.member;
    Json::StreamWriterBuilder w;
    w["indentation"] = "  ";
    const std::string text = Json::writeString(w, v) + "\n";
    // A killed write leaves the old file, never half of the new one.
    const std::string path = settingsPath(), temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f) ok = std::fclose(f) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::remove(temp.c_str());
        lune::log("grid editor: cannot write %s", path.c_str());
    } else {
        lune::log("grid editor: saved %s", path.c_str());
    }
    refresh();
    return ok;
}

void GridEditor::reset() {
    std::remove(settingsPath().c_str());
    apply(scriptValues());
    lune::log("grid editor: reset to the scripts' grid");
}

void GridEditor::moveBy(int dx, int dy) {
    Values v = current();
    v.offerX += dx;
    v.offerY += dy;
    apply(v);
}

lune::Point GridEditor::pixelsPerUnit() {
    // The offsets enter a cell's position once or twice by the placement kind; measured, not assumed.
    const lune::Point at = Bead::getPosByNode(0, 0, 1);
    ++bead_offerX;
    ++bead_offerY;
    const lune::Point moved = Bead::getPosByNode(0, 0, 1);
    --bead_offerX;
    --bead_offerY;
    return lune::Point(std::max(1.0f, moved.x - at.x), std::max(1.0f, moved.y - at.y));
}

void GridEditor::handleKey(int key) {
    Values v = current();
    switch (key) {
        case lune::key::kLeft: moveBy(-1, 0); return;
        case lune::key::kRight: moveBy(1, 0); return;
        case lune::key::kUp: moveBy(0, 1); return;
        case lune::key::kDown: moveBy(0, -1); return;
        case 'a': v.gridWidth -= 2; break;
        case 'd': v.gridWidth += 2; break;
        case 's': v.gridHeight -= 2; break;
        case 'w': v.gridHeight += 2; break;
        case 'z': v.xSpace -= 1; break;
        case 'x': v.xSpace += 1; break;
        case 'c': v.ySpace -= 1; break;
        case 'v': v.ySpace += 1; break;
        case lune::key::kEnter: save(); return;
        case lune::key::kBackspace: reset(); return;
        default: return;
    }
    apply(v);
}

bool GridEditor::init() {
    setContentSize(lune::Size(640, 960));
    auto* panel = lune::ColorLayer::create(lune::Rgba(20, 24, 34, 215), kPanel.size);
    panel->setPosition(kPanel.origin);
    addChild(panel);
    for (const Button& b : buttons()) {
        auto* back = lune::ColorLayer::create(lune::Rgba(70, 90, 130, 255), b.rect.size);
        back->setPosition(b.rect.origin);
        addChild(back);
        lune::TextLabel* t = lune::TextLabel::create(b.caption, kFont, 18);
        t->setPosition(lune::Point(b.rect.origin.x + b.rect.size.width / 2, b.rect.origin.y + b.rect.size.height / 2));
        addChild(t);
    }
    text_ = lune::TextLabel::create("", kFont, 17, lune::Size(580, 0), lune::TextHAlign::Left, lune::TextVAlign::Top);
    text_->setAnchorPoint(lune::Point(0, 1));
    text_->setPosition(lune::Point(30, kPanel.origin.y + kPanel.size.height - 10));
    addChild(text_);

    // While shown the editor takes every touch: the panel's buttons, or a drag that moves the grid.
    lune::TouchListener* l = lune::TouchListener::create();
    l->swallow = true;
    l->onBegan = [this](lune::Touch* t) {
        if (!isVisible()) return false;
        dragging_ = !kPanel.contains(t->location());
        if (!dragging_) onPanelTouch(t->location());
        dragStart_ = current();
        return true;
    };
    // The grid follows the finger: the offsets from where the drag began, in whole units.
    l->onMoved = [this](lune::Touch* t) {
        if (!dragging_) return;
        const lune::Point way = t->location() - t->startLocation();
        const lune::Point unit = pixelsPerUnit();
        Values v = current();
        v.offerX = dragStart_.offerX + static_cast<int>(std::lround(way.x / unit.x));
        v.offerY = dragStart_.offerY + static_cast<int>(std::lround(way.y / unit.y));
        if (!(v == current())) apply(v);
    };
    l->onEnded = [this](lune::Touch*) { dragging_ = false; };
    lune::assignRetained(touch_, l);
    lune::TouchDispatcher::instance().addListener(l, this);
    refresh();
    return true;
}

GridEditor::~GridEditor() {
    if (touch_) lune::TouchDispatcher::instance().removeListener(touch_);
    lune::releaseAndClear(touch_);
}

void GridEditor::onPanelTouch(lune::Point p) {
    for (const Button& b : buttons()) {
        if (!b.rect.contains(p)) continue;
        if (b.key == lune::key::kF1 + 1) toggle();
        else handleKey(b.key);
        return;
    }
}

void GridEditor::refresh() {
    if (!text_) return;
    const Values v = current();
    const Values s = scriptValues();
    char text[512];
    std::snprintf(text, sizeof text,
                  "Grid editor   drag the grid, or the arrow keys, to move it\n"
                  "cell %d x %d   spacing %d, %d   offset %d, %d   height %d\n"
                  "scripts: cell %d x %d   spacing %d, %d   offset %d, %d   height %d",
                  v.gridWidth, v.gridHeight, v.xSpace, v.ySpace, v.offerX, v.offerY, v.offY, s.gridWidth, s.gridHeight,
                  s.xSpace, s.ySpace, s.offerX, s.offerY, s.offY);
    text_->setString(text);
}
