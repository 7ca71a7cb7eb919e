#include "KestruneGame/AISystem/KestruneAISystem.h"
