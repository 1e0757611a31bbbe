#include "core/LongLivedObjects.h"

namespace k3 {

LongLivedObjects::LongLivedObjects(MessageBoxes&) {}

LongLivedObjects::~LongLivedObjects() { destroyInOrder(); }

void LongLivedObjects::destroyInOrder() {}

}  // namespace k3
