// UGX_SmartObjectActivityDefinition: an activity, as a smart-object behaviour definition. It names the
// activity with a tag under "Activity", carries the state tree that plays it out (a tree of the activity
// schema), and the user capsule and slot validation filter with which a context asks whether its slot can
// be reached. The smart-object component asks it for one context per slot it is offered in (CreateContext).
// Game thread only.
#pragma once

#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/ObjectPtr.h"
#include "Object/UObject/SoftObjectPtr.h"
#include "Object/UObject/SubclassOf.h"
#include "SmartObjects/SmartObjectDefinition.h"
#include "SmartObjects/SmartObjectTypes.h"

class AActor;
class UGX_ActivityContext;
class UGX_SmartObjectComponent;
class UStateTree;
class USmartObjectSlotValidationFilter;
struct FActivityContextDebugData;

class UGX_SmartObjectActivityDefinition : public USmartObjectBehaviorDefinition
{
	KCLASS_DECLARE(UGX_SmartObjectActivityDefinition, USmartObjectBehaviorDefinition)

public:
	UGX_SmartObjectActivityDefinition() = default;

	const FGameplayTag& GetActivityTag() const { return ActivityTag; }
	UStateTree* GetStateTree() const { return StateTree; }
	const FSmartObjectUserCapsuleParams& GetSmartObjectUserCapsuleParams() const { return SmartObjectUserCapsuleParams; }
	TSubclassOf<USmartObjectSlotValidationFilter> GetSmartObjectSlotValidationFilter() const { return SmartObjectSlotValidationFilter; }

	// A new context for the slot, initialised and Ready; null (with an ensure) when OnCreateActivityContext
	// makes none or the slot handle is invalid.
	UGX_ActivityContext* CreateContext(UGX_SmartObjectComponent* InSmartObjectComponent, AActor* InOwnerActor,
		const FSmartObjectSlotHandle& InSlotHandle);

	// Script-overridable: a new context whose outer is InOwner.
	virtual UGX_ActivityContext* OnCreateActivityContext(UObject* InOwner);
	// Script-implemented: whether the activity can run on actors of that class (asked by the smart-object
	// definition's data validation). False without a script answer.
	virtual bool VerifySetup(const TSoftClassPtr<AActor>& InClassActorPtr) const { return false; }

	// Appends "---Activity Definition ---" and "Activity Tag: <tag>".
	void GetActivityDefinitionDebugData(FActivityContextDebugData& InOutDebugData) const;

	EDataValidationResult IsDataValid(FDataValidationContext& Context) const override;

	FGameplayTag ActivityTag;
	TObjectPtr<UStateTree> StateTree;
	FSmartObjectUserCapsuleParams SmartObjectUserCapsuleParams;
	TSubclassOf<USmartObjectSlotValidationFilter> SmartObjectSlotValidationFilter;
};
