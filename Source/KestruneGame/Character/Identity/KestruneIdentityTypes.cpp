/*
 * Registers the identity types by touching their reflection objects, and gives each identity kind
 * a printable name.
 */
#include "KestruneGame/Character/Identity/GX_BaseOrvelIdentityData.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityCollection.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityComponent.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityRuntimeData.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentitySubsystem.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityTypes.h"

namespace KestruneIdentityTypes
{
	void RegisterTypes()
	{
		// The returned objects are dropped; the calls are made for their effect of registering
		// each type.
		FGX_OrvelIdentityDescription::StaticStruct();
		UGX_BaseOrvelIdentityData::StaticClass();
		UGX_OrvelIdentityRuntimeData::StaticClass();
		UGX_OrvelIdentityCollection::StaticClass();
		UGX_OrvelIdentitySubsystem::StaticClass();
		UGX_OrvelIdentityComponent::StaticClass();
	}

	const TCHAR* LexToString(EGX_OrvelIdentityType Type)
	{
		switch (Type)
		{
		case EGX_OrvelIdentityType::RandomizedOrvel: return TEXT("RandomizedOrvel");
		case EGX_OrvelIdentityType::AuthoredOrvel: return TEXT("AuthoredOrvel");
		case EGX_OrvelIdentityType::Gnome: return TEXT("Gnome");
		// Leaves the switch for the shared return, which also catches a value outside the
		// enumerators, such as 7.
		case EGX_OrvelIdentityType::Invalid: break;
		}
		return TEXT("Invalid");
	}
}
