// UKestruneAssetUserDataBlueprintFunctionLibrary: the tag asset user data of assets and components
// (category "Kestrune Tag Asset User Data"). An actor stands for its root component.
#pragma once

#include "Engine/Kismet/BlueprintFunctionLibrary.h"

class UObject;
class UKestruneTagAssetUserData;
struct FHitResult;

class UKestruneAssetUserDataBlueprintFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UKestruneAssetUserDataBlueprintFunctionLibrary, UBlueprintFunctionLibrary)

public:
	// The object's tag asset user data; null when it carries no asset user data or none of that class.
	static UKestruneTagAssetUserData* GetTagAssetUserData(UObject* Object);
	static const UKestruneTagAssetUserData* GetTagAssetUserData(const UObject* Object);
	// Returns if one already exists; otherwise attaches a new one (outer: the object). Null when the
	// object carries no asset user data.
	static UKestruneTagAssetUserData* AddTagAssetUserData(UObject* Object);
	// The tag asset user data of the hit's static mesh: the hit component's mesh when it is a static mesh
	// component, otherwise the mesh of the hit actor's first static mesh component; null without a mesh.
	static UKestruneTagAssetUserData* GetHitTagUserData(const FHitResult& Hit);
};
