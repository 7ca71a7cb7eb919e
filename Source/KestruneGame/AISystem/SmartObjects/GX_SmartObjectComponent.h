// UGX_SmartObjectComponent: the smart-object component of the game's interactive actors. Where the owner
// has authority it registers with the smart-object subsystem and creates one activity context per slot of
// its definition and activity definition offered in that slot, replicated to clients as its subobjects;
// both sides answer lookups of activity definitions and contexts by slot and by tag (clients from the
// contexts they received, rebuilt on each change). At end of play the server destroys the contexts
// (they stay listed until the component goes).
// Debug: on the authority, for an active owner, the component ticks while "ks.stt.ShowSmartObject" is on
// and puts each context's debug lines (yellow, at the context's draw location) before the first local
// player, when that player's viewer stands within "ks.stt.ShowSmartObjectDistance" (inclusive).
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Delegates/DelegateHandle.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/SubclassOf.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "SmartObjects/SmartObjectComponent.h"
#include "SmartObjects/SmartObjectSlotValidationFilter.h"

class IConsoleVariable;
class UGX_ActivityContext;
class UGX_SmartObjectActivityDefinition;

class UGX_SmartObjectComponent : public USmartObjectComponent
{
	KCLASS_DECLARE(UGX_SmartObjectComponent, USmartObjectComponent)

public:
	UGX_SmartObjectComponent();

	UGX_ActivityContext* GetActivityContext(const FSmartObjectSlotHandle& SlotHandle, const UGX_SmartObjectActivityDefinition* SmartObjectTaskDefinition) const;
	TArray<UGX_ActivityContext*> GetActivityContextsByTag(const FGameplayTag& InActivityTag) const;
	TArray<UGX_SmartObjectActivityDefinition*> GetActivityDefinitions() const;
	TArray<UGX_SmartObjectActivityDefinition*> GetActivityDefinitionsBySlotHandle(const FSmartObjectSlotHandle& SlotHandle) const;
	TArray<UGX_SmartObjectActivityDefinition*> GetActivityDefinitionsByTag(const FGameplayTag& InActivityTag) const;
	bool GetActivityDefinitionsByTagAndSlotHandle(TArray<UGX_SmartObjectActivityDefinition*>& OutArray, const FSmartObjectSlotHandle& SlotHandle,
		const FGameplayTagContainer& InTagContainer) const;
	TArray<UGX_ActivityContext*> GetAllActivityContexts() const { return ActivityContexts; }
	const TArray<UGX_ActivityContext*>& GetActivityContextAsArray() const { return ActivityContexts; }
	UGX_ActivityContext* GetActivityContextBySlotHandleAndActivityDefinition(const FSmartObjectSlotHandle& SlotHandle,
		const UGX_SmartObjectActivityDefinition* Definition) const
	{
		return GetActivityContext(SlotHandle, Definition);
	}
	// False without a smart-object subsystem.
	bool GetSmartObjectSlotHandles(TArray<FSmartObjectSlotHandle>& OutHandles) const;
	// Slots with at least one context.
	int32 GetTotalSlots() const;

	// Script events raised by the contexts.
	virtual void ActivityContextClaimed(UGX_ActivityContext* InActivityContext) {}
	virtual void ActivityContextUnclaimed(UGX_ActivityContext* InActivityContext) {}

	void OnRep_ActivityContexts();
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
	// Adds an error when ValidationFilter is not set; answers the base's result.
	EDataValidationResult IsDataValid(FDataValidationContext& Context) const override;

	// Registers a context as a replicated subobject; false for a null or dying context or without
	// authority. No path of the component uses it.
	bool RegisterReplicatedObject(UGX_ActivityContext* InContext);
	// Removes a context from the replicated subobjects, destroying it when asked; the same refusals.
	bool UnregisterReplicatedObject(UGX_ActivityContext* InContext, bool bDestroy);

	bool IsShowingDebug() const { return bShowDebug; }

	TSubclassOf<USmartObjectSlotValidationFilter> ValidationFilter;
	FSmartObjectUserCapsuleParams UserCapsuleParams = FSmartObjectUserCapsuleParams(25.f, 50.f, 50.f);
	TArray<UGX_ActivityContext*> ActivityContexts;

protected:
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void RegisterToSubsystem() override;
	// Script question asked at begin play; false when the owner does not answer it.
	virtual bool GetIsOwnerActive() const { return false; }
	// Sets a definition at run time (nothing when one is set already).
	void RegisterSmartObjectDefinitionToSubsystem(USmartObjectDefinition* InDefinition);
	void CreateContextObjects();
	void PopulateContextActivityObjects();
	// Draws the contexts' debug lines for the first local player (see the banner).
	void DrawDebug() const;
	// "ks.stt.ShowSmartObject" changed: ticking follows it.
	void OnShowSmartObject(IConsoleVariable* Variable);

	TMap<FSmartObjectSlotHandle, TArray<TWeakObjectPtr<UGX_ActivityContext>>> SlotActivityContexts;
	bool bRegisteredToSubsystem = false;
	bool bShowDebug = false;
	FDelegateHandle ShowSmartObjectHandle;
};
