// The grid editor, a developer tool: over a running battle it moves the bead grid (drag it, or the
// arrow keys) and changes its cells and spacing (its buttons or keys), and the beads move at once.
// The values can be saved to "grid_editor.json" in the writable directory, which every later
// battle applies after the scripts have set its grid, and reset to what the scripts set.
//
// F2 in a battle, or the developer log's "Grid" button, shows and hides it. Keys while shown:
// arrows move the grid, A/D cell width, S/W cell height, Z/X column spacing, C/V row spacing,
// Enter saves, Backspace resets.
#pragma once

#include <string>

#include "engine/scene/Layer.h"

namespace lune {
class TextLabel;
class TouchListener;
}  // namespace lune

class GridEditor : public lune::Layer {
public:
    // The grid tunables the editor changes (design units).
    struct Values {
        int gridWidth = 0, gridHeight = 0;   // a cell
        int xSpace = 0, ySpace = 0;          // between cells
        int offY = 0;                        // the grid's height over the bottom
        int offerX = 0, offerY = 0;          // the grid's offset
        bool operator==(const Values& o) const;
    };
    static Values current();
    // Sets the tunables and puts every bead of the grid on its cell.
    static void apply(const Values& v);

    // The singleton while it exists (it lives until teardown once made).
    static GridEditor* getInstance();
    // Shows the editor over the battle on screen; null (logged) when there is none.
    static GridEditor* show();
    static void toggle();
    // Teardown: the editor and its singleton go.
    static void purge();
    // F2 toggles the editor in a battle; installed once at launch.
    static void installKey();

    // The file the values are saved to, in the writable directory.
    static std::string settingsPath();
    // Called when a battle's grid is set: remembers the scripts' values (what reset returns to)
    // and applies the saved file when there is one (a broken file is logged and left alone).
    static void applySaved();
    // The scripts' values of the battle on screen.
    static Values scriptValues();
    bool save();
    void reset();

    void handleKey(int key);
    // Moves the grid by offset units (the arrow keys move one).
    void moveBy(int dx, int dy);
    // How far on the screen a cell moves for one unit of each offset.
    static lune::Point pixelsPerUnit();
    ~GridEditor() override;

private:
    GridEditor() = default;
    bool init();
    void refresh();
    void onPanelTouch(lune::Point p);

    lune::TextLabel* text_ = nullptr;
    lune::TouchListener* touch_ = nullptr;  // retained
    Values dragStart_;
    bool dragging_ = false;
};
