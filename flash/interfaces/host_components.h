// The host components of the Flash integration as the page objects reach them through the service
// broker: the operations a Flash object connects to or sends through, and the GUID strings they
// are registered under.
//
// Rules: every Connect answers an index that the matching Disconnect takes; handlers receive the
// movie id of the message and act only for their own movie. A component that is not registered is
// simply absent: its users skip the step. The components themselves are the Flash integration's;
// these are their interfaces only, so earlier floors may include this header.
#pragma once

#include <QString>
#include <functional>

#include "flash/interfaces/component_model.h"
#include "flash/interfaces/drag_and_drop_components.h"
#include "flash/interfaces/injection_components.h"
#include "flash/interfaces/message_components.h"
#include "flash/interfaces/pen_components.h"
#include "flash/interfaces/persistence_components.h"
#include "flash/interfaces/text_recognition_components.h"
#include "flash/interfaces/window_control_components.h"
