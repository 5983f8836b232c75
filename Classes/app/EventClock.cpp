// The event bus's delayed events run on the effect layer's clock when the layer stack has one.
#include "Classes/app/LayerManage.h"
#include "Classes/battle/EffLayer.h"
#include "Classes/script/EventData.h"

bool runDelayedEventOnEffectLayer(float seconds, int id) {
    LayerManage* layers = LayerManage::getInstance(false);
    auto* eff = layers ? dynamic_cast<EffLayer*>(layers->getLayerByName("eff_layer")) : nullptr;
    if (!eff) return false;
    eff->dispatcheventDelay(seconds, id);
    return true;
}
