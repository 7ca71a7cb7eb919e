// UKestrunePhysicalMaterial: the game's physical material (a script base); adds how hard a surface is to
// climb.
#pragma once

#include "Physics/PhysicalMaterial.h"

class UKestrunePhysicalMaterial : public UPhysicalMaterial
{
	KCLASS(UKestrunePhysicalMaterial, UPhysicalMaterial, KPROPERTY(ClimbingDifficulty, CPF_Edit | CPF_DisableEditOnInstance))

public:
	UKestrunePhysicalMaterial() = default;

	float GetClimbingDifficulty() const { return ClimbingDifficulty; }

private:
	float ClimbingDifficulty = 0.f;
};
