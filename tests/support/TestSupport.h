#pragma once

// Everything the tests share: include this one header.
#include "Failure.h"
#include "ModalDriver.h"
#include "ScopedSettingsFolder.h"
#include "ScriptedDialogService.h"
#include "StartupTip.h"
#include "TableRows.h"
#include "TempFolder.h"
#include "WidgetInput.h"
#include "WindowChecks.h"
