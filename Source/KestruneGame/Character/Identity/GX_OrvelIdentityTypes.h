// The identity of a character: its kind (EGX_OrvelIdentityType) and its name (FGX_OrvelIdentityDescription),
// and the gender an identity's runtime data carries. An empty name means no identity.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/Name.h"
#include "Core/Templates/TypeHash.h"
#include "Object/UObject/Class.h"

enum class EGX_OrvelIdentityType : uint8
{
	RandomizedOrvel = 0,
	AuthoredOrvel = 1,
	Gnome = 2,
	Invalid = 3,
};
KENUM(EGX_OrvelIdentityType, EGX_OrvelIdentityType::RandomizedOrvel, EGX_OrvelIdentityType::AuthoredOrvel, EGX_OrvelIdentityType::Gnome,
	EGX_OrvelIdentityType::Invalid)

enum class ECharacterGender : uint8
{
	Male = 0,
	Female = 1,
};
KENUM(ECharacterGender, ECharacterGender::Male, ECharacterGender::Female)

struct FGX_OrvelIdentityDescription
{
	KSTRUCT(FGX_OrvelIdentityDescription, KPROPERTY(IdentityType, CPF_Edit | CPF_BlueprintVisible | CPF_SaveGame),
		KPROPERTY(IdentityName, CPF_Edit | CPF_BlueprintVisible | CPF_SaveGame))

	FGX_OrvelIdentityDescription() = default;
	FGX_OrvelIdentityDescription(EGX_OrvelIdentityType InType, FName InName) : IdentityType(InType), IdentityName(InName) {}

	// Selects the list of the identity collection.
	EGX_OrvelIdentityType IdentityType = EGX_OrvelIdentityType::RandomizedOrvel;
	// Selects the entry; none: the character has no identity.
	FName IdentityName;

	bool HasIdentity() const { return !IdentityName.IsNone(); }

	// Kind and name both: an authored identity and a gnome of the same name are two identities.
	bool operator==(const FGX_OrvelIdentityDescription& Other) const = default;
	friend uint32 GetTypeHash(const FGX_OrvelIdentityDescription& Description)
	{
		return HashCombine(GetTypeHash(uint8(Description.IdentityType)), GetTypeHash(Description.IdentityName));
	}
};

namespace KestruneIdentityTypes
{
	// Makes the identity classes known at module start, so that content files and config can name them.
	void RegisterTypes();
	// "Gnome" for EGX_OrvelIdentityType::Gnome, ...; for log lines.
	const TCHAR* LexToString(EGX_OrvelIdentityType Type);
}
