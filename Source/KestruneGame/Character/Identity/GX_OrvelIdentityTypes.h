// EGX_OrvelIdentityType and FGX_OrvelIdentityDescription: a character identity as kind and identity name.
// The kind selects the identity list, the name the entry; an empty name means the character has no identity.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/Name.h"
#include "Object/Reflection/PropertyBuilder.h"

enum class EGX_OrvelIdentityType : uint8
{
	RandomizedOrvel = 0,
	AuthoredOrvel = 1,
	Gnome = 2,
	Invalid = 3,
};
KENUM(EGX_OrvelIdentityType, EGX_OrvelIdentityType::RandomizedOrvel, EGX_OrvelIdentityType::AuthoredOrvel,
	EGX_OrvelIdentityType::Gnome, EGX_OrvelIdentityType::Invalid)

struct FGX_OrvelIdentityDescription
{
	KSTRUCT(FGX_OrvelIdentityDescription, KPROPERTY(IdentityType, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(IdentityName, CPF_Edit | CPF_BlueprintVisible))

	EGX_OrvelIdentityType IdentityType = EGX_OrvelIdentityType::RandomizedOrvel;
	FName IdentityName;

	bool operator==(const FGX_OrvelIdentityDescription& Other) const
	{
		return IdentityType == Other.IdentityType && IdentityName == Other.IdentityName;
	}
};
