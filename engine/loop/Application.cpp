/*
 * Keeps a process-wide pointer to the first live application object; a refused second one neither
 * replaces nor clears it.
 */
#include "engine/loop/Application.h"

#include "engine/core/Log.h"

namespace lune {

namespace {
Application* g_app = nullptr;
}

Application::Application() {
    if (LUNE_CHECK(g_app == nullptr, "an application object already exists")) g_app = this;
}

Application::~Application() {
    if (g_app == this) g_app = nullptr;
}

Application* Application::instance() { return g_app; }

}  // namespace lune
