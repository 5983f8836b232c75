// The fixed stack of sixteen named layers under the root scene. The layers belong to the scene graph;
// this singleton only points at them.
#pragma once

#include <string>

#include "Classes/app/InstanceBasic.h"
#include "Classes/app/LayerBase.h"
#include "engine/core/Array.h"

namespace lune {
class Scene;
}

class LayerManage : public InstanceBasic {
public:
    // Built on the first call with create true; null until then.
    static LayerManage* getInstance(bool create = false);

    // Creates the layers under the scene in their fixed order.
    void initLayer(lune::Scene* scene);
    // The layer for a lookup name ("play_layer", "ALERT_layer", ...); null for any other name.
    LayerBase* getLayerByName(const std::string& name) const;
    // "FristLayer", "SecondLayer", "ThirdLayer", "TopLayer", in that order (retained).
    lune::Array* getContainerArr() const { return m_containerArr; }

    LayerBase* bottomLayer = nullptr;
    LayerBase* fristLayer = nullptr;
    LayerBase* playLayer = nullptr;
    LayerBase* effLayer = nullptr;
    LayerBase* fightUILayer = nullptr;
    LayerBase* fightUIEffLayer = nullptr;
    LayerBase* secondLayer = nullptr;
    LayerBase* homeLayer = nullptr;
    LayerBase* uimLayer = nullptr;
    LayerBase* uiLayer = nullptr;
    LayerBase* thirdLayer = nullptr;
    LayerBase* alertLayer = nullptr;
    LayerBase* uieffLayer = nullptr;
    LayerBase* uieffLayer2 = nullptr;
    LayerBase* topLayer = nullptr;
    LayerBase* uitopLayer = nullptr;

private:
    LayerManage();
    ~LayerManage() override;

    lune::Array* m_containerArr;
    static LayerManage* s_instance;
};
