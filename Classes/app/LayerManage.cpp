/*
 * Builds the tree of named layers under the root scene and finds a layer by its lookup name. Four
 * containers stand above the bottom layer and the working layers hang inside them, so the order of
 * the addChild calls decides what is drawn over what. The layer pointers are null until initLayer
 * has run, and it has to run again for each new scene.
 */
#include "Classes/app/LayerManage.h"

#include "Classes/battle/EffLayer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"

LayerManage* LayerManage::s_instance = nullptr;

LayerManage* LayerManage::getInstance(bool create) {
    if (!s_instance && create) s_instance = new LayerManage();
    return s_instance;
}

LayerManage::LayerManage() : m_containerArr(new lune::Array()) {}

LayerManage::~LayerManage() {
    m_containerArr->release();
    // Cleared only if it still points here, so a late destruction cannot wipe a newer instance.
    if (s_instance == this) s_instance = nullptr;
}

void LayerManage::initLayer(lune::Scene* scene) {
    auto make = [](lune::Node* parent, const char* name) {
        LayerBase* layer = LayerBase::create(name);
        parent->addChild(layer);
        return layer;
    };
    bottomLayer = make(scene, "BottomLayer");
    fristLayer = make(scene, "FristLayer");
    playLayer = make(fristLayer, "PLAY_layer");
    effLayer = EffLayer::create();
    fristLayer->addChild(effLayer);
    fightUILayer = make(fristLayer, "FightUI_layer");
    fightUIEffLayer = make(fristLayer, "FightUIEff_layer");
    secondLayer = make(scene, "SecondLayer");
    homeLayer = make(secondLayer, "HOME_layer");
    uimLayer = make(secondLayer, "UIM_layer");
    uiLayer = make(secondLayer, "UI_layer");
    thirdLayer = make(scene, "ThirdLayer");
    alertLayer = make(thirdLayer, "ALERT_layer");
    uieffLayer = make(thirdLayer, "UIEFF_layer");
    uieffLayer2 = make(thirdLayer, "UIEFF_layer_2");
    topLayer = make(scene, "TopLayer");
    uitopLayer = make(topLayer, "UITOP_layer");

    // Emptied first, so a second call does not leave the previous scene's containers in the array.
    m_containerArr->removeAll();
    for (LayerBase* c : {fristLayer, secondLayer, thirdLayer, topLayer}) m_containerArr->add(c);

    const lune::Size win = lune::Stage::instance().viewport().designSize();
    // Only the five layers directly under the scene get the design size; the nested ones are left
    // as they were made.
    for (LayerBase* l : {bottomLayer, fristLayer, secondLayer, thirdLayer, topLayer}) {
        l->setAnchorPoint({0, 0});
        l->setContentSize(win);
    }
}

LayerBase* LayerManage::getLayerByName(const std::string& name) const {
    struct Entry {
        const char* lookup;
        LayerBase* LayerManage::*layer;
    };
    // Lookup names differ from the node names given in initLayer: "play_layer" finds the node
    // named "PLAY_layer", and "bg_layer" the one named "BottomLayer". The match is exact, so
    // asking for "PLAY_layer" gives null. The table holds member pointers instead of layers, so it
    // stays right when initLayer replaces the layers.
    static const Entry kTable[] = {
        {"bg_layer", &LayerManage::bottomLayer},
        {"FristLayer", &LayerManage::fristLayer},
        {"play_layer", &LayerManage::playLayer},
        {"eff_layer", &LayerManage::effLayer},
        {"FightUI_layer", &LayerManage::fightUILayer},
        {"FightUIEff_layer", &LayerManage::fightUIEffLayer},
        {"SecondLayer", &LayerManage::secondLayer},
        {"home_layer", &LayerManage::homeLayer},
        {"uim_layer", &LayerManage::uimLayer},
        {"ui_layer", &LayerManage::uiLayer},
        {"ThirdLayer", &LayerManage::thirdLayer},
        {"ALERT_layer", &LayerManage::alertLayer},
        {"uieff_layer", &LayerManage::uieffLayer},
        {"uieff_layer2", &LayerManage::uieffLayer2},
        {"TopLayer", &LayerManage::topLayer},
        {"UITOP_layer", &LayerManage::uitopLayer},
    };
    for (const Entry& e : kTable) {
        if (name == e.lookup) return this->*(e.layer);
    }
    return nullptr;
}
