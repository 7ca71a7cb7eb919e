/*
 * Defines the constructor, which leaves the settings at their in-class defaults.
 */
#include "KestruneGame/Core/KestruneWorldSettings.h"

AKestruneWorldSettings::AKestruneWorldSettings() = default;
