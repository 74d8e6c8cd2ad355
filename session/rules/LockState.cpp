/*
 * Defines the single global lock state record shared across the program.
 */
#include "session/rules/LockState.h"

LockStateFlags LockState;
