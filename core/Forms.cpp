/*
 * Defines the single AppForms instance that owns every form.
 */
#include "core/Forms.h"

#include "core/FrmTray.h"
#include "lockscreen/FrmPattern.h"
#include "session/FrmAbout.h"
#include "session/FrmBackground.h"
#include "session/FrmVerify.h"
#include "settings/FrmConfig.h"

AppForms Forms;
