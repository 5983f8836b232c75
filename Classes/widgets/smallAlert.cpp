#include "Classes/widgets/smallAlert.h"

#include <algorithm>

#include "Classes/app/GameConfig.h"
#include "Classes/loader/GameVersion.h"
#include "Classes/app/LayerManage.h"
#include "engine/core/Log.h"
#include "engine/loop/Actions.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Stage.h"

using lune::Point;
using lune::Size;
namespace act = lune::act;

smallAlert* smallAlert::CreatMe(const std::string& text) {
    auto* a = lune::autoreleased(new smallAlert());
    const Size win = lune::Stage::instance().viewport().designSize();
    a->setContentSize(win);
    a->setAnchorPoint(Point(0, 0));
    a->setPosition(0, 0);

    lune::TextLabel* label = lune::TextLabel::create(text, normalFontName, kFontSize, Size(), lune::TextHAlign::Center);
    label->setWrapWidth(kWidth);
    label->setColor(lune::Rgb::white());
    label->setAnchorPoint(Point(0.5f, 0));
    label->setPosition(kWidth / 2, 10);

    const Size backSize(kWidth, std::max(kMinHeight, label->contentSize().height + 22));
    lune::Node* back = lune::NineSliceSprite::create(GameVersion::getResNameByName("ui/common/small_loading_back.png"));
    if (!back) back = lune::Node::create();  // the engine has logged the missing picture
    back->setContentSize(backSize);
    back->setAnchorPoint(Point(0.5f, 0));
    // It rises under the top band and a timed level's clock (which ends 110 from the top).
    back->setPosition(win.width / 2, win.height - 355);
    back->setOpacity(80);
    back->addChild(label);
    a->addChild(back);
    a->m_back = back;
    a->m_label = label;

    back->runAction(act::sequence({act::moveTo(0.5f, Point(win.width / 2, win.height - 305)), act::wait(1.2f),
                                   act::moveTo(0.5f, Point(win.width / 2, win.height - 255))}));
    for (lune::Node* n : {back, static_cast<lune::Node*>(label)})
        n->runAction(act::sequence({act::fadeTo(0.4f, 255), act::wait(1.2f), act::fadeTo(0.4f, 113)}));
    // Timed on the alert itself: it ends with the background's slide and takes everything with it.
    a->runAction(act::sequence({act::wait(kLife), act::removeSelf()}));

    LayerManage* layers = LayerManage::getInstance(false);
    if (LayerBase* top = layers ? layers->getLayerByName("UITOP_layer") : nullptr)
        top->addChild(a);
    else
        lune::log("smallAlert: no \"UITOP_layer\" to show \"%s\" on", text.c_str());
    return a;
}
