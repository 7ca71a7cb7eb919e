// UGX_StaticMeshMixinLibrary: script methods on UStaticMesh (first argument Self).
#pragma once

#include "Engine/Kismet/BlueprintFunctionLibrary.h"

class UBodySetup;
class UStaticMesh;

class UGX_StaticMeshMixinLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UGX_StaticMeshMixinLibrary, UBlueprintFunctionLibrary, KCLASS_META("ScriptMixin", "UStaticMesh"))

public:
	// The mesh's body setup, made first when it has none; null for an invalid mesh.
	static UBodySetup* CreateBodySetup(UStaticMesh* Self);
};
