// The default links of a movie's container to the window control, persistence and text
// recognition families. Those families are not part of the hub yet: their entries stay empty
// (each relay is skipped) until each family fills in its own, through the broker at each call.
#include "flash/components/enhanced_host_links.h"

namespace flash {

CEnhancedHostLinks DefaultEnhancedHostLinks() { return {}; }

}  // namespace flash
