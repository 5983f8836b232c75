/*
 * Creates touches whose initial reference is handed to the autorelease pool.
 */
#include "engine/input/Touch.h"

namespace lune {

Touch* Touch::create(int id, Point start) { return autoreleased(new Touch(id, start)); }

}  // namespace lune
