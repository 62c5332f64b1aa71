/*
 * The base constructor ensures the application before derived members are built.
 */
#include "dialog/DialogBaseController.h"

#include "ui/QtApplication.h"

DialogBaseController::DialogBaseController() { ui::EnsureApplication(); }
