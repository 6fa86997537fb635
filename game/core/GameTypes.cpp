// The game's own registrations live beside each component; this file keeps
// the game library non-empty even before any component is added.
#include "game/core/PersistentSingleton.h"
