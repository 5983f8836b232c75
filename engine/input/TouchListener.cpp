/*
 * Creates listeners whose initial reference is handed to the autorelease pool.
 */
#include "engine/input/TouchListener.h"

namespace lune {

TouchListener* TouchListener::create() { return autoreleased(new TouchListener()); }

}  // namespace lune
