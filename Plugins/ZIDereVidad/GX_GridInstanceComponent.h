// UGX_GridInstanceComponent: files its owner, or meshes it is handed, in the world's grid query under
// its grid tag. Two options: bRegisterOwnerAtBeginPlay files the owning actor (the bounds of its root
// component) when play begins; bFollowOwnerMovement then keeps that entry on the owner as it moves
// (checked after physics every frame). A pawn wants both; a placed mesh switches both off and hands
// its mesh to RegisterInstance. Everything the component filed leaves the grid when it ends play.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Math/Box.h"
#include "Engine/Components/ActorComponent.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "ZIDereVidad/GX_GridQueryTypes.h"

class UGX_GridQueryManager;
class UStaticMeshComponent;

class UGX_GridInstanceComponent : public UActorComponent
{
	KCLASS_DECLARE(UGX_GridInstanceComponent, UActorComponent)

public:
	UGX_GridInstanceComponent();

	FGameplayTag GridTag;
	bool bRegisterOwnerAtBeginPlay = true;
	bool bFollowOwnerMovement = true;

	// Files the mesh component (its world bounds, instance 0) under GridTag, with the component as the
	// owner of its manager. The item answered has the index -1 when nothing was filed: no component, no
	// grid query in the world, no grid tag, or the component already filed.
	FGX_GridQueryItem RegisterInstance(UStaticMeshComponent* MeshComponent);

	// The manager of the owning actor's entry; null until play begins with bRegisterOwnerAtBeginPlay.
	UGX_GridQueryManager* GetOwnerManager() const { return OwnerManager; }
	// The box the owner is filed under: its root primitive's bounds, or a point at its location.
	static FBox GetOwnerWorldBox(const AActor* Owner);

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

private:
	void RegisterOwner();
	void UnregisterAll();

	UGX_GridQueryManager* OwnerManager = nullptr;
	TArray<UGX_GridQueryManager*> MeshManagers;
};
