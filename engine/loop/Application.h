// The application callbacks the platform glue calls. The game derives one application object.
#pragma once

namespace lune {

class Application {
public:
    // Registers itself as the one instance (a second one while the first lives is refused, logged).
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* instance();

    virtual bool onLaunchFinished() = 0;
    virtual void onEnteredBackground() = 0;
    virtual void onWillEnterForeground() = 0;
};

}  // namespace lune
