/*
 * Sets an item's starting values and recomputes its base numbers from its level.
 */
#include "Classes/models/PropModel.h"

#include "Classes/models/TransformType.h"

PropModel* PropModel::create() { return lune::autoreleased(new PropModel()); }

PropModel::PropModel() {
    setType(2);
    setHaveHufa("");
    setQuality(1);
}

PropModel::~PropModel() = default;

void PropModel::updateEQuipePro() {
    // Wide, so an int product does not overflow before the clamp: start 10, growth 5, level 3 give
    // 25.
    const long long level = getMyLevel();
    for (int i = 0; i < getHaveProCont(); ++i) {
        const int k = getProType(i);
        setBaseProNumValue(k, TransformType::SaturateToInt(getStartPro(k) + level * getUpPro(k)), true);
    }
}
