// UKestrunePathFollower: the per-character path follower. The AI configuration names the class every
// character uses by default (UKestruneAISystem::DefaultPathFollower); the AI subsystem accepts only
// classes derived from this one.
#pragma once

#include "Object/UObject/Object.h"

class UKestrunePathFollower : public UObject
{
	KCLASS(UKestrunePathFollower, UObject)

public:
	UKestrunePathFollower() = default;
};
