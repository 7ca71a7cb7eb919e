// Physical materials: the surface type that hits report, plus the friction and restitution values
// content sets on them. Leaves out: material combine modes and density-driven mass (no simulation).
#pragma once

#include "Core/CoreTypes.h"
#include "Object/UObject/Object.h"

enum EPhysicalSurface : uint8
{
	SurfaceType_Default = 0,
	SurfaceType1, SurfaceType2, SurfaceType3, SurfaceType4, SurfaceType5, SurfaceType6, SurfaceType7, SurfaceType8,
	SurfaceType9, SurfaceType10, SurfaceType11, SurfaceType12, SurfaceType13, SurfaceType14, SurfaceType15, SurfaceType16,
	SurfaceType17, SurfaceType18, SurfaceType19, SurfaceType20, SurfaceType21, SurfaceType22, SurfaceType23, SurfaceType24,
	SurfaceType25, SurfaceType26, SurfaceType27, SurfaceType28, SurfaceType29, SurfaceType30, SurfaceType31, SurfaceType32,
	SurfaceType33, SurfaceType34, SurfaceType35, SurfaceType36, SurfaceType37, SurfaceType38, SurfaceType39, SurfaceType40,
	SurfaceType41, SurfaceType42, SurfaceType43, SurfaceType44, SurfaceType45, SurfaceType46, SurfaceType47, SurfaceType48,
	SurfaceType49, SurfaceType50, SurfaceType51, SurfaceType52, SurfaceType53, SurfaceType54, SurfaceType55, SurfaceType56,
	SurfaceType57, SurfaceType58, SurfaceType59, SurfaceType60, SurfaceType61, SurfaceType62,
	SurfaceType_Max,
};

class UPhysicalMaterial : public UObject
{
	KCLASS(UPhysicalMaterial, UObject, KPROPERTY(Friction), KPROPERTY(Restitution), KPROPERTY(Density))

	float Friction = 0.7f;
	float Restitution = 0.3f;
	float Density = 1.f;
	EPhysicalSurface SurfaceType = SurfaceType_Default;

	/** The surface type of a material, SurfaceType_Default for none. */
	static EPhysicalSurface DetermineSurfaceType(const UPhysicalMaterial* Material)
	{
		return Material != nullptr ? Material->SurfaceType : SurfaceType_Default;
	}
};
