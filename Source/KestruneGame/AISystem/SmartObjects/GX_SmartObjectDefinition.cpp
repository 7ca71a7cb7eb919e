/*
 * Checks, when the asset is validated, that each activity offered in a slot can run on the preview
 * actor class, and reports every mismatch with its slot index and tag.
 */
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectDefinition.h"

#include "Core/String/Text.h"
#include "Engine/GameFramework/Actor.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectActivityDefinition.h"
#include "Object/UObject/DataValidation.h"

KCLASS_DEFINE(UGX_SmartObjectDefinition)

EDataValidationResult UGX_SmartObjectDefinition::IsDataValid(FDataValidationContext& Context) const
{
	// The registered or loaded class, else the one its path loads.
	const UClass* PreviewActorClass = PreviewClass.LoadSynchronous();
	// Without an actor class to preview there is nothing to test against, so the slot checks are
	// skipped and only the base validation runs.
	if (PreviewActorClass && PreviewActorClass->IsChildOf(AActor::StaticClass()))
	{
		const TSoftClassPtr<AActor> PreviewActorPtr(PreviewActorClass);
		const TArray<FSmartObjectSlotDefinition>& AllSlots = GetSlots();
		for (int32 SlotIndex = 0; SlotIndex < AllSlots.Num(); ++SlotIndex)
		{
			for (const TObjectPtr<USmartObjectBehaviorDefinition>& Behavior : AllSlots[SlotIndex].BehaviorDefinitions)
			{
				const UGX_SmartObjectActivityDefinition* Activity = Cast<UGX_SmartObjectActivityDefinition>(Behavior.Get());
				// VerifySetup answers false unless overridden, so an activity that gives no answer
				// is reported as well.
				if (!IsValid(Activity) || Activity->VerifySetup(PreviewActorPtr))
				{
					continue;
				}
				Context.AddError(FText::FromString(FString::Printf(
					TEXT("TaskDefinitionInvalid: TaskDefinition entry found at index %d with tag %s cannot operate on previewed actor %s"), SlotIndex,
					*Activity->GetActivityTag().ToString(), *PreviewClass.ToString())));
			}
		}
	}
	return Super::IsDataValid(Context);
}
