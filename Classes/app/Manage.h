// The one root scene of the run: builds the layer stack, starts loading, and tears the game down.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Scene.h"

class Manage : public lune::Scene {
public:
    // Builds the root scene and its layer stack, then starts loading.
    static Manage* scene();
    static Manage* getInstance();

    // First step of loading: 0.2 s after the scene starts, the loader takes over.
    void InitManage();

    static void beginGame();
    static void parseData();
    // Teardown: scripts told to close, models dropped, every singleton deleted newest first.
    static void deleteGame();

    // Developer log overlay; all of these do nothing unless Debug_Test is set.
    static void Addlog(const std::string& text);
    void hideLog(lune::Object* sender);
    void clearLog(lune::Object* sender);

    static int getMemorySize() { return 0; }

    // Where the start-up loader plugs in (LoaderManager::initLoadResNoDelay): called when the 0.2 s
    // delay of InitManage ends.
    static void setLoaderEntry(std::function<void()> entry);
    // Called by InitManage at once, before the delay: the loader reads the record of what the
    // device holds and puts up its loading screen.
    static void setLoaderPrepare(std::function<void()> prepare);

    lune::Node* m_logScroll = nullptr;
    lune::Node* m_logContent = nullptr;
    lune::Node* m_logPanel = nullptr;

private:
    Manage() = default;
    void buildLogOverlay();
    void appendLogLine(const std::string& text);

    ~Manage() override;

    static Manage* s_instance;
};
