#pragma once
// The base of every dialog controller of the filter: makes sure windows can be used inside the
// host (the application object exists when a display answers) before the controller makes any.

#include "dialog/LumakMessageHandler.h"

class DialogBaseController : public LumakMessageHandler {
public:
    DialogBaseController();
    ~DialogBaseController() override = default;
};
