// IInterface_AssetUserData: the list of asset user data an object carries, at most one per class.
// Implemented by static meshes and primitive components; FAssetUserDataList is the storage both use.
// Leaves out: editor-only user data and the per-class "default" entries of archetypes.
//
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Engine/StaticMesh/AssetUserData.h"
#include "Object/UObject/Interface.h"

class UClass;

class UInterface_AssetUserData : public UInterface
{
	KINTERFACE(UInterface_AssetUserData, IInterface_AssetUserData)
};

class IInterface_AssetUserData
{
	KINTERFACE_BODY(IInterface_AssetUserData, UInterface_AssetUserData)

public:
	/** Adds the data, replacing an entry of the same class; null is ignored. */
	virtual void AddAssetUserData(UAssetUserData* InUserData) = 0;
	/** The entry that is of the class (or derived from it); null when there is none. */
	virtual UAssetUserData* GetAssetUserDataOfClass(const UClass* InUserDataClass) = 0;
	virtual void RemoveUserDataOfClass(const UClass* InUserDataClass) = 0;
	virtual const TArray<UAssetUserData*>* GetAssetUserDataArray() const = 0;

	template <class T>
	T* GetAssetUserData()
	{
		return static_cast<T*>(GetAssetUserDataOfClass(T::StaticClass()));
	}
};

/** The operations on an owner's list of user data: valid entries only, one per exact class. */
struct FAssetUserDataList
{
	static void Add(TArray<UAssetUserData*>& Entries, UAssetUserData* InUserData);
	static UAssetUserData* GetOfClass(const TArray<UAssetUserData*>& Entries, const UClass* InUserDataClass);
	static void RemoveOfClass(TArray<UAssetUserData*>& Entries, const UClass* InUserDataClass);
};
