// A layer that carries a name; the named layers of the root scene are LayerBase objects.
#pragma once

#include <string>

#include "engine/scene/Layer.h"

class LayerBase : public lune::Layer {
public:
    static LayerBase* create(const std::string& name);

    const std::string& getLayerName() const { return m_layerName; }

protected:
    explicit LayerBase(const std::string& name);

    std::string m_layerName;
};
