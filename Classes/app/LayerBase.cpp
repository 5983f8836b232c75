/*
 * Stores the given name twice: as the layer's own string and as the node's name.
 */
#include "Classes/app/LayerBase.h"

LayerBase* LayerBase::create(const std::string& name) { return lune::autoreleased(new LayerBase(name)); }

LayerBase::LayerBase(const std::string& name) : m_layerName(name) { setName(name); }
