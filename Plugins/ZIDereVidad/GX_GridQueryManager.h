// UGX_GridQueryManager: the instances of one owning object (a foliage component's instances, a placed
// mesh, a pawn) filed under one grid tag in its world's grid query. Made only by
// UGX_GridQuerySubsystem::AddNewManager, which gives it its id.
//
// Thread rules: AddInstance, UpdateInstance and RemoveInstance on the game thread; GetOwner, GetGridTag
// and GetManagerId from any thread while nothing registers.
#pragma once

#include "Core/Containers/Map.h"
#include "Core/Math/Box.h"
#include "Core/Math/Transform.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "ZIDereVidad/GX_GridQueryTypes.h"

class UGX_GridQuerySubsystem;

class UGX_GridQueryManager : public UObject
{
	KCLASS(UGX_GridQueryManager, UObject)

public:
	UGX_GridQueryManager() = default;

	// The object given to AddNewManager; null once it is gone.
	UObject* GetOwner() const { return Owner.Get(); }
	const FGameplayTag& GetGridTag() const { return GridTag; }
	int32 GetManagerId() const { return ManagerId; }
	int32 GetNumInstances() const { return InstanceBoxes.Num(); }
	bool HasInstance(int32 InstanceIndex) const { return InstanceBoxes.Contains(InstanceIndex); }

	// Files one instance under its world box. The item answered has the instance index -1 when the
	// manager refuses it: a negative index, an index already filed, an invalid box or transform, a
	// manager whose owner or grid is gone.
	FGX_GridQueryItem AddInstance(const FBox& WorldBox, const FTransform& WorldTransform, int32 InstanceIndex);
	// Refiles a filed instance under a new box (a moving owner); false when the index is not filed or
	// the box is invalid.
	bool UpdateInstance(const FBox& NewWorldBox, int32 InstanceIndex);
	// Takes one instance out of the grid. The box is the one computed at registration; the manager
	// removes the instance from where it actually filed it even when the box differs. False when the
	// index is not filed.
	bool RemoveInstance(const FBox& WorldBox, int32 InstanceIndex);
	// Takes every instance of this manager out of the grid.
	void RemoveAllInstances();

	// The item the grid answers for one of this manager's instances.
	FGX_GridQueryItem MakeItem(int32 InstanceIndex) const;

private:
	friend class UGX_GridQuerySubsystem;

	UGX_GridQuerySubsystem* GetSubsystem() const;

	TWeakObjectPtr<UObject> Owner;
	UClass* OwnerClass = nullptr;
	FGameplayTag GridTag;
	int32 ManagerId = INDEX_NONE;
	// The box each instance was filed under, by instance index.
	TMap<int32, FBox> InstanceBoxes;
};
