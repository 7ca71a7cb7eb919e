/*
 * Resolves each external data item by its class and stores the object found in the view at the
 * same index. Classes are tested from specific to general, and the first matching branch decides
 * which source is used.
 */
#include "StateTree/StateTreeExternalData.h"

#include "Engine/Components/ActorComponent.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/Subsystems/WorldSubsystem.h"
#include "Engine/World/World.h"

namespace
{
	UObject* OfClass(UObject* Object, const UClass* Class)
	{
		return Object && Object->IsA(Class) ? Object : nullptr;
	}
}

bool StateTreeExternalData::Collect(const FStateTreeExternalDataSources& Sources, const TArray<FStateTreeExternalDataDesc>& Descs,
	TArray<FStateTreeDataView>& OutDataViews)
{
	// Checked before any write, so Descs and OutDataViews can share one index below.
	if (Descs.Num() != OutDataViews.Num())
	{
		return false;
	}
	for (int32 Index = 0; Index < Descs.Num(); ++Index)
	{
		// Null for a struct that is not a class; that item's view then stays untouched.
		const UClass* Class = dynamic_cast<const UClass*>(Descs[Index].Struct);
		if (Class == nullptr)
		{
			continue;
		}
		UClass* MutableClass = const_cast<UClass*>(Class);
		UObject* Found = nullptr;
		if (Class->IsChildOf(UWorldSubsystem::StaticClass()))
		{
			Found = Sources.World ? OfClass(Sources.World->GetSubsystemBase(MutableClass), Class) : nullptr;
		}
		else if (Class->IsChildOf(UActorComponent::StaticClass()))
		{
			for (AActor* Owner : Sources.ComponentOwners)
			{
				// The second owner is asked only when the first is null or lacks the component.
				if (Owner && (Found = Owner->FindComponentByClass(MutableClass)) != nullptr)
				{
					break;
				}
			}
		}
		else if (Class->IsChildOf(APawn::StaticClass()))
		{
			Found = OfClass(Sources.Pawn, Class);
		}
		else if (Class->IsChildOf(AAIController::StaticClass()))
		{
			Found = OfClass(Sources.AIController, Class);
		}
		else if (Class->IsChildOf(AActor::StaticClass()))
		{
			// Pawns and AI controllers are actors too, so this test must follow theirs.
			Found = OfClass(Sources.Actor, Class);
		}
		else
		{
			continue;
		}
		OutDataViews[Index] = FStateTreeDataView(Found);
	}
	// True even when objects were missing; the execution context checks required views itself.
	return true;
}
