#pragma once
// The display layout as the system reports it now.
#include "session/rules/DisplayLayout.h"

DisplayLayout CurrentDisplayLayout();
