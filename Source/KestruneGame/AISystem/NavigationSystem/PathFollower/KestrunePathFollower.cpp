#include "KestruneGame/AISystem/NavigationSystem/PathFollower/KestrunePathFollower.h"
