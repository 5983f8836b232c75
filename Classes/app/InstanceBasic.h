// Base of the game's singletons. Every instance joins one registry on construction, so teardown can
// delete all of them in the reverse order of their creation.
#pragma once

#include "engine/core/Array.h"

class InstanceBasic : public lune::Object {
public:
    // The creating reference is the registry's to drop (deleteMe, teardown): a script's "new" must
    // not autorelease it as well.
    static constexpr bool kCreatingReferenceOwned = true;

    // The registry, made (and retained) on first use.
    static lune::Array* getInstanceArr();
    // Empties and destroys the registry; the next getInstanceArr makes a new one.
    static void destroyInstanceArr();

    // Leaves the registry and drops the creating reference. The sender is ignored.
    virtual void deleteMe(lune::Object* sender = nullptr);

protected:
    InstanceBasic();
    ~InstanceBasic() override;
};
