/*
 * The single shared instance, with every flag at its declared default.
 */
#include "core/rules/LockState.h"

LockStateFlags LockState;
