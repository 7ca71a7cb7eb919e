/*
 * Gives scripts a mesh's body setup, creating one only when no valid one exists, so repeated calls
 * keep it.
 */
#include "KestruneGame/ScriptMixinLibraries/GX_StaticMeshMixinLibrary.h"

#include "Engine/Collision/BodySetup.h"
#include "Engine/StaticMesh/StaticMesh.h"

UBodySetup* UGX_StaticMeshMixinLibrary::CreateBodySetup(UStaticMesh* Self)
{
	if (!IsValid(Self))
	{
		return nullptr;
	}
	if (UBodySetup* Existing = Self->GetBodySetup(); IsValid(Existing))
	{
		return Existing;
	}
	Self->CreateBodySetup();
	return Self->GetBodySetup();
}
