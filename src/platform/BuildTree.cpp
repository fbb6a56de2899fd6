// The build tree's paths, for binaries run from it. Keep this the only
// definition in this file: the installed executable links its own, empty one
// instead, and this object (and its paths) is then left out.
#include "platform/Assets.h"

namespace kestrio::assets {

RootInputs BuildTreeInputs() {
  RootInputs in;
#ifdef KESTRIO_BUILD_DIR
  in.buildDir = KESTRIO_BUILD_DIR;
#endif
#ifdef KESTRIO_BUILD_ASSETS
  in.buildAssets = KESTRIO_BUILD_ASSETS;
#endif
#ifdef KESTRIO_SOURCE_ASSETS
  in.sourceAssets = KESTRIO_SOURCE_ASSETS;
#endif
  return in;
}

}  // namespace kestrio::assets
